/*
 * Checks the console's editor window against a live processor: the place of its controls, the
 * colours and captions of each desk, meters, presets, undo, zoom, and how often still pictures are
 * redrawn. A test changes a parameter or a meter reading on the processor, calls the timer
 * callbacks by hand and then reads the editor's members or a snapshot. Order matters there: the
 * processor's tick takes up a new desk, and the editor's tick after it restyles the window. Clicks
 * are made-up mouse events handed to components, and two lookup tables keyed by the same names tie
 * each control to its rectangle.
 */
#include "../plugin/GestureCounter.h"
#include "../plugin/MessageLoop.h"
#include "../plugin/ProcessorFixture.h"
#include "ConsoleEditor.h"
#include "DeskTheme.h"
#include "RackSkin.h"

#include <functional>
#include <map>
#include <memory>

namespace
{
// Opening is left to each test, so that parameters, presets or a zoom can be set before the
// editor's constructor reads them.
struct Editor : ::testing::Test
{
    // Declared before the editor on purpose: members are destroyed in reverse order, so the
    // editor, which is built on a reference to this processor, goes first.
    ConsoleProcessor processor;
    std::unique_ptr<ConsoleEditor> editor;

    // The new editor is built before the assignment destroys an old one, so calling this twice in
    // a row has two editors on one processor for a moment. The loops below call editor.reset()
    // first to avoid that.
    void open() { editor = std::make_unique<ConsoleEditor> (processor); }

    // Needs an open editor, as the last step goes through the pointer. The processor must tick
    // before the editor does: its tick brings currentDesk up to date with the parameter.
    void switchDesk (int desk)
    {
        setParam (processor, "desk", (float) desk);
        processor.timerCallback();
        editor->timerCallback();
    }
};

std::map<juce::String, juce::Rectangle<int>> expectedBounds()
{
    // Each entry is x, y, width, height at 100 %, in the coordinates of the control's parent. The
    // names must match those in children() exactly: the tests look up each table with at(), which
    // throws on a name the other one lacks.
    return {
        { "presetBar", { 752, 19, 300, 38 } },        { "compare", { 1068, 23, 160, 30 } },
        { "gainMatch", { 1236, 23, 170, 30 } },       { "deskMenu", { 58, 68, 640, 44 } },
        { "newChannel", { 974, 74, 190, 32 } },       { "setAll", { 1174, 74, 240, 32 } },
        { "curve", { 58, 146, 1044, 196 } },          { "colourMeter", { 1128, 206, 272, 36 } },
        { "grMeter", { 1128, 250, 272, 64 } },        { "drive", { 103, 398, 110, 110 } },
        { "hiss", { 72, 508, 84, 28 } },              { "polarity", { 160, 508, 84, 28 } },
        { "hpf", { 70, 542, 88, 92 } },              { "quality", { 132, 648, 114, 24 } },
        { "offline", { 132, 680, 114, 24 } },
        { "lpf", { 158, 542, 88, 92 } },              { "lfGain", { 282, 416, 134, 92 } },
        { "lfFreq", { 282, 508, 134, 92 } },          { "lfBell", { 304, 632, 90, 28 } },
        { "lmfGain", { 416, 416, 134, 92 } },         { "lmfFreq", { 416, 508, 134, 92 } },
        { "lmfWidth", { 416, 600, 134, 92 } },        { "hmfGain", { 550, 416, 134, 92 } },
        { "hmfFreq", { 550, 508, 134, 92 } },         { "hmfWidth", { 550, 600, 134, 92 } },
        { "hfGain", { 684, 416, 134, 92 } },          { "hfFreq", { 684, 508, 134, 92 } },
        { "hfBell", { 706, 632, 90, 28 } },           { "eqIn", { 312, 732, 208, 28 } },
        { "dynFirst", { 580, 732, 208, 28 } },        { "compThresh", { 854, 414, 84, 92 } },
        { "compRatio", { 938, 414, 84, 92 } },        { "compRelease", { 1022, 414, 84, 92 } },
        { "compMakeup", { 1106, 414, 84, 92 } },      { "compIn", { 870, 509, 136, 28 } },
        { "fast", { 1038, 509, 136, 28 } },           { "gateThresh", { 854, 576, 84, 92 } },
        { "gateRange", { 938, 576, 84, 92 } },        { "gateRelease", { 1022, 576, 84, 92 } },
        { "gateHold", { 1106, 576, 84, 92 } },        { "gateIn", { 870, 671, 136, 28 } },
        { "drift", { 1226, 421, 88, 102 } },          { "crosstalk", { 1314, 421, 88, 102 } },
        { "in", { 1228, 612, 172, 14 } },             { "out", { 1228, 629, 172, 14 } },
        { "mix", { 1226, 647, 88, 113 } },            { "output", { 1314, 647, 88, 113 } },
    };
}

std::map<juce::String, juce::Component*> children (ConsoleEditor& e)
{
    // The pointers lead into this one editor and dangle once it is destroyed, so the map has to be
    // built again after each open(). A control added here needs a rectangle in expectedBounds()
    // too, or the zoom test throws.
    return {
        { "presetBar", &e.header.presetBar }, { "compare", &e.header.compareButton },   { "gainMatch", &e.header.gainMatchButton },
        { "deskMenu", &e.desk.deskMenu },        { "newChannel", &e.desk.newChannelButton }, { "setAll", &e.desk.setAllButton },
        { "curve", &e.desk.curve },              { "colourMeter", &e.meters.colourMeter }, { "grMeter", &e.meters.grMeter },
        { "drive", &e.preamp.driveKnob },          { "hiss", &e.preamp.hissButton },         { "polarity", &e.preamp.polarityButton },
        { "hpf", &e.preamp.hpfKnob },              { "quality", &e.preamp.qualityBox },     { "offline", &e.preamp.offlineBox },
        { "lpf", &e.preamp.lpfKnob },              { "lfGain", &e.eq.lfGainKnob },       { "lfFreq", &e.eq.lfFreqKnob },
        { "lfBell", &e.eq.lfBellButton },      { "lmfGain", &e.eq.lmfGainKnob },     { "lmfFreq", &e.eq.lmfFreqKnob },
        { "lmfWidth", &e.eq.lmfWidthKnob },    { "hmfGain", &e.eq.hmfGainKnob },     { "hmfFreq", &e.eq.hmfFreqKnob },
        { "hmfWidth", &e.eq.hmfWidthKnob },    { "hfGain", &e.eq.hfGainKnob },       { "hfFreq", &e.eq.hfFreqKnob },
        { "hfBell", &e.eq.hfBellButton },      { "eqIn", &e.eq.eqInButton },         { "dynFirst", &e.eq.dynFirstButton },
        { "compThresh", &e.dynamics.compThreshKnob }, { "compRatio", &e.dynamics.compRatioKnob }, { "compRelease", &e.dynamics.compReleaseKnob },
        { "compMakeup", &e.dynamics.compMakeupKnob }, { "compIn", &e.dynamics.compInButton },    { "fast", &e.dynamics.fastButton },
        { "gateThresh", &e.dynamics.gateThreshKnob }, { "gateRange", &e.dynamics.gateRangeKnob }, { "gateIn", &e.dynamics.gateInButton },
        { "gateRelease", &e.dynamics.gateReleaseKnob }, { "gateHold", &e.dynamics.gateHoldKnob },
        { "drift", &e.channel.driftKnob },          { "crosstalk", &e.channel.crosstalkKnob }, { "in", &e.master.inMeter },
        { "out", &e.master.outMeter },             { "mix", &e.master.mixKnob },             { "output", &e.master.outputKnob },
    };
}
} // namespace

