#pragma once

#include "ChannelResponse.h"
#include "KeptPicture.h"
#include "Params.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ConsoleProcessor;

// The EQ and filter response of the desk shown, as a lit curve in an LED
// window: the ideal desk, and (with Drift) this channel as it really
// measures. Drawn once into a picture and redrawn only when the parameters,
// the size or the pixel density change.
class CurveView : public juce::Component
{
public:
    explicit CurveView (ConsoleProcessor& processor);
    ~CurveView() override;

    void paint (juce::Graphics& g) override;

    // Asks for a repaint only when what the curve shows has moved.
    void refresh();

    // The window's theme changed: the picture is drawn afresh on the next paint.
    void restyle();

    // How many times the picture was drawn afresh (for tests).
    int renderCount() const noexcept { return picture.drawCount(); }

    // "DASHED: CH n AS IT REALLY MEASURES" etc., for the header's right side.
    static juce::String statusText (bool eqOn, float drift, uint32_t seed);

    // How the right side of this channel measures for a quiet signal at 48
    // kHz (the dashed curve): its EQ and filters with their tolerances, and
    // the desk's fixed colouring.
    static cs::ChannelResponse measuredResponse (const cs::Params& p);

    // "50", "500", "1k", "10k".
    static juce::String frequencyLabel (int hz);

    // The level scale reaches this far above and below 0 dB.
    static constexpr double rangeDb = 24.0;

private:
    static constexpr float scaleColumn = 30.0f; // the level numbers' column, left of the plot
    static constexpr float labelHeight = 10.0f;

    void render (juce::Graphics& g, const cs::Params& p);

    ConsoleProcessor& proc;
    ui::KeptPicture picture;
    cs::Params shown;   // what the picture shows
    bool stale = false; // drawn with a theme since replaced
};
