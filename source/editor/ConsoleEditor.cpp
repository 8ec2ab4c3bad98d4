#include "ConsoleEditor.h"

#include "DeskTheme.h"

namespace
{
// The focus path without the value boxes under the knobs: they open by a
// click, or by Return on their knob, and a Tab into one would open it.
struct ControlsOnlyTraverser : juce::KeyboardFocusTraverser
{
    static bool isValueBox (const juce::Component* c)
    {
        return dynamic_cast<const juce::Label*> (c) != nullptr
               && dynamic_cast<const juce::Slider*> (c->getParentComponent()) != nullptr;
    }

    juce::Component* getNextComponent (juce::Component* current) override
    {
        auto* next = KeyboardFocusTraverser::getNextComponent (current);
        for (int guard = 0; next != nullptr && isValueBox (next) && guard < 1000; ++guard)
            next = KeyboardFocusTraverser::getNextComponent (next);
        return next;
    }

    juce::Component* getPreviousComponent (juce::Component* current) override
    {
        auto* previous = KeyboardFocusTraverser::getPreviousComponent (current);
        for (int guard = 0; previous != nullptr && isValueBox (previous) && guard < 1000; ++guard)
            previous = KeyboardFocusTraverser::getPreviousComponent (previous);
        return previous;
    }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        auto all = KeyboardFocusTraverser::getAllComponents (parent);
        all.erase (std::remove_if (all.begin(), all.end(), isValueBox), all.end());
        return all;
    }
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> ConsoleEditor::Plate::createKeyboardFocusTraverser()
{
    return std::make_unique<ControlsOnlyTraverser>();
}

ConsoleEditor::ConsoleEditor (ConsoleProcessor& owner) : juce::AudioProcessorEditor (owner), proc (owner)
{
    setLookAndFeel (&look);
    setTitle ("TAMSEL Vuvezed");

    plate.draw = [this] (juce::Graphics& g) { paintPlate (g); };
    plate.setOpaque (true);
    plate.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    addAndMakeVisible (plate);
    zoomBadge.onClick = [this] { showZoomMenu(); };
    plate.addAndMakeVisible (zoomBadge);

    presetBar = std::make_unique<presets::PresetBar> (proc.bank, [this] (int index) { proc.choosePreset (index); });
    presetBar->setTooltip (
        "Starting points for vocals, bass, guitar, drums and more. Click for the list, or use the arrows.");
    presetBar->startTimer (166);
    plate.addAndMakeVisible (*presetBar);

    compareButton.setColour (juce::ToggleButton::tickColourId, ui::colours::compare);
    gainMatchButton.setColour (juce::ToggleButton::tickColourId, ui::colours::master);
    for (auto* b : { &setAllButton, &newChannelButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d20));
        b->setColour (juce::TextButton::textColourOffId, ui::colours::text);
        b->setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
        plate.addAndMakeVisible (*b);
    }

    setAllButton.onClick = [this] { setAllCopies(); };
    newChannelButton.onClick = [this] { newChannel(); };