// No zoom is set before opening, so the size checked here also expects the editor to open at 100 %
// by itself.
TEST_F (Editor, EveryControlSitsInItsPlace)
{
    open();
    EXPECT_EQ (editor->getWidth(), 1472);
    EXPECT_EQ (editor->getHeight(), 790);

    // Placement is checked for the names in expectedBounds(), while the overlap check runs over
    // the names in children(). Comparing bounds between controls with different parents only makes
    // sense while those parents share one origin.
    const auto expected = expectedBounds();
    const auto actual = children (*editor);
    for (const auto& [name, bounds] : expected)
        EXPECT_EQ (actual.at (name)->getBounds(), bounds) << name;

    // Nothing overlaps anything else.
    for (const auto& [a, ca] : actual)
        for (const auto& [b, cb] : actual)
            if (a < b)
            {
                // The a < b test takes each pair once and leaves out a control against itself.
                // Touching edges do not count as an overlap: "lfGain" ends at 282 + 134 = 416,
                // just where "lmfGain" begins.
                EXPECT_FALSE (ca->getBounds().intersects (cb->getBounds())) << a << " and " << b;
            }

    EXPECT_EQ (editor->desk.strip, juce::Rectangle<int> (58, 68, 1356, 72));
    EXPECT_EQ (editor->desk.curveBounds, juce::Rectangle<int> (58, 146, 1044, 196));
    EXPECT_EQ (editor->meters.bounds, juce::Rectangle<int> (1114, 146, 300, 196));
    EXPECT_EQ (editor->preamp.bounds, juce::Rectangle<int> (58, 354, 200, 416));
    EXPECT_EQ (editor->eq.bounds, juce::Rectangle<int> (270, 354, 560, 416));
    EXPECT_EQ (editor->dynamics.bounds, juce::Rectangle<int> (842, 354, 360, 416));
    EXPECT_EQ (editor->channel.bounds, juce::Rectangle<int> (1214, 354, 200, 202));
    EXPECT_EQ (editor->master.bounds, juce::Rectangle<int> (1214, 568, 200, 202));
    // Each band starts where the last one ends, 134 px on. The four leave 12 px free at either
    // side of the EQ panel: 270 to 282 on the left, and 684 + 134 = 818 to 830 on the right.
    const int bandX[] = { 282, 416, 550, 684 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (editor->eq.bands[i], juce::Rectangle<int> (bandX[i], 398, 134, 330)) << i;
}

TEST_F (Editor, EachDeskHidesOrDimsWhatItLacks)
{
    open();
    struct Expect
    {
        // The rows below fill these fields by position, so a new field or a changed order has to
        // be carried through all six rows.
        bool hpf, lpf, lmf, hmf;         // visible
        bool lmfWidth, hmfWidth;         // enabled
        bool lfBell, hfBell;             // enabled
    };
    // Hidden and dimmed are separate states. On "Triton A" both mid bands show, yet their width
    // knobs are disabled; on "Sol 69" the low-mid band is hidden altogether, its width knob with
    // it.
    const Expect desks[6] = {
        { true, true, true, true, true, true, true, true },         // Solid 4E
        { true, false, true, false, false, false, false, false },   // Melbourn 80
        { false, false, true, false, false, false, true, true },    // AutoPro 550
        { true, true, true, true, false, false, false, false },     // Triton A
        { true, true, true, true, true, true, true, true },         // Nashville 32
        { true, false, false, true, false, false, false, false },   // Sol 69
    };
    // Desk 0 comes up twice, after desk 2 and after desk 5, which both hide controls. So the way
    // back is tested as well: what one desk took away must return on a desk that has it.
    for (int desk : { 1, 2, 0, 3, 4, 5, 0 })
    {
        SCOPED_TRACE (desk);
        switchDesk (desk);
        const auto& x = desks[desk];
        EXPECT_EQ (editor->preamp.hpfKnob.isVisible(), x.hpf);
        EXPECT_EQ (editor->preamp.lpfKnob.isVisible(), x.lpf);
        EXPECT_EQ (editor->eq.lmfGainKnob.isVisible(), x.lmf);
        // The width knob is shown or hidden with its whole band, even on a desk where it cannot be
        // turned; whether it can be turned is the separate check below.
        EXPECT_EQ (editor->eq.lmfWidthKnob.isVisible(), x.lmf);
        EXPECT_EQ (editor->eq.hmfFreqKnob.isVisible(), x.hmf);
        EXPECT_EQ (editor->eq.lmfWidthKnob.isEnabled(), x.lmfWidth);
        EXPECT_EQ (editor->eq.hmfWidthKnob.isEnabled(), x.hmfWidth);
        EXPECT_EQ (editor->eq.lfBellButton.isEnabled(), x.lfBell);
        EXPECT_EQ (editor->eq.hfBellButton.isEnabled(), x.hfBell);
        EXPECT_EQ (editor->eq.lfBellButton.getAlpha(), 1.0f) << "drawn disabled by the look, its caption legible";
        EXPECT_TRUE (editor->eq.lfGainKnob.isVisible() && editor->eq.hfFreqKnob.isVisible());
        EXPECT_EQ (editor->eq.lfGainKnob.slider.findColour (juce::Slider::rotarySliderFillColourId), deskTheme (desk).lfColour);
    }
}

// Goes to the light plate and back to a dark one, so a value that stuck from the light theme would
// show in the second half.
TEST_F (Editor, TheThemeFillsTheWindowsSkin)
{
    open();
    switchDesk (3); // "Triton A", the light plate
    const auto& skin = editor->skin();
    const auto& t = deskTheme (3);
    EXPECT_TRUE (skin.themed && skin.light);
    EXPECT_EQ (skin.inkDim, t.ink.interpolatedWith (t.plate, 0.04f));
    // On the light plate the accent is a fifth of each channel, cut down to whole numbers by the
    // cast: 0xe5 is 229, and 229 * 0.2 = 45.8 gives 45. Rounding to the nearest instead would give
    // 46 and fail.
    EXPECT_EQ (skin.accent.getARGB(),
               juce::Colour ((juce::uint8) (0xe5 * 0.2f), (juce::uint8) (0x8f * 0.2f), (juce::uint8) (0x45 * 0.2f)).getARGB());
    EXPECT_TRUE (skin.plate.isValid());
    EXPECT_EQ (skin.plate.getWidth(), 512);

    switchDesk (0);
    EXPECT_FALSE (skin.light);
    EXPECT_EQ (skin.inkDim.getARGB(), 0xffc4cad4u);
    EXPECT_EQ (skin.accent.getARGB(), 0xffa8c8ecu);
    EXPECT_EQ (skin.led.getARGB(), 0xff5dff8eu);
}

TEST_F (Editor, ValueTextsFollowTheDeskWithoutTheKnobMoving)
{
    open();
    // The same knob value is turned into text under two desks. The value itself must not move, or
    // a change of desk would also write to the parameter behind the knob.
    const auto value = editor->eq.lfFreqKnob.slider.getValue();
    switchDesk (0);
    const auto solid = editor->eq.lfFreqKnob.slider.getTextFromValue (value);
    switchDesk (2);
    EXPECT_EQ (editor->eq.lfFreqKnob.slider.getValue(), value);
    EXPECT_NE (editor->eq.lfFreqKnob.slider.getTextFromValue (value), solid);
    EXPECT_EQ (editor->eq.lfFreqKnob.slider.getTextFromValue (value), "100 Hz"); // 0.3 of 50/100/200/300/400
}

TEST_F (Editor, MetersRiseFastAndFallSlowly)
{
    open();
    // The fields not named in the braces take their defaults, so each call replaces the whole set
    // of readings and not just the one given.
    processor.showMeters ({ .grDb = 12.0f });
    editor->timerCallback();
    // A rise covers 45 % of the remaining gap per tick: 12 * 0.45 = 5.4, then 5.4 + (12 - 5.4) *
    // 0.45 = 8.37. The fall below is slower and keeps 84 % of the value each tick.
    EXPECT_NEAR (editor->meters.grMeter.gr, 5.4f, 1e-4f);
    editor->timerCallback();
    EXPECT_NEAR (editor->meters.grMeter.gr, 8.37f, 1e-3f);
    processor.showMeters ({ .grDb = 0.0f });
    const float before = editor->meters.grMeter.gr;
    editor->timerCallback();
    EXPECT_NEAR (editor->meters.grMeter.gr, before * 0.84f, 1e-4f);
    // A negative reduction must not pull the meter below zero, however many ticks it is given to
    // settle.
    processor.showMeters ({ .grDb = -5.0f });
    for (int i = 0; i < 200; ++i)
        editor->timerCallback();
    EXPECT_GE (editor->meters.grMeter.gr, 0.0f);

    processor.showMeters ({ .inputDb = 12.0f });
    editor->timerCallback();
    // The level meter rises to a louder input in a single tick and stops at 6 dB, the top it can
    // show, although the input is at 12.
    EXPECT_EQ (editor->master.inMeter.db, 6.0f);
    processor.showMeters ({ .inputDb = -100.0f });
    editor->timerCallback();
    EXPECT_NEAR (editor->master.inMeter.db, 4.8f, 1e-4f) << "falls 1.2 dB a tick";
    // From 4.8 dB down to -60 dB is 64.8 dB, which takes 54 ticks at 1.2 dB each, so 60 ticks are
    // enough to reach the bottom. The checks after that ask for exactly -60, as even a tiny drift
    // would count as a change.
    for (int i = 0; i < 60; ++i)
        editor->timerCallback();
    // At rest at the bottom of the scale, so a silent track repaints nothing.
    for (int i = 0; i < 4; ++i)
    {
        editor->timerCallback();
        EXPECT_EQ (editor->master.inMeter.db, -60.0f);
    }
}

TEST_F (Editor, CaptionsFollowTheProcessor)
{
    const struct
    {
        // The sign comes from the number before rounding: -0.04 reads "-0.0", not "+0.0".
        float db;
        const char* text;
    } matches[] = { { 0.0f, "MATCH +0.0 dB" }, { -0.04f, "MATCH -0.0 dB" }, { 1.5f, "MATCH +1.5 dB" }, { -3.0f, "MATCH -3.0 dB" } };
    for (const auto& m : matches)
        EXPECT_EQ (HeaderPanel::matchCaption (m.db), m.text);

    // The channel number is the seed wrapped round 48 and counted from one, with two digits: 48
    // wraps to 0 and shows 01, 47 shows 48, and 6 shows 07.
    EXPECT_EQ (DeskPanel::channelCaption (48), "CH 01   NEW CHANNEL");
    EXPECT_EQ (DeskPanel::channelCaption (47), "CH 48   NEW CHANNEL");
    EXPECT_EQ (DeskPanel::channelCaption (6), "CH 07   NEW CHANNEL");

    open();
    EXPECT_EQ (editor->header.compareButton.getButtonText(), "COMPARE");
    setParam (processor, "compare", 1.0f);
    setParam (processor, "gain_match", 1.0f);
    processor.showMeters ({ .matchDb = -2.26f });
    // One tick of the editor is enough for these captions. The processor's own tick matters for a
    // change of desk, and there is none here.
    editor->timerCallback();
    EXPECT_EQ (editor->header.compareButton.getButtonText(), "HEARING DRY");
    EXPECT_EQ (editor->header.gainMatchButton.getButtonText(), "MATCH -2.3 dB");
    EXPECT_EQ (editor->desk.newChannelButton.getButtonText(), DeskPanel::channelCaption (processor.seed()));
}

TEST_F (Editor, NewChannelDrawsASeedTheSongKeeps)
{
    open();
    // The seed is followed through a saved state into a second processor, so a seed that was drawn
    // but left out of the song would fail here.
    const auto before = processor.seed();
    editor->desk.newChannelButton.onClick(); // what a click runs
    const auto after = processor.seed();
    EXPECT_NE (after, before);
    juce::MemoryBlock song;
    processor.getStateInformation (song);
    ConsoleProcessor reopened;
    reopened.setStateInformation (song.getData(), (int) song.getSize());
    EXPECT_EQ (reopened.seed(), after);
    // The button's caption is brought up to date by the editor's tick, not by the click itself.
    editor->timerCallback();
    EXPECT_EQ (editor->desk.newChannelButton.getButtonText(), DeskPanel::channelCaption (after));
}

// The button a user sees with this caption, wherever it sits in the editor.
juce::Button* findButton (juce::Component& parent, const juce::String& caption)
{
    // Searches depth first: a child is tried, then everything inside it, before its next sibling,
    // and the first match wins. The caption has to match exactly, capitals included, and a null
    // result means that no button has it.
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == caption)
            return button;
        if (auto* found = findButton (*child, caption))
            return found;
    }
    return nullptr;
}

