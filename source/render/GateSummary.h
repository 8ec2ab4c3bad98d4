#pragma once

#include "Dynamics.h"

#include <optional>

// What the gate took from the signal over a render, from the gate's own
// sample-by-sample record (so the same whatever the block size): the most
// it turned down anything that sounded, and how deep it typically went
// before it opened again (between the hits of a keyed drum, the pauses of a
// vocal), which is what a listener hears it take out.
class GateSummary
{
public:
    GateSummary() = default;
    explicit GateSummary (const cs::Dynamics::GateRecord& record)
        : deepest ((float) record.deepestHeardDb()), median ((float) record.medianClosingDb())
    {
    }

    // The largest attenuation held through 10 ms of the gate's own signal: a
    // gate that turns down silence (the render's tail, a gap in the file)
    // takes nothing away that anyone hears.
    float deepestDb() const noexcept { return deepest; }

    // The median, over the times the gate closed for 10 ms or more and then
    // opened again, of the most each closing held through 10 ms of sound;
    // nothing when it never opened again.
    std::optional<float> beforeReopeningDb() const
    {
        return median >= 0.0f ? std::optional<float> (median) : std::nullopt;
    }

private:
    float deepest = 0.0f;
    float median = -1.0f;
};
