#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ConsoleProcessor;

// The EQ and filter response of the desk shown, as a lit curve in an LED
// window: the ideal desk, and (with Drift) this channel as it really
// measures. Recomputed from the parameters on every paint.
class CurveView : public juce::Component
{
public:
    explicit CurveView (ConsoleProcessor& processor);
    ~CurveView() override;

    void paint (juce::Graphics& g) override;

    // "DASHED: CH n AS IT REALLY MEASURES" etc., for the header's right side.
    static juce::String statusText (bool eqOn, float drift, uint32_t seed);

private:
    ConsoleProcessor& proc;
};