// A press and release in the middle of the component, through its mouse handlers.
void click (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Press and release share one point and one time, with a click count of one and no drag, so a
    // button takes the pair as a plain click.
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 1, false);
    };
    // The handlers are called on the component itself, so nothing here tells whether another
    // component covers it. clickAt() further down finds its target by position and does test that.
    c.mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (event (juce::ModifierKeys()));
}

// The other instance follows at its next timer tick, so within 100 ms; the
// ticks are driven here, as a wall-clock limit fails by chance on a busy machine.
TEST_F (Editor, SetAllCopiesMovesTheOtherInstanceAtItsNextTick)
{
    // Creating a second processor is what makes it another copy in the song: both count themselves
    // in the network they share, hence the 2 below.
    ConsoleProcessor other;
    open();
    switchDesk (4);
    EXPECT_EQ (processor.network->instances.load(), 2);
    EXPECT_EQ (DeskPanel::copiesText (processor.network->instances.load()), "2 COPIES IN THIS SONG");

    auto* button = findButton (*editor, "SET ALL COPIES TO THIS DESK");
    ASSERT_NE (button, nullptr);
    click (*button);

    // Together with the single tick that follows, this shows the delay is bounded: one tick is
    // enough, and ticks come at most 100 ms apart.
    EXPECT_LE (other.getTimerInterval(), 100);
    other.timerCallback();
    EXPECT_EQ (other.currentDesk.load(), 4);
    // The sending side is ticked as well, and must still be on desk 4 after its own request went
    // round.
    processor.timerCallback();
    EXPECT_EQ (processor.currentDesk.load(), 4);
}

