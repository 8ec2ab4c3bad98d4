#pragma once

#include "FileRenderer.h"

// One line per rendered file, for people ...
juce::String reportLine (const RenderReport& report);

// ... and for programs: one JSON object on one line (null for -inf loudness).
juce::String reportJson (const RenderReport& report);
