#include "PresetBar.h"

#include "Art.h"
#include "Fonts.h"
#include "Palette.h"
#include "TamselArt.h"

namespace presets
{

PresetBar::PresetBar (Bank& b, std::function<void (int)> load)
    : bank (&b), loadIndex (std::move (load)), colour (ui::colours::lamp)
{
    if (! loadIndex)
        loadIndex = [this] (int index) { bank->load (index); };
    setWantsKeyboardFocus (true);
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
    loadIndex (index);
    edited = false;
    repaint();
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
    if (n == 0)
        return;
    const int c = bank->current();

    juce::StringArray categories;
    for (const auto& p : bank->list())
        if (! categories.contains (p.category, false))
            categories.add (p.category);

    juce::PopupMenu menu;
    for (const auto& category : categories)
    {
        menu.addSectionHeader (category.toUpperCase());
        for (int j = 0; j < n; ++j)
            if (bank->list()[(size_t) j].category == category)
                menu.addItem (j + 1, bank->list()[(size_t) j].name, true, j == c);
    }

    menuOpen = true;
    juce::Component::SafePointer<PresetBar> self (this);
    showMenu (menu,
              juce::PopupMenu::Options()
                  .withTargetComponent (this)
                  .withMinimumWidth (getWidth())
                  .withMaximumNumColumns (2)
                  .withInitiallySelectedItem (c + 1),
              [self] (int result)
              {
                  if (self == nullptr)
                      return;
                  self->menuOpen = false;
                  if (result > 0)
                      self->loadPreset (result - 1);
              });
}

void PresetBar::step (int direction)
{
    const int n = bank->size();
    if (n == 0)
        return;
    const int c = bank->current();
    if (direction < 0)
        loadPreset (c < 0 ? n - 1 : (c - 1 + n) % n);
    else
        loadPreset (c < 0 ? 0 : (c + 1) % n);
}

void PresetBar::timerCallback()
{
    if (menuOpen && ! isShowing())
    {
        juce::PopupMenu::dismissAllActiveMenus();
        menuOpen = false;
    }

    const bool e = bank->isEdited();
    const int c = bank->current();
    if (e != edited || c != shownIndex)
    {
        edited = e;
        shownIndex = c;
        repaint();
    }
}

juce::String PresetBar::categoryLine() const
{
    const int c = bank->current(); // -1 also for an index this list does not have
    if (c < 0 || bank->list()[(size_t) c].category.isEmpty())
        return {};
    return bank->list()[(size_t) c].category.toUpperCase() + (edited ? "  -  EDITED" : "");
}

juce::String PresetBar::mainLine() const
{
    const int c = bank->current();
    return c < 0 ? juce::String ("PRESETS") : bank->list()[(size_t) c].name.toUpperCase();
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
    g.setColour (juce::Colour (c >= 0 ? 0xffeee2c9 : 0xffa69a87));
    g.drawFittedText (mainLine(), text.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

} // namespace presets