// Two speeds are checked: the menu listens to the parameter and changes without a tick, while inks
// and hidden knobs wait for the processor's tick and then the editor's.
TEST_F (Editor, AHostDeskChangeRestylesWithinOneTick)
{
    open();
    EXPECT_EQ (editor->desk.deskMenu.shownDesk(), 0);
    setParam (processor, "desk", 5.0f);
    EXPECT_EQ (editor->desk.deskMenu.shownDesk(), 5) << "the menu follows the parameter at once";
    processor.timerCallback();
    editor->timerCallback();
    EXPECT_EQ (editor->skin().ink, deskTheme (5).ink);
    EXPECT_FALSE (editor->preamp.lpfKnob.isVisible());
}

TEST_F (Editor, PresetBarStepsWrapsAndMarksEdits)
{
    open();
    auto& bar = editor->header.presetBar;
    EXPECT_EQ (bar.mainLine(), "PRESETS");
    EXPECT_EQ (bar.categoryLine(), "");

    // With no preset loaded, a step to the left lands on index 23, the last of 24, and a step to
    // the right from there wraps to 0.
    bar.step (-1);
    EXPECT_EQ (processor.bank.current(), 23) << "left from nothing: the last";
    bar.step (1);
    EXPECT_EQ (processor.bank.current(), 0) << "right from the last wraps to the first";
    EXPECT_EQ (bar.mainLine(), "DEFAULT (SOLID 4E, CLEAN)");
    EXPECT_EQ (bar.categoryLine(), "START");

    setParam (processor, "drive", 3.0f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryLine(), "START  -  EDITED");
    // The edited mark compares values and does not remember that something was touched: with Drive
    // back at the preset's 0 it goes away. "compare" is on at that moment, which shows that this
    // switch does not count as an edit.
    setParam (processor, "drive", 0.0f);
    setParam (processor, "compare", 1.0f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryLine(), "START");
}

// A window opened (or a picture taken) on an edited preset says so at once,
// not only after the bar's first tick.
TEST_F (Editor, PresetBarShowsAnEditMadeBeforeItOpens)
{
    // No tick follows open() here, so the text has to be right from the constructor alone.
    processor.bank.load (7);
    setParam (processor, "drive", 9.0f);
    open();
    EXPECT_EQ (editor->header.presetBar.categoryLine(), "VOCALS  -  EDITED");
}

TEST_F (Editor, CurveStatusAndDeskMenuTexts)
{
    EXPECT_EQ (CurveView::statusText (true, 0.0f, 47), "");
    EXPECT_EQ (CurveView::statusText (true, 0.01f, 47), "") << "strictly above 1 %";
    EXPECT_EQ (CurveView::statusText (true, 0.011f, 47), "DASHED: CH 48 AS IT REALLY MEASURES");
    EXPECT_EQ (CurveView::statusText (false, 0.5f, 48), "EQ OUT    DASHED: CH 01 AS IT REALLY MEASURES")
        << "numbered as on the NEW CHANNEL button";
    EXPECT_EQ (CurveView::statusText (false, 0.0f, 48), "EQ OUT");
    // Items are numbered from one while desks are indexed from zero, so desk 0 reads "1" and desk
    // 5 reads "6".
    EXPECT_EQ (DeskMenu::itemText (0), "1  SOLID 4E   BIG BRITISH E-SERIES DESK");
    EXPECT_EQ (DeskMenu::itemText (5), "6  SOL 69   60S BRITISH STUDIO DESK");
}

