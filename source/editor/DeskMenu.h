#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ConsoleProcessor;

// The desk selector: an LED display of the desk's number, name and subtitle
// that opens the list of the six desks. Bound to "desk", so automation,
// presets and broadcasts show up here, and a choice is a complete gesture.
class DeskMenu : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit DeskMenu (ConsoleProcessor& processor);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    // Return, Space or Down opens the list; in it the arrows and Return choose.
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    // Shows the list of desks, the current one selected.
    void openMenu();

    // Shows a menu and later hands its result to `done`; a pop-up by default.
    using MenuShower = std::function<void (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    MenuShower showMenu = [] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                              std::function<void (int)> done) { menu.showMenuAsync (options, std::move (done)); };

    int shownDesk() const noexcept { return desk; }
    bool isOpen() const noexcept { return open; }

    // "1  SOLID 4E   BIG BRITISH E-SERIES DESK"
    static juce::String itemText (int deskIndex);

    // What the menu does with its result: item r > 0 selects desk r - 1 as
    // one complete gesture; 0 (dismissed) changes nothing.
    void menuClosed (int result);

private:
    ConsoleProcessor& proc;
    juce::ParameterAttachment attachment;
    int desk = 0;
    bool hover = false;
    bool open = false;
};
