#pragma once

#include "Bank.h"
#include "PresetDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace presets
{

// The preset browser in the header: arrows step through the factory presets
// and then the user's, the middle opens them grouped by category, with the
// user's own at the end and the means to save, rename and delete them, and
// an edited preset says so.
class PresetBar : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // What loading and saving do: the bank's own by default; a plug-in passes
    // ones that also tell its host and its undo list.
    struct Actions
    {
        std::function<void (int)> loadFactory;
        std::function<void (const Preset&)> loadUser;
        // Saves the settings as the user preset of that name (replacing one
        // only when told to); false with a reason.
        std::function<bool (const juce::String&, bool, juce::String&)> save;
        // A user preset's file was renamed (or deleted: the new name empty).
        std::function<void (const juce::String&, const juce::String&)> renamed;
    };
    explicit PresetBar (Bank& bank, Actions actions = {});
    ~PresetBar() override;

    // Where names are asked for and deletions confirmed; without one the
    // list offers no saving.
    void setDialog (PresetDialog* d) noexcept { dialog = d; }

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

    // Shows the presets by category, the current one selected. The user's
    // are read from their folder each time, so presets saved by other
    // instances and hosts appear.
    void openList();
    // What the list's item `id` does (ids as the list numbers them).
    void choose (int id);
    // 1 .. factory count: factory presets; from userItems on: user presets, as many as the folder holds.
    static constexpr int userItems = 10000;
    enum Item
    {
        saveItem = 5001,
        saveAsItem,
        renameItem,
        deleteItem
    };

    // The list's actions, each through the dialog.
    void saveCurrent();
    void saveAs();
    void renameCurrent();
    void deleteCurrent();

    // The two lines the bar shows: category line (may be empty) and main line.
    juce::String categoryLine() const;
    juce::String mainLine() const;

private:
    void loadPreset (int index);
    void loadUserPreset (const juce::String& name);
    void tellUnreadable (const UserPreset& p);
    void saveAs (const juce::String& name);
    void replaceThenSave (const juce::String& name);
    void tell (const juce::String& title, const juce::String& message);
    void renamed (const juce::String& from, const juce::String& to);
    // Why a typed name cannot be saved (or a preset renamed to it); empty when it can.
    juce::String nameProblem (const juce::String& name, const juce::String& renaming) const;
    // Takes what the bank says of the current preset; true when that changed what the bar shows.
    bool followBank();

    Bank* bank;
    Actions act;
    PresetDialog* dialog = nullptr;
    std::vector<UserPreset> listed; // the user presets the open list shows
    juce::Colour colour;
    bool hover = false;
    bool edited = false;
    bool menuOpen = false;
    int shownIndex = -2;
    juce::String shownUser;
};

} // namespace presets
