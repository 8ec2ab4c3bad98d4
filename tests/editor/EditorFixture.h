#pragma once

#include "../plugin/ProcessorFixture.h"
#include "ConsoleEditor.h"

#include <memory>

// A processor with its editor open at 100 %, and the desk switched as the
// timers would follow it.
struct OpenEditor : ::testing::Test
{
    ConsoleProcessor processor;
    std::unique_ptr<ConsoleEditor> editor;

    void SetUp() override
    {
        processor.keepEditorZoom (1.0f);
        editor = std::make_unique<ConsoleEditor> (processor);
    }

    float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void switchDesk (int desk)
    {
        setParam (processor, "desk", (float) desk);
        processor.timerCallback();
        editor->timerCallback();
    }
};
