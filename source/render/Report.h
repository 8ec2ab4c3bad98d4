#pragma once

#include "FileRenderer.h"
#include "Params.h"

// One line per rendered file, for people ...
juce::String reportLine (const RenderReport& report);

// ... and for programs: one JSON object on one line (null for -inf loudness).
juce::String reportJson (const RenderReport& report);

// A line saying that a fixed-point output was clipped and how to keep those
// samples; empty when nothing clipped.
juce::String clippingWarning (const RenderReport& report);

// Lines warning that a detector listens to the key input while no key is
// given (it hears silence: a gate stays shut); empty when none does.
juce::StringArray keylessWarnings (const cs::Params& params);