TEST_F (Editor, ColourMeterLightsFromMinusSeventyTwo)
{
    // A segment lights strictly above its threshold. Segment 0 has its threshold at -72 dB and
    // segment 19 between -18.9 and -18.7, which fits even steps of 2.8 dB: -72 + 19 * 2.8 = -18.8.
    EXPECT_FALSE (ColourMeter::segmentLit (0, -100.0f));
    EXPECT_FALSE (ColourMeter::segmentLit (0, -72.0f));
    EXPECT_TRUE (ColourMeter::segmentLit (0, -71.9f));
    EXPECT_FALSE (ColourMeter::segmentLit (19, -18.9f));
    EXPECT_TRUE (ColourMeter::segmentLit (19, -18.7f));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (ColourMeter::segmentLit (i, 3.0f)) << i;
    EXPECT_EQ (ColourMeter::segmentColour (0).getARGB(), 0xff7fdca6u);
    // Segment 10: green mixed 80 % toward amber and no red yet; segment 13: full amber with 30 % red.
    const auto mid = ColourMeter::segmentColour (10);
    // The tolerance of 1 leaves room for rounding to whole channel values: red comes to 127 + 0.8
    // * 128 = 229.4.
    EXPECT_NEAR (mid.getRed(), 0x7f + 0.8 * (0xff - 0x7f), 1.0);
    EXPECT_NEAR (mid.getGreen(), 0xdc + 0.8 * (0xb8 - 0xdc), 1.0);
    EXPECT_NEAR (mid.getBlue(), 0xa6 + 0.8 * (0x4d - 0xa6), 1.0);
    const auto hot = ColourMeter::segmentColour (13);
    EXPECT_EQ (hot.getRed(), 0xff);
    EXPECT_NEAR (hot.getGreen(), 0xb8 + 0.3 * (0x5b - 0xb8), 1.0);
}

TEST_F (Editor, OpensAndClosesManyTimesWithTheCurrentDesk)
{
    setParam (processor, "desk", 2.0f);
    // Brings the processor to desk 2 before any window exists, and the editor is never ticked in
    // the loop, so its constructor has to apply the desk by itself.
    processor.timerCallback();
    for (int i = 0; i < 5; ++i)
    {
        open();
        EXPECT_EQ (editor->desk.deskMenu.shownDesk(), 2);
        EXPECT_FALSE (editor->preamp.hpfKnob.isVisible()) << "themed before it is shown";
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), 1472);
        editor.reset();
    }
}

TEST_F (Editor, CopyCountFollowsTheInstances)
{
    EXPECT_EQ (DeskPanel::copiesText (1), "1 COPY IN THIS SONG");
    EXPECT_EQ (DeskPanel::copiesText (2), "2 COPIES IN THIS SONG");
    open();
    EXPECT_EQ (processor.network->instances.load(), 1);
    {
        // Lives only inside this block; its destructor has to take it off the count again, as the
        // check after the block shows.
        ConsoleProcessor second;
        EXPECT_EQ (processor.network->instances.load(), 2);
    }
    EXPECT_EQ (processor.network->instances.load(), 1);
}

TEST_F (Editor, ChoosingADeskIsOneCompleteGesture)
{
    open();
    GestureCounter host (processor);
    // The menu reports item IDs, which start at one because JUCE uses 0 for a menu closed without
    // a choice. ID 4 is therefore desk 3.
    editor->desk.deskMenu.menuClosed (4); // "Triton A"
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changesOutsideGestures, 0);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("desk")->load(), 3.0f);
    EXPECT_EQ (editor->desk.deskMenu.shownDesk(), 3);

    editor->desk.deskMenu.menuClosed (4); // the ticked desk again: still a gesture, same value
    // Choosing the desk that is already ticked still opens a gesture, so the count goes up, while
    // the dismissal after it must leave the count alone.
    EXPECT_EQ (host.begins, 2);
    editor->desk.deskMenu.menuClosed (0); // dismissed
    EXPECT_EQ (host.begins, 2);
    EXPECT_FALSE (editor->desk.deskMenu.isOpen());
}

// The badge's list ends with the voicing: an older song is offered the
// current one, which the entry takes as one undo step; a song that has it
// already is told so, and cannot choose it. The window sizes stay as they were.
TEST_F (Editor, TheBadgeOffersTheCurrentVoicingToAnOlderSongOnly)
{
    const struct
    {
        // The first case is a song on voicing 0, the second one on the latest voicing. Both run
        // the same steps, and the flag at the end tells whether an undo step is expected.
        int32_t voicing;
        const char* text;
        bool enabled;
    } cases[] = {
        { 0, "Use the current voicing", true },
        { cs::latestVoicing, "Voicing: current", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor.setVoicing (c.voicing);
        open();
        struct
        {
            std::map<int, std::pair<juce::String, bool>> items; // by ID: text, enabled
            std::function<void (int)> done;
        } shown;
        // Stands in for showing the menu: it notes the items and keeps the callback, so the test
        // can make the choice later by calling done() with an ID. It holds `shown` by reference,
        // which is sound because the editor is reset at the end of each round, before `shown`
        // goes.
        editor->showBadgeMenu = [&shown] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> done)
        {
            // Entries with ID 0, such as separators, cannot be chosen and are left out, so the
            // count below covers the zoom sizes and the one voicing entry.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().itemID != 0)
                    shown.items[it.getItem().itemID] = { it.getItem().text, it.getItem().isEnabled };
            shown.done = std::move (done);
        };
        editor->header.zoomBadge.onClick(); // a click, or Return or Space on the badge
        ASSERT_TRUE (shown.done);
        EXPECT_EQ (shown.items.size(), std::size (ConsoleEditor::zoomChoices) + 1);
        EXPECT_EQ (shown.items[3].first, "100 %");
        EXPECT_EQ (shown.items[ConsoleEditor::currentVoicingItem].first, c.text);
        EXPECT_EQ (shown.items[ConsoleEditor::currentVoicingItem].second, c.enabled);

        // Called in the second case too, although the entry is disabled there: the voicing stays
        // as it is and no undo step appears, so the tooltip still says there is nothing to undo.
        shown.done (ConsoleEditor::currentVoicingItem);
        EXPECT_EQ (processor.voicing(), cs::latestVoicing);
        EXPECT_EQ (editor->header.undoButton.getTooltip(), c.enabled ? "Undo: Voicing (Ctrl+Z)" : "Nothing to undo");
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_EQ (processor.voicing(), c.voicing) << "undone";

        editor->header.zoomBadge.onClick();
        // ID 5 is the 150 % entry, as ID 3 was the 100 % one. The second call, with 0, is a
        // dismissal and must change neither the zoom nor the voicing.
        shown.done (5);
        EXPECT_FLOAT_EQ (editor->zoom(), 1.5f);
        shown.done (0); // dismissed
        EXPECT_FLOAT_EQ (editor->zoom(), 1.5f);
        EXPECT_EQ (processor.voicing(), c.voicing);
        editor.reset();
    }
}

