#pragma once

#include <optional>
#include <vector>

// What the gate took from the signal over a render, read from each block's
// meters: the most it turned down anything that sounded, and how deep it
// typically went before it opened again (between the hits of a keyed drum,
// the pauses of a vocal), which is what a listener hears it take out.
class GateSummary
{
public:
    // One block: the channel's input peak (dBFS, -100 for silence) and the
    // gate's attenuation as it ended (dB, 0 when open or out): what the gate
    // held, rather than the moment before it opened, which a block's largest
    // attenuation also counts.
    void add (float inputDb, float gateDb);

    // The largest attenuation held at the end of a block whose input
    // sounded: a gate that turns down silence (the render's tail, a gap in
    // the file) takes nothing away that anyone hears.
    float deepestDb() const noexcept { return deepest; }

    // The median, over the times the gate closed and then opened again, of
    // the deepest each closing went; nothing when it never opened again.
    std::optional<float> beforeReopeningDb() const;

    // Quieter than this, a block's input counts as silence.
    static constexpr float soundingDb = -90.0f;
    // A fall in attenuation of more than this from a closing's deepest is the gate opening.
    static constexpr float openingDb = 1.0f;

private:
    float deepest = 0.0f;
    float closing = 0.0f; // the deepest attenuation since the gate last opened
    std::vector<float> depths;
};
