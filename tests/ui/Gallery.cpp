// Renders every piece of the UI kit offscreen into one PNG sheet, to look at
// as a user would:  ui_gallery OUT.png

#include "ConsoleLook.h"
#include "ConsoleProcessor.h"
#include "Fonts.h"
#include "Knob.h"
#include "Meters.h"
#include "PlateInk.h"
#include "RackSkin.h"
#include "SurfacePainters.h"

#include <iostream>

namespace
{
// Paints controls straight onto one in-memory image and writes it out as a PNG, with no window
// opened. A single look object is shared by the whole sheet: its skin, inks and plate index are
// changed before each group, so what is drawn next depends on what was set last. Knobs and keys
// are mostly drawn by calling the look directly, while the full knob and the meters are real
// components captured as snapshots. These three tables are read by the same desk index, so each
// needs an entry for every row of the loop.
const juce::Colour deskPlates[] = { juce::Colour (0xff3a4654), juce::Colour (0xff5f768c), juce::Colour (0xff141416),
                                    juce::Colour (0xffc9b48f), juce::Colour (0xff1e2c45), juce::Colour (0xff66705f) };
const juce::Colour deskInks[] = { juce::Colour (0xffe2e6ec), juce::Colour (0xfff1e7d2), juce::Colour (0xffd9dadc),
                                  juce::Colour (0xff3a2a18), juce::Colour (0xffe9eef5), juce::Colour (0xfff0ead8) };
const juce::Colour knobColours[] = { juce::Colour (0xffaa201c), juce::Colour (0xffb4362b), juce::Colour (0xff1b1b1d),
                                     juce::Colour (0xffc76b2a), juce::Colour (0xffe6e9ee), juce::Colour (0xff8a2a22) };

// Leaves its own colour and font set on the graphics context, so callers choose theirs again
// before drawing further.
void caption (juce::Graphics& g, const juce::String& text, int x, int y, int w)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (ui::uiFont (11.0f, false));
    g.drawText (text, x, y, w, 14, juce::Justification::centredLeft, false);
}
} // namespace

