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
    proc.editorOpened();

    plate.draw = [this] (juce::Graphics& g) { paintPlate (g); };
    plate.setOpaque (true);
    keptPlate = &ui::KeptChild::keep (plate, juce::Colours::black);
    plate.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    addAndMakeVisible (plate);
    header.zoomBadge.onClick = [this] { openBadgeMenu(); };

    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff050806));
    look.setColour (juce::PopupMenu::textColourId, kLedGreen.withAlpha ((juce::uint8) 0xd9));
    look.setColour (juce::PopupMenu::headerTextColourId, kLedGreen.withAlpha ((juce::uint8) 0x80));
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, kLedGreen.withAlpha ((juce::uint8) 0x2e));
    look.setColour (juce::PopupMenu::highlightedTextColourId, kLedGreen.interpolatedWith (juce::Colours::white, 0.3f));

    for (auto* panel : allPanels())
    {
        for (auto* c : panel->controls())
            plate.addAndMakeVisible (c);
        for (auto* c : panel->displays())
            plate.addAndMakeVisible (c);
    }
    describeControls();
    plate.addChildComponent (dialog);
    header.presetBar.setDialog (&dialog);
    setWantsKeyboardFocus (true);
    dialog.onClose = [this] { takeFocusIfShown(); };

    plate.setSize (editorWidth, editorHeight);
    layOut();
    dialog.setBounds (plate.getLocalBounds());

    // Dragging the corner keeps the faceplate's proportions.
    setResizable (true, true);
    setResizeLimits (scaled (editorWidth, minZoom), scaled (editorHeight, minZoom),
                     scaled (editorWidth, maxZoom), scaled (editorHeight, maxZoom));
    getConstrainer()->setFixedAspectRatio ((double) editorWidth / (double) editorHeight);

    // The zoom kept with the song, else the largest up to 100 % that fits the
    // screen; a kept zoom too large for this screen (a song from a bigger one)
    // opens at what fits, and stays kept for the bigger screen.
    float startZoom = proc.editorZoom();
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
    proc.editorClosed();
    setLookAndFeel (nullptr);
}

void ConsoleEditor::describeControls()
{
    // Reading order of the faceplate: header, desk strip, then panel by
    // panel. Help texts are what the tooltips say, where a control has no line of its own.
    int position = 0;
    for (auto* panel : allPanels())
        for (auto* c : panel->controls())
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
        proc.keepEditorZoom (z);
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

void ConsoleEditor::paint (juce::Graphics& g)
{
    // Black only where a host makes the window taller or wider than the plate.
    keptPlate->paintUnder (g);
}

void ConsoleEditor::takeFocusIfShown()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (isShowing() && (focused == nullptr || ! isParentOf (focused) || ! focused->isShowing()))
        grabKeyboardFocus();
}

bool ConsoleEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z', y = code == 'Y' || code == 'y', s = code == 'S' || code == 's';
    if (dialog.isOpen())
        return false;
    if (s)
    {
        if (mods.isShiftDown())
            header.presetBar.saveAs();
        else
            header.presetBar.saveCurrent();
        return true;
    }
    if (z && ! mods.isShiftDown())
        proc.undo();
    else if ((z && mods.isShiftDown()) || (y && ! mods.isShiftDown()))
        proc.redo();
    else
        return false;
    header.tick();
    return true;
}

void ConsoleEditor::timerCallback()
{
    if (proc.currentDesk.load() != themedDesk)
        applyTheme();
    for (auto* panel : allPanels())
        panel->tick();
}