    compareButton.setTooltip ("Hear the untouched signal");
    gainMatchButton.setTooltip ("Keep the output as loud as the input");
    deskMenu.setTooltip ("Which desk this channel runs through. Each has its own preamp, EQ, dynamics and faceplate. "
                         "Click to choose.");
    setAllButton.setTooltip ("Switch every copy of TAMSEL Vuvezed in this song to the desk shown here");
    newChannelButton.setTooltip ("Pick a different channel strip: a new set of tiny component differences (Drift)");
    driveKnob.slider.setTooltip (
        "How hard you hit the desk's preamp. 0 is clean; push it for the desk's color. Level stays about the same.");
    hpfKnob.slider.setTooltip ("High-pass filter (turn fully left for off)");
    lpfKnob.slider.setTooltip ("Low-pass filter (turn fully right for off)");
    hissButton.setTooltip ("Adds the desk's background hiss");
    polarityButton.setTooltip ("Turns the channel's polarity over, to line it up with another microphone");
    lfBellButton.setTooltip ("Low band as a bell instead of a shelf");
    hfBellButton.setTooltip ("High band as a bell instead of a shelf");
    eqInButton.setTooltip ("EQ in or out (the filters stay in)");
    dynFirstButton.setTooltip ("Run the compressor and gate before the EQ instead of after");
    compThreshKnob.slider.setTooltip ("Compressor threshold");
    compRatioKnob.slider.setTooltip ("How hard it compresses. Some desks have fixed steps.");
    compReleaseKnob.slider.setTooltip ("How quickly it lets go. AUTO (where offered) follows the music.");
    compMakeupKnob.slider.setTooltip ("Adds level back after compression");
    gateThreshKnob.slider.setTooltip ("Gate opens above this level");
    gateRangeKnob.slider.setTooltip ("How far the gate turns things down when closed");
    fastButton.setTooltip ("Fast attack: catches peaks and transients");
    driftKnob.slider.setTooltip ("How different this channel is from a perfect one: tiny shifts in EQ, drive and "
                                 "balance, different on left and right. Every copy is its own channel.");
    crosstalkKnob.slider.setTooltip (
        "A little of each side bleeds into the other, mostly in the highs, like real desk wiring");
    mixKnob.slider.setTooltip ("Blend with the untouched signal");

    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff050806));
    look.setColour (juce::PopupMenu::textColourId, kLedGreen.withAlpha ((juce::uint8) 0xd9));
    look.setColour (juce::PopupMenu::headerTextColourId, kLedGreen.withAlpha ((juce::uint8) 0x80));
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, kLedGreen.withAlpha ((juce::uint8) 0x2e));
    look.setColour (juce::PopupMenu::highlightedTextColourId, kLedGreen.interpolatedWith (juce::Colours::white, 0.3f));

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &compareButton, &gainMatchButton, &deskMenu, &curve, &colourMeter, &grMeter, &driveKnob, &hpfKnob, &lpfKnob,
             &hissButton, &polarityButton, &lfGainKnob, &lfFreqKnob, &lmfGainKnob, &lmfFreqKnob, &lmfWidthKnob, &hmfGainKnob,
             &hmfFreqKnob, &hmfWidthKnob, &hfGainKnob, &hfFreqKnob, &lfBellButton, &hfBellButton, &eqInButton,
             &dynFirstButton, &compThreshKnob, &compRatioKnob, &compReleaseKnob, &compMakeupKnob, &gateThreshKnob,
             &gateRangeKnob, &compInButton, &fastButton, &gateInButton, &driftKnob, &crosstalkKnob, &mixKnob,
             &outputKnob, &inMeter, &outMeter })
        plate.addAndMakeVisible (c);

    describeControls();

    plate.setSize (editorWidth, editorHeight);
    layOut();

    // Dragging the corner keeps the faceplate's proportions.
    setResizable (true, true);
    setResizeLimits (scaled (editorWidth, minZoom), scaled (editorHeight, minZoom),
                     scaled (editorWidth, maxZoom), scaled (editorHeight, maxZoom));
    getConstrainer()->setFixedAspectRatio ((double) editorWidth / (double) editorHeight);

    // The zoom kept with the song, else the largest up to 100 % that fits the
    // screen; a kept zoom too large for this screen (a song from a bigger one)
    // opens at what fits, and stays kept for the bigger screen.
    float startZoom = proc.editorZoom.load();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (! (startZoom >= minZoom && startZoom <= maxZoom))
        startZoom = display != nullptr ? fittingZoom (display->userArea) : 1.0f;
    else if (display != nullptr)
        startZoom = juce::jmin (startZoom, fittingZoom (display->userArea, maxZoom));
    setZoom (startZoom);
    opening = false;

    applyTheme();
    timerCallback(); // every display current before the first tick
    startTimer (33);
}

ConsoleEditor::~ConsoleEditor()
{
    // An open desk or preset menu holds callbacks into us.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    setLookAndFeel (nullptr);
}