int main (int argc, char* argv[])
{
    // Has to come before any component or font and outlive them all, since it starts and shuts
    // down JUCE's GUI side.
    juce::ScopedJuceInitialiser_GUI juce;
    // An absolute argument is taken as it is; a relative one resolves against the working
    // directory.
    const juce::File out = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File::getCurrentWorkingDirectory().getChildFile ("ui-gallery.png");

    // No audio runs through it here; it supplies the parameter state the full knob attaches to,
    // and so must outlive that knob.
    ConsoleProcessor processor;
    ConsoleLook look;
    juce::Image sheet (juce::Image::ARGB, 1300, 1010, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202022));

    // Knobs: one row per desk style, on that desk's plate colour.
    const float positions[] = { 0.0f, 0.5f, 1.0f };
    for (int desk = 0; desk < 6; ++desk)
    {
        // Rows are 110 apart and 106 high, leaving a gap of 4: desk 5 starts at 560 and ends at
        // 666, above the next band at 680.
        const int y = 10 + desk * 110;
        g.setColour (deskPlates[desk]);
        g.fillRect (0, y, 1300, 106);
        auto& skin = look.skin;
        skin.themed = true;
        skin.light = desk == 3;
        skin.ink = deskInks[desk];
        // The dim ink is the ink moved part of the way towards the plate, less far on the light
        // desk 3.
        skin.inkDim = deskInks[desk].interpolatedWith (deskPlates[desk], desk == 3 ? 0.22f : 0.38f);
        look.plateIndex = desk;
        look.ink = deskInks[desk];
        caption (g, "desk " + juce::String (desk), 6, y + 2, 60);

        int x = 70;
        // Twelve knobs a row: the last starts at 70 + 11 * 92 = 1082 and ends at 1166, inside the
        // 1300 wide sheet.
        for (bool enabled : { true, false })
            for (bool capped : { true, false })
                for (float pos : positions)
                {
                    // Carries only colours, properties and the enabled flag; the position goes to
                    // the draw call directly, so no value is set.
                    juce::Slider slider;
                    slider.setColour (juce::Slider::rotarySliderFillColourId,
                                      capped ? knobColours[desk] : juce::Colour (0xff8d949b));
                    slider.getProperties().set ("capKnob", capped);
                    slider.getProperties().set ("bipolar", pos == 0.5f && ! capped);
                    slider.setEnabled (enabled);
                    look.drawRotarySlider (g, x, y + 16, 84, 84, pos, ui::Knob::startAngle, ui::Knob::endAngle, slider);
                    x += 92;
                }
    }

    // A whole knob component with caption and value box, and small knobs (11 dots).
    {
        // The look still holds desk 5's settings from the loop, so desk 0's are put back first.
        look.plateIndex = 0;
        look.skin.light = false;
        look.skin.ink = deskInks[0];
        g.setColour (deskPlates[0]);
        g.fillRect (0, 680, 1300, 120);
        ui::Knob knob (processor.apvts, "drive", "Drive", juce::Colour (0xffaa201c), false);
        knob.slider.getProperties().set ("capKnob", true);
        knob.setLookAndFeel (&look);
        knob.setBounds (0, 0, 90, 110);
        knob.slider.setValue (6.0);
        g.drawImageAt (knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f), 10, 685);
        // JUCE expects no component to refer to a look by the time that look is destroyed.
        knob.setLookAndFeel (nullptr);

        int x = 120;
        for (float pos : { 0.0f, 0.3f, 0.7f, 1.0f })
        {
            juce::Slider slider;
            slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff285aaa));
            slider.getProperties().set ("bipolar", true);
            look.drawRotarySlider (g, x, 700, 60, 60, pos, ui::Knob::startAngle, ui::Knob::endAngle, slider);
            x += 66;
        }

        // Keys: off, hover, held down, on.
        x = 400;
        int i = 0;
        for (const char* name : { "EQ In", "Hover", "Down", "Comp In" })
        {
            juce::ToggleButton key (name);
            key.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffe0564f));
            key.setBounds (0, 0, 110, 30);
            key.setToggleState (i == 3, juce::dontSendNotification);
            // Undoes the origin shift after each key. Without it the shifts would add up, putting
            // the second key at 400 + 520 = 920 across.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, 700);
            look.drawToggleButton (g, key, i == 1, i == 2);
            x += 120;
            ++i;
        }

        // An LED window with text.
        juce::Graphics::ScopedSaveState state (g);
        const juce::Rectangle<float> led (900.0f, 703.0f, 260.0f, 34.0f);
        look.skin.led = juce::Colour (0xff5dff8e);
        ui::paintLedWindow (g, look.skin, led);
        ui::paintLedText (g, "SOLID 4E", led.reduced (10.0f, 0.0f), juce::Justification::centredLeft, 17.0f,
                          juce::Colour (0xff5dff8e));
        // The glass goes on last, so that it lies over the text.
        ui::paintLedGlass (g, led);
        ui::rackSlot (g, look.skin, { 1210.0f, 720.0f });
    }

    // Meters.
    {
        g.setColour (deskPlates[0]);
        g.fillRect (0, 810, 1300, 190);
        int x = 10;
        for (float gr : { 0.0f, 4.0f, 20.0f })
        {
            ui::GrMeter meter;
            meter.setBounds (0, 0, 272, 64);
            meter.gr = gr;
            g.drawImageAt (meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f), x, 820);
            x += 290;
        }
        // Four meters 22 apart start at 900, so the last ends at 982, within the band that stops
        // at 1000.
        int y = 900;
        for (float db : { -60.0f, -20.0f, -4.0f, 6.0f })
        {
            ui::LevelMeter meter ("IN");
            meter.setBounds (0, 0, 172, 16);
            meter.db = db;
            g.drawImageAt (meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f), 10, y);
            caption (g, juce::String (db, 0) + " dB", 190, y + 1, 60);
            y += 22;
        }
    }

    // A JUCE file stream opens an existing file at its end, so an old picture would otherwise stay
    // in front of the new one.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "ui_gallery: cannot write " << out.getFullPathName() << std::endl;
        return 1;
    }
    std::cout << "wrote " << out.getFullPathName() << std::endl;
    return 0;
}
