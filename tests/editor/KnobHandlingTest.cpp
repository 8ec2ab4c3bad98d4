#include "../plugin/GestureCounter.h"
#include "EditorFixture.h"

namespace
{
struct Knobs : OpenEditor
{
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, at, now, clicks, false);
}

// A drag `up` pixels upward in `steps` moves, with Shift held when `fine`.
void drag (juce::Slider& s, float up, bool fine, int steps = 4)
{
    const auto start = s.getLocalBounds().getCentre().toFloat();
    const auto button = juce::ModifierKeys::leftButtonModifier;
    const auto held = fine ? button | juce::ModifierKeys::shiftModifier : button;
    s.mouseDown (mouseAt (s, start, held));
    for (int i = 1; i <= steps; ++i)
        s.mouseDrag (mouseAt (s, start - juce::Point<float> (0.0f, up * (float) i / (float) steps), held));
    s.mouseUp (mouseAt (s, start - juce::Point<float> (0.0f, up), {}));
}
} // namespace

// 220 pixels cover the travel; Shift makes it ten times finer. Every move is one gesture.
TEST_F (Knobs, DragsMoveByTheTravelAndShiftTenTimesFiner)
{
    setParam (processor, "mix", 50.0f);
    GestureCounter host (processor);
    auto& mix = editor->master.mixKnob.slider; // 0 .. 100 %

    drag (mix, 22.0f, false);
    EXPECT_NEAR (value ("mix"), 60.0f, 0.051f);
    drag (mix, 22.0f, true);
    EXPECT_NEAR (value ("mix"), 61.0f, 0.051f);
    drag (mix, -4.4f, true); // 0.2 % of the travel: below a 0.1 % step per event, it still adds up
    EXPECT_NEAR (value ("mix"), 60.8f, 0.051f);
    EXPECT_EQ (host.begins, 3);
    EXPECT_EQ (host.ends, 3);
    EXPECT_EQ (host.changesOutsideGestures, 0);

    // Pressing Shift in mid-drag does not make the knob jump.
    const auto start = mix.getLocalBounds().getCentre().toFloat();
    const auto button = juce::ModifierKeys::leftButtonModifier;
    mix.mouseDown (mouseAt (mix, start, button));
    mix.mouseDrag (mouseAt (mix, start - juce::Point<float> (0.0f, 11.0f), button));             // +5
    mix.mouseDrag (mouseAt (mix, start - juce::Point<float> (0.0f, 33.0f), button | juce::ModifierKeys::shiftModifier)); // +1
    mix.mouseUp (mouseAt (mix, start, {}));
    EXPECT_NEAR (value ("mix"), 66.8f, 0.051f);
}