void ConsoleEditor::describeControls()
{
    // Titles are the host's names for the parameters; help texts what the tooltips say, or a line of their own.
    const std::pair<juce::Button*, const char*> switches[] = {
        { &compareButton, "compare" }, { &gainMatchButton, "gain_match" }, { &hissButton, "noise" },
        { &polarityButton, "polarity" },
        { &lfBellButton, "lf_bell" },  { &hfBellButton, "hf_bell" },       { &eqInButton, "eq_on" },
        { &dynFirstButton, "dyn_first" }, { &compInButton, "comp_on" },   { &fastButton, "comp_fast" },
        { &gateInButton, "gate_on" },
    };
    for (auto [button, id] : switches)
        if (auto* p = proc.apvts.getParameter (id))
            button->setTitle (p->getName (64));
    setAllButton.setTitle ("Set all copies to this desk");
    newChannelButton.setTitle ("New channel");
    deskMenu.setTitle ("Desk");
    presetBar->setTitle ("Preset");

    const std::pair<ui::Knob*, const char*> ownHelp[] = {
        { &lfGainKnob, "Boost or cut of the low band" },
        { &lfFreqKnob, "Frequency of the low band" },
        { &lmfGainKnob, "Boost or cut of the low-mid band" },
        { &lmfFreqKnob, "Frequency of the low-mid band" },
        { &lmfWidthKnob, "Width of the low-mid band" },
        { &hmfGainKnob, "Boost or cut of the high-mid band" },
        { &hmfFreqKnob, "Frequency of the high-mid band" },
        { &hmfWidthKnob, "Width of the high-mid band" },
        { &hfGainKnob, "Boost or cut of the high band" },
        { &hfFreqKnob, "Frequency of the high band" },
        { &outputKnob, "Level of the channel's output, after everything else" },
    };
    for (auto [knob, help] : ownHelp)
        knob->slider.setHelpText (help);
    compInButton.setHelpText ("Compressor in or out");
    gateInButton.setHelpText ("Gate in or out");

    // Reading order of the faceplate: header, desk strip, then panel by panel, top to bottom.
    juce::Component* order[] = { &zoomBadge,     presetBar.get(),  &compareButton,   &gainMatchButton, &deskMenu,
                                 &newChannelButton, &setAllButton, &driveKnob,       &hissButton,      &polarityButton, &hpfKnob,
                                 &lpfKnob,       &lfGainKnob,      &lfFreqKnob,      &lfBellButton,    &lmfGainKnob,
                                 &lmfFreqKnob,   &lmfWidthKnob,    &hmfGainKnob,     &hmfFreqKnob,     &hmfWidthKnob,
                                 &hfGainKnob,    &hfFreqKnob,      &hfBellButton,    &eqInButton,      &dynFirstButton,
                                 &compThreshKnob, &compRatioKnob,  &compReleaseKnob, &compMakeupKnob,  &compInButton,
                                 &fastButton,    &gateThreshKnob,  &gateRangeKnob,   &gateInButton,    &driftKnob,
                                 &crosstalkKnob, &mixKnob,         &outputKnob };
    int position = 0;
    for (auto* c : order)
    {
        c->setExplicitFocusOrder (++position);
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c); client != nullptr && c->getHelpText().isEmpty())
            c->setHelpText (client->getTooltip());
        if (auto* knob = dynamic_cast<ui::Knob*> (c); knob != nullptr && knob->slider.getHelpText().isEmpty())
            knob->slider.setHelpText (knob->slider.getTooltip());
    }
}

void ConsoleEditor::setZoom (float z)
{
    z = juce::jlimit (minZoom, maxZoom, z);
    shownZoom = z; // exact, though the window's size is rounded to whole pixels
    setSize (scaled (editorWidth, z), scaled (editorHeight, z));
    if (! opening)
        proc.editorZoom = z;
}

float ConsoleEditor::fittingZoom (juce::Rectangle<int> userArea, float largest)
{
    // Room for a window's title bar and frame around the faceplate.
    const int width = userArea.getWidth() - 40, height = userArea.getHeight() - 80;
    float best = zoomChoices[0];
    for (float z : zoomChoices)
        if (z <= largest && scaled (editorWidth, z) <= width
            && scaled (editorHeight, z) <= height)
            best = z;
    return best;
}

