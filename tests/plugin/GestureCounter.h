/*
 * Tallies a processor's parameter changes and gesture begins and ends, registered as its listener
 * from construction to destruction, so the processor must outlive it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Listens to a processor the way a host does and counts what it is told.
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        // A change between a begin and its end raises only changes; one with no gesture open
        // raises both counts. As open is shared by all parameters, a gesture on one also covers a
        // change to another.
        if (open == 0)
            ++changesOutsideGestures;
        lastIndex = index;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        ++begins;
        ++open;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        ++ends;
        --open;
    }

    juce::AudioProcessor& processor;
    int changes = 0, changesOutsideGestures = 0, begins = 0, ends = 0, open = 0, lastIndex = -1;
};