// The quality choices sit in the preamp panel, say what they cost, and a
// choice made there is one gesture; one made by the host shows there.
TEST_F (Editor, TheQualityChoicesSetTheirParametersAndSayWhatTheyCost)
{
    open();
    auto& quality = editor->preamp.qualityBox;
    auto& offline = editor->preamp.offlineBox;
    EXPECT_EQ (quality.getText(), "Standard (2x)");
    EXPECT_EQ (offline.getText(), "Clean (8x)");
    EXPECT_TRUE (quality.getTooltip().contains ("times the processing")) << quality.getTooltip();
    EXPECT_TRUE (quality.getTooltip().contains ("latency")) << quality.getTooltip();
    EXPECT_TRUE (offline.getTooltip().contains ("render time")) << offline.getTooltip();

    GestureCounter host (processor);
    // Box IDs start at one and parameter values at zero, so ID 3 writes 2. The synchronous
    // notification makes the box report the choice before the next line reads the parameter.
    quality.setSelectedId (3, juce::sendNotificationSync); // "Clean (8x)"
    EXPECT_EQ (processor.apvts.getRawParameterValue ("quality")->load(), 2.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    offline.setSelectedId (2, juce::sendNotificationSync); // "Standard (2x)"
    EXPECT_EQ (processor.apvts.getRawParameterValue ("render_quality")->load(), 1.0f);

    setParam (processor, "quality", 1.0f);
    // Lets pending messages run before the box is read, so an update that arrives through the
    // message queue is not missed.
    runMessageLoopFor (50);
    EXPECT_EQ (quality.getText(), "High (4x)");
}

// The plot spans -24 to +24 dB right of its scale; a curve beyond the scale
// leaves the plot instead of running flat along its edge.
TEST_F (Editor, CurvePlotsTwentyFourDecibelsEachWayBesideItsScale)
{
    // Flat EQ, filters off, no Drift: one straight line on the 0 dB row (y 101) from x 47 to 1027.
    setParam (processor, "drift", 0.0f);
    open();
    auto snapshot = [this] { return editor->desk.curve.createComponentSnapshot (editor->desk.curve.getLocalBounds(), true, 1.0f); };
    const auto accent = deskTheme (0).accent;
    auto nearAccent = [&] (const juce::Image& image, int x, int y)
    {
        // Adds up the distances of the three channels from the accent and accepts less than 90, so
        // a pixel softened by anti-aliasing still counts as part of the line.
        const auto p = image.getPixelAt (x, y);
        return std::abs (p.getRed() - accent.getRed()) + std::abs (p.getGreen() - accent.getGreen())
                   + std::abs (p.getBlue() - accent.getBlue())
               < 90;
    };
    auto image = snapshot();
    for (int x : { 50, 200, 600, 1020 })
    {
        EXPECT_TRUE (nearAccent (image, x, 101)) << x;
        EXPECT_FALSE (nearAccent (image, x, 90)) << x;
    }
    EXPECT_FALSE (nearAccent (image, 1034, 101)) << "nothing beyond the plot";
    EXPECT_FALSE (nearAccent (image, 35, 101)) << "nothing in the scale's column";

    // A steep high-pass: far below -24 dB at 20 Hz, so nothing there on the plot's bottom rows.
    setParam (processor, "hpf", 1.0f);
    // No timer tick runs in this test, so the curve is told directly to take up the new filter
    // setting before the next picture.
    editor->desk.curve.refresh();
    image = snapshot();
    for (int y = 160; y <= 169; ++y)
        EXPECT_FALSE (nearAccent (image, 52, y)) << y;
}

TEST_F (Editor, OpenedAndClosedAHundredTimes)
{
    for (int i = 0; i < 100; ++i)
    {
        // Each round covers construction, one tick and destruction, so callbacks left behind by a
        // closed editor would have a later round to show themselves in.
        open();
        editor->timerCallback();
        editor.reset();
    }
    SUCCEED() << "no crash; leaks are checked by running this under valgrind";
}

// What does not change between frames is drawn once and kept; every change
// that shows draws it afresh.
TEST_F (Editor, StillPicturesAreKeptAndRedrawnOnlyWhenTheyChange)
{
    open();
    auto frame = [&] { return editor->createComponentSnapshot (editor->getLocalBounds()); };
    // The first frame fills the kept pictures. The counts are read only after it, so what follows
    // measures redraws and not the first drawing.
    frame();
    const int plate = editor->faceplateRenderCount(), curve = editor->desk.curve.renderCount();
    EXPECT_GE (plate, 1);
    EXPECT_GE (curve, 1);
    editor->timerCallback();
    frame();
    EXPECT_EQ (editor->faceplateRenderCount(), plate);
    EXPECT_EQ (editor->desk.curve.renderCount(), curve);

    // A knob the curve shows: the curve again, not the plate.
    const auto before = editor->desk.curve.createComponentSnapshot (editor->desk.curve.getLocalBounds());
    setParam (processor, "lf_gain", 9.0f);
    editor->timerCallback();
    frame();
    // Exactly one more, which also covers the `before` picture taken just above: that snapshot had
    // to come from the kept drawing, or the count would be higher.
    EXPECT_EQ (editor->desk.curve.renderCount(), curve + 1);
    EXPECT_EQ (editor->faceplateRenderCount(), plate);
    const auto after = editor->desk.curve.createComponentSnapshot (editor->desk.curve.getLocalBounds());
    // Looks at every second pixel both ways, a quarter of the picture, which is plenty to find a
    // curve that has moved.
    int changed = 0;
    for (int y = 0; y < after.getHeight(); y += 2)
        for (int x = 0; x < after.getWidth(); x += 2)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_GT (changed, 50) << "the kept curve picture still showed the old setting";

    // Another desk: both again.
    switchDesk (3);
    frame();
    EXPECT_GT (editor->faceplateRenderCount(), plate);

    // Another copy in the song: the plate (it prints the count).
    const int platesNow = editor->faceplateRenderCount();
    {
        ConsoleProcessor second;
        editor->timerCallback();
        frame();
        EXPECT_EQ (editor->faceplateRenderCount(), platesNow + 1);
    }

    // A double-density snapshot draws them at that density.
    const int curvesNow = editor->desk.curve.renderCount();
    (void) editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (editor->desk.curve.renderCount(), curvesNow + 1);
}

namespace
{
// A press and release at `point` of `top`, delivered to whatever component is
// there, in that component's own coordinates, as a mouse would.
juce::Component* clickAt (juce::Component& top, juce::Point<int> point)
{
    // Finds the innermost component at that point and gives null where there is none. Hidden
    // components are passed over, so the editor has to be made visible first.
    auto* hit = top.getComponentAt (point);
    if (hit == nullptr)
        return nullptr;
    // Converting into the component's own coordinates also undoes the zoom, so the handler sees
    // the point at the scale it was laid out in.
    const auto local = hit->getLocalPoint (&top, point.toFloat());
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, local, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, hit, hit, now, local, now, 1, false);
    };
    hit->mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    hit->mouseUp (event (juce::ModifierKeys()));
    // Handed back so the caller can check that the click landed on the control it meant and not on
    // something above it.
    return hit;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Walks the size of `a`, so both pictures must be equally large. Each comparison adds 0 or 1.
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return n;
}
} // namespace

