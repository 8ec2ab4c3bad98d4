#include "PresetBar.h"

#include "Art.h"
#include "Fonts.h"
#include "Palette.h"
#include "TamselArt.h"

namespace presets
{

namespace
{
// A name or path as the list and its messages show it: a file named by
// someone else may hold characters that no text should draw.
juce::String shown (const juce::String& text)
{
    juce::String s;
    for (auto c : text)
        s += isControlCharacter (c) ? juce::juce_wchar ('?') : c;
    return s;
}
} // namespace

PresetBar::PresetBar (Bank& b, Actions actions) : bank (&b), act (std::move (actions)), colour (ui::colours::lamp)
{
    if (! act.loadFactory)
        act.loadFactory = [this] (int index) { bank->load (index); };
    if (! act.loadUser)
        act.loadUser = [this] (const Preset& preset) { bank->loadUser (preset); };
    setWantsKeyboardFocus (true);
    followBank(); // a picture taken before the first tick shows the truth too
}

PresetBar::~PresetBar()
{
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PresetBar::loadPreset (int index)
{
    act.loadFactory (index);
    edited = false;
    repaint();
}

void PresetBar::loadUserPreset (const juce::String& name)
{
    // Read again now: the file may have changed since the list was shown.
    const auto file = bank->users().fileFor (name);
    const auto found = UserPresets::read (file, name);
    if (! found.readable())
        return tellUnreadable (found);
    act.loadUser (found.preset);
    edited = false;
    repaint();
}

void PresetBar::tellUnreadable (const UserPreset& p)
{
    tell ("Cannot load \"" + shown (p.name) + "\"",
          "The file " + shown (p.file.getFullPathName()) + " cannot be used: " + p.problem + ". Nothing was changed.");
}

void PresetBar::tell (const juce::String& title, const juce::String& message)
{
    if (dialog != nullptr)
        dialog->tell (title, message);
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (bank->size() == 0)
        return;
    if (e.x <= 29 || e.x > getWidth() - 30)
    {
        step (e.x <= 29 ? -1 : 1);
        return;
    }
    openList();
}

bool PresetBar::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
        step (key == juce::KeyPress::leftKey ? -1 : 1);
    else if (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey || key == juce::KeyPress::downKey)
        openList();
    else
        return false;
    return true;
}

void PresetBar::openList()
{
    const int n = bank->size();
    const int c = bank->current();
    const auto user = bank->currentUser();
    // Every file, also one no name reaches, so that none is missing here without a word.
    listed = bank->users().scan (UserPresets::Scope::everyFile);

    juce::StringArray categories;
    for (const auto& p : bank->list())
        if (! categories.contains (p.category, false))
            categories.add (p.category);

    juce::PopupMenu menu;
    // A menu opens as a window of its own, which would otherwise take JUCE's default look, not the faceplate's.
    menu.setLookAndFeel (&getLookAndFeel());
    int selected = c + 1;
    for (const auto& category : categories)
    {
        menu.addSectionHeader (category.toUpperCase());
        for (int j = 0; j < n; ++j)
            if (bank->list()[(size_t) j].category == category)
                menu.addItem (j + 1, bank->list()[(size_t) j].name, true, j == c);
    }

    menu.addSectionHeader (userCategory.toUpperCase());
    if (listed.empty())
        menu.addItem (-1, "(none yet: save the settings with \"Save As...\")", false);
    for (size_t k = 0; k < listed.size(); ++k)
    {
        const auto& p = listed[k];
        const bool ticked = p.readable() && p.name == user;
        // An unreadable file is listed, and says why when chosen; it is never loaded.
        menu.addItem (userItems + (int) k, p.readable() ? p.name : shown (p.name) + "  (unreadable)", true, ticked);
        if (ticked)
            selected = userItems + (int) k;
    }
    if (dialog != nullptr && act.save)
    {
        menu.addSeparator();
        const bool mine = user.isNotEmpty();
        menu.addItem (saveItem, mine ? "Save \"" + user + "\"" : "Save", mine);
        menu.addItem (saveAsItem, "Save As...");
        menu.addItem (renameItem, "Rename...", mine);
        menu.addItem (deleteItem, "Delete...", mine);
    }

    menuOpen = true;
    juce::Component::SafePointer<PresetBar> self (this);
    showMenu (menu,
              juce::PopupMenu::Options()
                  .withTargetComponent (this)
                  .withMinimumWidth (getWidth())
                  .withMaximumNumColumns (2)
                  .withInitiallySelectedItem (selected),
              [self] (int result)
              {
                  if (self == nullptr)
                      return;
                  self->menuOpen = false;
                  self->choose (result);
              });
}

void PresetBar::choose (int id)
{
    if (id >= 1 && id <= bank->size())
        loadPreset (id - 1);
    else if (id >= userItems && id < userItems + (int) listed.size())
    {
        // A file that no name reaches is never read by name: it would be another file.
        const auto& p = listed[(size_t) (id - userItems)];
        if (UserPresets::presetNameOf (p.file).isEmpty())
            tellUnreadable (p);
        else
            loadUserPreset (p.name);
    }
    else if (id == saveItem)
        saveCurrent();
    else if (id == saveAsItem)
        saveAs();
    else if (id == renameItem)
        renameCurrent();
    else if (id == deleteItem)
        deleteCurrent();
}

// ---- saving, renaming, deleting -------------------------------------------

juce::String PresetBar::nameProblem (const juce::String& name, const juce::String& renaming) const
{
    if (auto problem = presetNameProblem (name); problem.isNotEmpty())
        return problem;
    if (const auto clash = bank->users().caseClash (name, renaming); clash.isNotEmpty())
        return UserPresets::caseClashProblem (clash);
    return {};
}

void PresetBar::saveCurrent()
{
    const auto name = bank->currentUser();
    if (name.isEmpty())
        return saveAs();
    replaceThenSave (name);
}

void PresetBar::saveAs()
{
    if (dialog == nullptr || ! act.save)
        return;
    const auto user = bank->currentUser();
    juce::Component::SafePointer<PresetBar> self (this);
    dialog->askName ("Save preset as", user, "In " + bank->users().folder().getFullPathName() + ", where every host and the renderer find it.",
                     "SAVE", [this] (const juce::String& name) { return nameProblem (name, {}); },
                     [self] (const juce::String& name)
                     {
                         if (self != nullptr)
                             self->saveAs (name);
                     });
}

void PresetBar::saveAs (const juce::String& name)
{
    if (bank->users().exists (name))
        return replaceThenSave (name);
    juce::String error;
    if (! act.save (name, false, error))
        return tell ("Not saved", error);
    edited = false;
    repaint();
}

void PresetBar::replaceThenSave (const juce::String& name)
{
    if (dialog == nullptr || ! act.save)
        return;
    juce::Component::SafePointer<PresetBar> self (this);
    dialog->confirm ("Replace preset", "Replace the preset \"" + name + "\" with the settings as they are now?",
                     "REPLACE",
                     [self, name]
                     {
                         if (self == nullptr)
                             return;
                         juce::String error;
                         if (! self->act.save (name, true, error))
                             return self->tell ("Not saved", error);
                         self->edited = false;
                         self->repaint();
                     });
}

void PresetBar::renamed (const juce::String& from, const juce::String& to)
{
    if (act.renamed)
        act.renamed (from, to);
    else
        bank->userPresetRenamed (from, to);
    repaint();
}

void PresetBar::renameCurrent()
{
    const auto from = bank->currentUser();
    if (dialog == nullptr || from.isEmpty())
        return;
    juce::Component::SafePointer<PresetBar> self (this);
    auto rename = [self, from] (const juce::String& to, bool replace)
    {
        if (self == nullptr)
            return;
        juce::String error;
        if (! self->bank->users().rename (from, to, error, replace))
            return self->tell ("Not renamed", error);
        self->renamed (from, to);
    };
    dialog->askName ("Rename preset", from, {}, "RENAME", [this, from] (const juce::String& name) { return nameProblem (name, from); },
                     [self, from, rename] (const juce::String& to)
                     {
                         if (self == nullptr || to == from)
                             return;
                         if (to.equalsIgnoreCase (from) || ! self->bank->users().exists (to))
                             return rename (to, false);
                         self->dialog->confirm ("Replace preset",
                                                "A preset named \"" + to + "\" exists. Replace it with \"" + from + "\"?",
                                                "REPLACE", [rename, to] { rename (to, true); });
                     });
}

void PresetBar::deleteCurrent()
{
    const auto name = bank->currentUser();
    if (dialog == nullptr || name.isEmpty())
        return;
    juce::Component::SafePointer<PresetBar> self (this);
    dialog->confirm ("Delete preset", "Delete the preset \"" + name + "\"? Its file goes; the settings stay as they are.",
                     "DELETE",
                     [self, name]
                     {
                         if (self == nullptr)
                             return;
                         juce::String error;
                         if (! self->bank->users().remove (name, error))
                             return self->tell ("Not deleted", error);
                         self->renamed (name, {});
                     });
}

void PresetBar::step (int direction)
{
    // The factory presets, then the user's that can be read, in one ring.
    const int n = bank->size();
    std::vector<juce::String> users;
    for (const auto& p : bank->users().scan())
        if (p.readable())
            users.push_back (p.name);
    const int total = n + (int) users.size();
    if (total == 0)
        return;

    int at = bank->current();
    if (const auto user = bank->currentUser(); user.isNotEmpty())
    {
        const auto it = std::find (users.begin(), users.end(), user);
        at = it == users.end() ? -1 : n + (int) (it - users.begin());
    }
    const int next = at < 0 ? (direction < 0 ? total - 1 : 0) : (at + (direction < 0 ? total - 1 : 1)) % total;
    if (next < n)
        loadPreset (next);
    else
        loadUserPreset (users[(size_t) (next - n)]);
}

void PresetBar::timerCallback()
{
    if (menuOpen && ! isShowing())
    {
        juce::PopupMenu::dismissAllActiveMenus();
        menuOpen = false;
    }

    if (followBank())
        repaint();
}

bool PresetBar::followBank()
{
    const bool e = bank->isEdited();
    const int c = bank->current();
    const auto user = bank->currentUser();
    if (e == edited && c == shownIndex && user == shownUser)
        return false;
    edited = e;
    shownIndex = c;
    shownUser = user;
    return true;
}

juce::String PresetBar::categoryLine() const
{
    const int c = bank->current(); // -1 also for an index this list does not have
    const auto category = c >= 0 ? bank->list()[(size_t) c].category
                                 : (bank->currentUser().isNotEmpty() ? userCategory : juce::String());
    if (category.isEmpty())
        return {};
    return category.toUpperCase() + (edited ? "  -  EDITED" : "");
}

juce::String PresetBar::mainLine() const
{
    const int c = bank->current();
    if (c >= 0)
        return bank->list()[(size_t) c].name.toUpperCase();
    const auto user = bank->currentUser();
    return user.isNotEmpty() ? user.toUpperCase() : juce::String ("PRESETS");
}

void PresetBar::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0xff0b0a09));
    g.fillRoundedRectangle ({ 2.5f, 2.5f, w - 5.0f, h - 5.0f }, 6.0f);
    art::nine (g, art::picture (TamselArt::recess2_png, TamselArt::recess2_pngSize), { 0.5f, 0.5f, w - 1.0f, h - 1.0f },
               28);

    if (hover || hasKeyboardFocus (false))
    {
        g.setColour (colour.withAlpha ((juce::uint8) (hasKeyboardFocus (false) ? 0xcc : 0x80)));
        g.drawRoundedRectangle ({ 3.0f, 3.0f, w - 6.0f, h - 6.0f }, 6.0f, 1.0f);
    }

    const float a = juce::jmax (w - 9.0f, 0.0f);
    const float lw = juce::jmin (a, 26.0f), rw = juce::jmin (a - lw, 26.0f);
    const float cy = (h - 1.0f) / 2.0f + 0.5f;
    g.setColour (juce::Colour (0xffa69a87));
    juce::Path arrows;
    const float lx = lw / 2.0f + 4.5f;
    arrows.addTriangle (lx + 2.7f, cy - 4.5f, lx + 2.7f, cy + 4.5f, lx - 3.6f, cy);
    const float rx = 4.5f + a - rw / 2.0f;
    arrows.addTriangle (rx - 2.7f, cy - 4.5f, rx - 2.7f, cy + 4.5f, rx + 3.6f, cy);
    g.fillPath (arrows);

    juce::Rectangle<float> text (4.5f + lw, 0.5f, a - lw - rw, h - 1.0f);
    const int c = bank->current();
    const auto category = categoryLine();
    if (category.isNotEmpty())
    {
        const float k = 0.42f * text.getHeight();
        g.setFont (ui::uiFont (9.0f, true).withExtraKerningFactor (0.12f));
        g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
        g.drawText (category, juce::Rectangle<float> (text.getX(), 3.5f, text.getWidth(), k - 3.0f),
                    juce::Justification::centred, true);
        text.removeFromTop (k);
    }

    g.setFont (ui::uiFont (13.0f, true).withExtraKerningFactor (0.08f));
    g.setColour (juce::Colour (c >= 0 || bank->currentUser().isNotEmpty() ? 0xffeee2c9 : 0xffa69a87));
    g.drawFittedText (mainLine(), text.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

} // namespace presets
