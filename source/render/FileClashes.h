#pragma once

#include "RenderOptions.h"

// Whether any file the run would write (an audio output, the state, the plot,
// the snapshot, the user preset) is one of its inputs (audio or state) or another of its
// outputs, by the file itself, not only by name, or an existing file that the
// INPUT OUTPUT form would replace: one line saying which, or nothing when
// every file the run writes is a file of its own.
juce::String fileClash (const RenderOptions& options);