// At any zoom every control shows at its layout rectangle scaled by the zoom,
// and a click there reaches it.
TEST_F (Editor, ZoomedControlsSitAtTheScaledLayoutAndTakeClicksThere)
{
    for (float zoom : { 0.8f, 1.5f, 2.0f })
    {
        // Set before open(), because the constructor takes its size from the kept zoom.
        processor.keepEditorZoom (zoom);
        open();
        editor->setVisible (true); // as in a host's window: hidden components take no clicks
        // Rounded to whole pixels: 1472 * 0.8 = 1177.6 gives 1178.
        EXPECT_EQ (editor->getWidth(), std::lround (1472 * zoom));
        EXPECT_EQ (editor->getHeight(), std::lround (790 * zoom));

        const auto expected = expectedBounds();
        for (const auto& [name, child] : children (*editor))
        {
            // Goes from the parent's coordinates to the window's, through the scaling between
            // them. The control's own bounds stay those of the 100 % layout.
            const auto shown = editor->getLocalArea (child->getParentComponent(), child->getBounds().toFloat());
            const auto want = expected.at (name).toFloat() * zoom;
            EXPECT_NEAR (shown.getX(), want.getX(), 0.01) << name << " at " << zoom;
            EXPECT_NEAR (shown.getY(), want.getY(), 0.01) << name << " at " << zoom;
            EXPECT_NEAR (shown.getWidth(), want.getWidth(), 0.01) << name << " at " << zoom;
            EXPECT_NEAR (shown.getHeight(), want.getHeight(), 0.01) << name << " at " << zoom;
        }

        // "EQ IN" at 312, 732, 208 x 28 of the plate.
        const auto eqIn = (juce::Rectangle<float> (312, 732, 208, 28) * zoom).getCentre().roundToInt();
        // Read again in each round, because the processor outlives the editors and every click
        // flips the switch from where the last round left it.
        const bool before = processor.apvts.getRawParameterValue ("eq_on")->load() > 0.5f;
        EXPECT_EQ (clickAt (*editor, eqIn), &editor->eq.eqInButton) << zoom;
        EXPECT_NE (processor.apvts.getRawParameterValue ("eq_on")->load() > 0.5f, before) << zoom;

        // The drive knob's dial at the middle of 103, 398, 110 x 110.
        const auto drive = (juce::Rectangle<float> (103, 416, 110, 92) * zoom).getCentre().roundToInt();
        // The rectangle starts 18 px below the knob's top (416 against 398) and ends at the same
        // bottom, so at 100 % the point is 158, 462. Here it is only asked which component sits
        // there; nothing is clicked.
        EXPECT_EQ (editor->getComponentAt (drive), &editor->preamp.driveKnob.slider) << zoom;
        editor.reset();
    }
}

TEST_F (Editor, TheZoomIsKeptWithTheSongAndOlderSongsOpenAsBefore)
{
    processor.keepEditorZoom (1.0f);
    open();
    editor->setZoom (0.8f);
    EXPECT_EQ (editor->getWidth(), 1178);
    EXPECT_EQ (editor->getHeight(), 632);
    // 1840 / 1472 is exactly 1.25, while 988 / 790 is about 1.2506, because 987.5 was rounded up
    // to a whole pixel. The kept zoom must come out as the exact 1.25.
    editor->setSize (1840, 988); // the host's frame dragged to 125 %
    EXPECT_FLOAT_EQ (processor.editorZoom(), 1.25f);

    juce::MemoryBlock song;
    processor.getStateInformation (song);
    ConsoleProcessor reopened;
    reopened.setStateInformation (song.getData(), (int) song.getSize());
    EXPECT_FLOAT_EQ (reopened.editorZoom(), 1.25f);
    ConsoleEditor window (reopened);
    EXPECT_EQ (window.getWidth(), 1840);

    // Too small a zoom to read (a song from when 60 % was offered) also leaves the choice to the screen.
    processor.keepEditorZoom (0.6f);
    ConsoleEditor small (processor);
    EXPECT_GE (small.zoom(), ConsoleEditor::minZoom);

    // A song without a zoom (as every song before it was) leaves the choice to the screen.
    auto state = processor.apvts.copyState();
    // Writes the parameter tree alone, without what getStateInformation() adds, which makes a song
    // that holds no zoom.
    juce::MemoryBlock older;
    processor.copyXmlToBinary (*state.createXml(), older);
    reopened.setStateInformation (older.getData(), (int) older.getSize());
    // `reopened` held 1.25 from the first song, so loading one without a zoom has to clear it to 0
    // and not leave the old value standing.
    EXPECT_EQ (reopened.editorZoom(), 0.0f);
}