void ConsoleEditor::showZoomMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("WINDOW SIZE");
    const float now = zoom();
    int current = 0;
    for (int i = 0; i < (int) std::size (zoomChoices); ++i)
    {
        const bool ticked = std::abs (zoomChoices[i] - now) < 0.005f;
        menu.addItem (i + 1, ZoomBadge::zoomText (zoomChoices[i]), true, ticked);
        current = ticked ? i + 1 : current;
    }
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&zoomBadge)
                            .withStandardItemHeight (26)
                            .withInitiallySelectedItem (current),
                        [safe = juce::Component::SafePointer<ConsoleEditor> (this)] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->setZoom (zoomChoices[result - 1]);
                        });
}

void ConsoleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black); // only where a host makes the window taller or wider than the plate
}

void ConsoleEditor::setAllCopies()
{
    proc.network->broadcast (proc.currentDesk.load());
}

void ConsoleEditor::newChannel()
{
    proc.seed = ConsoleProcessor::drawSeed(); // saved with the song from now on
    curve.repaint();
}

juce::String ConsoleEditor::channelCaption (int32_t seed)
{
    const int n = (int) ((uint32_t) seed % 48u) + 1;
    return "CH " + juce::String (n).paddedLeft ('0', 2) + "   NEW CHANNEL";
}

juce::String ConsoleEditor::matchCaption (float matchDb)
{
    return "MATCH " + juce::String (matchDb >= 0.0f ? "+" : "") + juce::String (matchDb, 1) + " dB";
}

juce::String ConsoleEditor::copiesText (int n)
{
    return juce::String (n) + (n == 1 ? " COPY" : " COPIES") + " IN THIS SONG";
}

void ConsoleEditor::timerCallback()
{
    if (proc.currentDesk.load() != themedDesk)
        applyTheme();

    curve.refresh();

    const float colour = proc.colourDb.load();
    if (std::abs (colour - colourMeter.value) > 0.05f)
    {
        colourMeter.value = colour;
        colourMeter.repaint();
    }

    // Fast rise, slower fall, as a needle has weight. Meters at rest are not
    // repainted: a still frame costs only this tick.
    const float gr = juce::jlimit (0.0f, 30.0f, proc.grDb.load());
    const float needle = grMeter.gr + (gr - grMeter.gr) * (gr > grMeter.gr ? 0.45f : 0.16f);
    if (std::abs (needle - grMeter.gr) > 0.005f)
    {
        grMeter.gr = needle;
        grMeter.repaint();
    }

    for (auto [meter, level] : { std::pair<ui::LevelMeter*, float> { &inMeter, proc.inputDb.load() },
                                 std::pair<ui::LevelMeter*, float> { &outMeter, proc.outputDb.load() } })
    {
        // Rises at once, falls 1.2 dB a tick, rests at the bottom of the scale.
        const float shown = juce::jmax (juce::jlimit (-60.0f, 6.0f, level), meter->db - 1.2f);
        if (shown != meter->db)
        {
            meter->db = shown;
            meter->repaint();
        }
    }

    compareButton.setButtonText (compareButton.getToggleState() ? "HEARING DRY" : "COMPARE");
    gainMatchButton.setButtonText (gainMatchButton.getToggleState() ? matchCaption (proc.matchDb.load()) : "GAIN MATCH");
    newChannelButton.setButtonText (channelCaption (proc.seed.load()));

    if (const int gate = steadyGateDb (proc.gateDb.load(), shownGateDb); gate != shownGateDb)
    {
        shownGateDb = gate;
        plate.repaint (gateStatusArea().getSmallestIntegerContainer().expanded (2));
    }

    // The copy count changes when another instance comes or goes.
    if (const int copies = proc.network->instances.load(); copies != shownCopies)
    {
        shownCopies = copies;
        plate.repaint (deskStrip);
    }
}