TEST_F (Knobs, ArrowKeysMoveAStepShiftAFineStepHomeAndEndTheEnds)
{
    GestureCounter host (processor);
    auto& output = editor->master.outputKnob.slider; // -24 .. +24 dB
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    const juce::KeyPress fineUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);

    EXPECT_TRUE (output.keyPressed (up));
    EXPECT_NEAR (value ("output"), 0.5f, 0.051f); // 1 % of 48 dB, on the 0.1 dB grid
    EXPECT_TRUE (output.keyPressed (fineUp));
    EXPECT_TRUE (output.keyPressed (fineUp));
    EXPECT_NEAR (value ("output"), 0.7f, 0.051f); // 0.1 % of 48 dB is under the 0.1 dB grid: one notch each
    EXPECT_TRUE (output.keyPressed (down));
    EXPECT_TRUE (output.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (value ("output"), -24.0f);
    EXPECT_TRUE (output.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_EQ (value ("output"), 24.0f);
    EXPECT_FALSE (output.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (host.begins, host.ends);
    EXPECT_EQ (host.changesOutsideGestures, 0);

    // Every knob takes the focus and is on the Tab path.
    for (auto* knob : { &editor->preamp.driveKnob, &editor->eq.lfGainKnob, &editor->dynamics.compRatioKnob, &editor->master.outputKnob })
    {
        EXPECT_TRUE (knob->slider.getWantsKeyboardFocus());
        EXPECT_GT (knob->getExplicitFocusOrder(), 0);
        EXPECT_TRUE (knob->slider.getTitle().isNotEmpty());
        EXPECT_TRUE (knob->slider.getHelpText().isNotEmpty());
    }
}

// On a switch a step is the next position, however far along the travel it lies.
TEST_F (Knobs, OnASwitchAStepIsTheNextPosition)
{
    switchDesk (1); // "Melbourn 80": the LMF steps 360 Hz, 700 Hz, 1.6 kHz, 3.2 kHz, 4.8 kHz, 7.2 kHz
    auto& freq = editor->eq.lmfFreqKnob.slider;
    setParam (processor, "lmf_freq", 0.0f);
    const char* expected[] = { "700 Hz", "1.6 kHz", "3.2 kHz", "4.8 kHz", "7.2 kHz", "7.2 kHz" };
    for (const char* text : expected)
    {
        freq.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (freq.getTextFromValue (freq.getValue()), text);
    }

    // The wheel: a notch is a step, either way.
    juce::MouseWheelDetails notch {};
    notch.deltaY = -0.2f;
    freq.mouseWheelMove (mouseAt (freq, {}, {}), notch);
    EXPECT_EQ (freq.getTextFromValue (freq.getValue()), "4.8 kHz");
}

TEST_F (Knobs, DoubleClickReturnsToTheDefault)
{
    auto& drive = editor->preamp.driveKnob.slider;
    setParam (processor, "drive", 9.0f);
    drive.mouseDoubleClick (mouseAt (drive, drive.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys(), 2));
    EXPECT_EQ (value ("drive"), 0.0f);
}

// The value box under a knob reads what the desk would show; what it cannot read changes nothing.
TEST_F (Knobs, TheValueBoxReadsTheDesksWords)
{
    auto& knob = editor->eq.lmfFreqKnob;
    juce::Label* box = nullptr;
    for (auto* child : knob.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    box->setText ("2 kHz", juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getParameter ("lmf_freq")->getCurrentValueAsText(), "2 kHz");
    const float before = value ("lmf_freq");
    for (const char* garbage : { "banana", "", "2 parsecs" })
    {
        box->setText (garbage, juce::sendNotificationSync);
        EXPECT_EQ (value ("lmf_freq"), before) << garbage;
    }
}

// Tab walks the faceplate in reading order; the desk menu and the preset bar work from the keyboard.
TEST_F (Knobs, TheKeyboardReachesEveryControlInReadingOrder)
{
    auto traverser = editor->plate.createKeyboardFocusTraverser();
    const auto path = traverser->getAllComponents (&editor->plate);
    auto place = [&path] (juce::Component& c)
    {
        const auto it = std::find (path.begin(), path.end(), &c);
        return it == path.end() ? -1 : (int) (it - path.begin());
    };
    juce::Component* reading[] = { &editor->header.zoomBadge,         &editor->header.presetBar,     &editor->header.compareButton,
                                   &editor->desk.deskMenu,          &editor->preamp.driveKnob.slider,   &editor->preamp.hpfKnob.slider,
                                   &editor->eq.lfGainKnob.slider, &editor->eq.lfFreqKnob.slider,  &editor->eq.lmfGainKnob.slider,
                                   &editor->eq.hfFreqKnob.slider, &editor->eq.eqInButton,         &editor->dynamics.compThreshKnob.slider,
                                   &editor->dynamics.gateInButton,      &editor->channel.driftKnob.slider,   &editor->master.outputKnob.slider };
    int previous = -1;
    for (auto* c : reading)
    {
        const int at = place (*c);
        EXPECT_GT (at, previous) << c->getTitle() << " out of reading order";
        previous = at;
    }

    // Tab goes knob to knob: the value box under a knob is no stop of its own,
    // and Return on a knob opens it for typing.
    EXPECT_EQ (traverser->getNextComponent (&editor->eq.lfGainKnob.slider), &editor->eq.lfFreqKnob.slider);
    EXPECT_EQ (traverser->getPreviousComponent (&editor->eq.lfFreqKnob.slider), &editor->eq.lfGainKnob.slider);
    for (auto* c : path)
        EXPECT_EQ (dynamic_cast<juce::Label*> (c), nullptr) << "a value box on the Tab path";
    auto& gain = editor->eq.lfGainKnob.slider;
    EXPECT_TRUE (gain.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    bool editing = false;
    for (auto* child : gain.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            editing = box->isBeingEdited();
    EXPECT_TRUE (editing);

    // The preset bar steps with the arrows; Return opens its list at the current
    // preset, and what is chosen there (arrows and Return in the menu) loads.
    struct Shown
    {
        int selected = -1;
        std::function<void (int)> done;
    } shown;
    auto capture = [&shown] (juce::PopupMenu&, const juce::PopupMenu::Options& options, std::function<void (int)> done)
    {
        shown = { options.getInitiallySelectedItemId(), std::move (done) };
    };
    auto& bar = editor->header.presetBar;
    bar.showMenu = capture;
    const int before = processor.bank.current();
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (processor.bank.current(), (before + 1) % processor.bank.size());
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (bar.isListOpen());
    EXPECT_EQ (shown.selected, processor.bank.current() + 1);
    shown.done (9); // item 9: the ninth preset
    EXPECT_EQ (processor.bank.current(), 8);
    EXPECT_FALSE (bar.isListOpen());

    // The desk menu likewise.
    editor->desk.deskMenu.showMenu = capture;
    EXPECT_TRUE (editor->desk.deskMenu.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (editor->desk.deskMenu.isOpen());
    EXPECT_EQ (shown.selected, editor->desk.deskMenu.shownDesk() + 1);
    shown.done (4);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("desk")->load(), 3.0f);
    EXPECT_FALSE (editor->desk.deskMenu.keyPressed (juce::KeyPress ('q')));
}
