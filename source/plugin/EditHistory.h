#pragma once

#include "Bank.h"

#include <deque>
#include <vector>

// The two settings an instance holds for comparing: the slot playing is the
// parameters themselves; the other is kept here. Empty until first used (the
// other slot then starts as a copy of the one playing).
struct AbSlots
{
    int active = 0; // 0 A, 1 B
    std::vector<float> other; // normalised, by parameter index; empty until used
    presets::Bank::Choice otherChoice;

    bool operator== (const AbSlots&) const = default;
};

// What an undo step gives back besides parameter values.
struct EditContext
{
    presets::Bank::Choice choice;
    AbSlots ab;

    bool operator== (const EditContext&) const = default;
};

// One change made in the editor: a knob's gesture, a switch, a desk, a
// preset, an A/B switch, the current voicing taken.
struct EditStep
{
    struct Change
    {
        int parameter; // index among the processor's parameters
        float before, after; // normalised
    };
    juce::String what; // "Drive", "Preset", "Switch to B"
    bool jump = false; // whole settings at once: undone and redone through a fade
    std::vector<Change> changes;
    EditContext before, after;
    // Moved only by the step that takes the current voicing; every other keeps it.
    int32_t voicingBefore = 0, voicingAfter = 0;
};

// The editor's undo and redo list: a line of steps with a cursor between
// those done and those undone. A new step drops the undone ones.
class EditHistory
{
public:
    static constexpr size_t maxSteps = 200;

    void push (EditStep step);
    void clear();

    const EditStep* toUndo() const noexcept { return done > 0 ? &steps[done - 1] : nullptr; }
    const EditStep* toRedo() const noexcept { return done < steps.size() ? &steps[done] : nullptr; }
    // Moves the cursor once the step has been undone or redone.
    void undone() noexcept
    {
        if (done > 0)
            --done;
    }
    void redone() noexcept
    {
        if (done < steps.size())
            ++done;
    }

    size_t size() const noexcept { return steps.size(); }

    // Every context the steps hold, for a rename to follow.
    template <typename Visit>
    void forEachContext (Visit&& visit)
    {
        for (auto& step : steps)
        {
            visit (step.before);
            visit (step.after);
        }
    }

private:
    std::deque<EditStep> steps;
    size_t done = 0;
};
