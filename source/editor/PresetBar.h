#pragma once

#include "Bank.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace presets
{

// The preset browser in the header: arrows step through the presets, the
// middle opens them grouped by category, and an edited preset says so.
class PresetBar : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // `load` loads a preset by index: the bank's own load by default; a
    // plug-in passes one that also tells its host the program changed.
    explicit PresetBar (Bank& bank, std::function<void (int)> load = {});
    ~PresetBar() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    // Left and Right step; Return, Space or Down opens the list.
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void timerCallback() override;

    bool isEdited() const noexcept { return edited; }
    bool isListOpen() const noexcept { return menuOpen; }

    // Shows a menu and later hands its result to `done`; a pop-up by default.
    using MenuShower = std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    MenuShower showMenu = [] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                              std::function<void (int)> done) { menu.showMenuAsync (options, std::move (done)); };

    // What the arrows do: the next (+1) or previous (-1) preset, wrapping.
    void step (int direction);

    // Shows the presets by category, the current one selected.
    void openList();

    // The two lines the bar shows: category line (may be empty) and main line.
    juce::String categoryLine() const;
    juce::String mainLine() const;

private:
    void loadPreset (int index);

    Bank* bank;
    std::function<void (int)> loadIndex;
    juce::Colour colour;
    bool hover = false;
    bool edited = false;
    bool menuOpen = false;
    int shownIndex = -2;
};

} // namespace presets