TEST (EditorZoom, ANewWindowTakesTheLargestZoomThatFitsUpToFullSize)
{
    const struct
    {
        // The plate does not get the whole area: at 100 % it needs 1472 x 790, which would go into
        // 1536 x 824 with 64 x 34 to spare, yet 0.85 is expected there.
        juce::Rectangle<int> userArea;
        float zoom;
    } screens[] = {
        { { 0, 0, 1366, 768 }, 0.85f },  // a small laptop
        { { 0, 0, 1536, 824 }, 0.85f },  // 1920 x 1080 at 125 %, less a panel
        { { 0, 0, 1920, 1040 }, 1.0f },  // full HD with a panel
        { { 0, 0, 3840, 2160 }, 1.0f },  // never above 100 % by itself
        { { 0, 0, 1280, 720 }, 0.8f },
        { { 0, 0, 800, 480 }, 0.8f },    // nothing fits: the smallest offered
    };
    for (const auto& s : screens)
        EXPECT_FLOAT_EQ (ConsoleEditor::fittingZoom (s.userArea), s.zoom) << s.userArea.toString();

    // A zoom kept with a song is held to what fits the screen it opens on.
    EXPECT_FLOAT_EQ (ConsoleEditor::fittingZoom ({ 0, 0, 1366, 768 }, 2.0f), 0.85f);
    // The second argument is the zoom asked for and acts as an upper limit; without it the limit
    // is 100 %. At 2.0 the plate would be 2944 px wide, too much for 2560, so the result drops to
    // 1.5.
    EXPECT_FLOAT_EQ (ConsoleEditor::fittingZoom ({ 0, 0, 2560, 1400 }, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ (ConsoleEditor::fittingZoom ({ 0, 0, 3840, 2120 }, 2.0f), 2.0f);
}

// Two windows on different desks: each keeps its own plate and inks, whatever
// the other does.
TEST_F (Editor, TwoWindowsOnDifferentDesksEachLookLikeTheirOwnDesk)
{
    // Has to exist before the first picture is taken: the plate prints the number of copies in the
    // song, so a processor made later would change that text and the pictures would differ for
    // that reason alone.
    ConsoleProcessor other;
    setParam (other, "desk", 3.0f); // "Triton A", the light plate
    other.timerCallback();
    processor.keepEditorZoom (1.0f);
    other.keepEditorZoom (1.0f);

    auto picture = [] (ConsoleEditor& e) { return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f); };
    juce::Image aloneA, aloneB;
    {
        // Each of the first pictures is taken with only one editor open, as the reference for how
        // a desk looks undisturbed.
        ConsoleEditor a (processor);
        aloneA = picture (a);
    }
    {
        ConsoleEditor b (other);
        aloneB = picture (b);
    }

    ConsoleEditor a (processor);
    ConsoleEditor b (other); // opened last, as the window that themed last
    a.timerCallback();
    b.timerCallback();
    EXPECT_EQ (a.skin().ink, deskTheme (0).ink);
    EXPECT_EQ (b.skin().ink, deskTheme (3).ink);
    EXPECT_EQ (differingPixels (picture (a), aloneA), 0);
    EXPECT_EQ (differingPixels (picture (b), aloneB), 0);
    // Out of 1472 * 790 = 1,162,880 pixels, so a little under 9 % must differ. Without this the
    // two checks above would also pass if both windows drew the same desk.
    EXPECT_GT (differingPixels (aloneA, aloneB), 100000) << "the two desks should not look alike";
}

TEST_F (Editor, GateStatusInSteadyWholeDecibels)
{
    // The second argument of steadyGateDb() is the number shown before, and 0 stands for an open
    // gate. At exactly 1.0 dB an open gate still reads as open; 1.2 dB closes it.
    EXPECT_EQ (MetersPanel::gateStatusText (true, MetersPanel::steadyGateDb (12.3457f, 0)), "GATE CLOSED -12 dB");
    EXPECT_EQ (MetersPanel::gateStatusText (true, MetersPanel::steadyGateDb (1.0f, 0)), "GATE OPEN");
    EXPECT_EQ (MetersPanel::steadyGateDb (1.2f, 0), 1);

    // Hovering round 12.5 dB keeps one number; a real move changes it.
    int shown = MetersPanel::steadyGateDb (12.4f, 0);
    // Each result goes back in as the number shown before, as it would from tick to tick. 12.7
    // would round to 13 but stays at 12, while a full step to 13.0 moves it.
    for (float v : { 12.6f, 12.4f, 12.7f, 12.3f, 12.6f })
        EXPECT_EQ (shown = MetersPanel::steadyGateDb (v, shown), 12) << v;
    EXPECT_EQ (MetersPanel::steadyGateDb (13.0f, shown), 13);
    // From 13 straight to 0: exactly 0.5 dB already counts as open.
    EXPECT_EQ (MetersPanel::steadyGateDb (0.5f, 13), 0);

    // At the edge: closed above 1 dB, open again only below 0.5 dB.
    EXPECT_EQ (MetersPanel::steadyGateDb (0.9f, 0), 0);
    EXPECT_EQ (MetersPanel::steadyGateDb (0.9f, 1), 1);
    EXPECT_EQ (MetersPanel::steadyGateDb (0.6f, 1), 1);
    EXPECT_EQ (MetersPanel::steadyGateDb (0.4f, 1), 0);
}

// A gate switched out is neither open nor closed, and the faceplate says so
// as soon as the switch moves.
TEST_F (Editor, GateStatusSaysWhenTheGateIsOut)
{
    EXPECT_EQ (MetersPanel::gateStatusText (false, 12), "GATE OUT");
    open();
    EXPECT_EQ (editor->meters.gateStatus(), "GATE OUT") << "the gate is out by default";
    setParam (processor, "gate_on", 1.0f);
    // The editor's tick alone is enough, as the status depends on the switch and not on anything
    // the processor's tick has to pass on.
    editor->timerCallback();
    EXPECT_EQ (editor->meters.gateStatus(), "GATE OPEN");
    setParam (processor, "gate_on", 0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->meters.gateStatus(), "GATE OUT");
}
