#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The parameters a song lists, in its order, with those this build does not
// know (a later version's) kept as the song gave them: saving the song again
// writes them back where they were, so that the later version finds its
// settings. Parameters of ours the song did not list follow, in the order a
// fresh instance writes them.
struct SongLayout
{
    struct Entry
    {
        juce::String id;
        juce::String foreignValue; // empty for a parameter of this build
    };
    std::vector<Entry> entries;

    // A later version adds a few parameters, not hundreds: the first this many
    // are kept and the rest dropped, so that a save stays small.
    static constexpr int maxForeign = 256;
};
