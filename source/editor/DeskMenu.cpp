#include "DeskMenu.h"

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "DeskTheme.h"
#include "ParameterTable.h"
#include "SurfacePainters.h"
#include "TandemLook.h"

DeskMenu::DeskMenu (ConsoleProcessor& processor)
    : proc (processor),
      attachment (*processor.apvts.getParameter (cs::parameterId ("desk")),
                  [this] (float value)
                  {
                      desk = juce::roundToInt (value);
                      repaint();
                  },
                  nullptr)
{
    attachment.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

juce::String DeskMenu::itemText (int i)
{
    const auto& d = cs::desk (i);
    return juce::String (i + 1) + "  " + juce::String (d.name).toUpperCase() + "   " + juce::String (d.subtitle).toUpperCase();
}

void DeskMenu::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DeskMenu::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DeskMenu::mouseDown (const juce::MouseEvent&)
{
    openMenu();
}

bool DeskMenu::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey && key != juce::KeyPress::downKey)
        return false;
    openMenu();
    return true;
}

void DeskMenu::openMenu()
{
    juce::PopupMenu menu;
    // A menu opens as a window of its own, which would otherwise take JUCE's default look, not the faceplate's.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("CHOOSE THE DESK");
    for (int i = 0; i < cs::kNumDesks; ++i)
        menu.addItem (i + 1, itemText (i), true, i == desk);

    open = true;
    repaint();

    juce::Component::SafePointer<DeskMenu> self (this);
    showMenu (menu, juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (getWidth())
                            .withStandardItemHeight (30)
                            .withInitiallySelectedItem (desk + 1),
                        [self] (int result)
                        {
                            if (self != nullptr)
                                self->menuClosed (result);
                        });
}

void DeskMenu::menuClosed (int result)
{
    open = false;
    // A full gesture even when the ticked desk is chosen again, so the host
    // records the choice (the attachment's own helper skips unchanged values).
    if (result > 0)
        if (auto* param = proc.apvts.getParameter (cs::parameterId ("desk")))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 ((float) (result - 1)));
            param->endChangeGesture();
        }
    repaint();
}

void DeskMenu::paint (juce::Graphics& g)
{
    const auto window = getLocalBounds().toFloat().reduced (3.0f);
    const float wp = window.getWidth(), hp = window.getHeight();
    ui::paintLedWindow (g, ui::skinOf (*this), window);

    const float a = juce::jmax (wp - 28.0f, 0.0f);
    const float arrowWidth = juce::jmin (a, 22.0f);
    const float r = a - arrowWidth;
    const auto& d = cs::desk (desk);

    const float numberWidth = juce::jmin (r, 44.0f);
    ui::paintLedText (g, juce::String (desk + 1) + "/6", { 17.0f, 3.0f, numberWidth, hp },
                      juce::Justification::centredLeft, 13.0f, kLedGreen.withAlpha ((juce::uint8) 0x8c));
    const float nameX = 17.0f + numberWidth;
    const float nameWidth = juce::jmin (r - numberWidth, 170.0f);
    ui::paintLedText (g, juce::String (d.name).toUpperCase(), { nameX, 3.0f, nameWidth, hp },
                      juce::Justification::centredLeft, 0.56f * hp, kLedGreen);
    ui::paintLedText (g, juce::String (d.subtitle).toUpperCase(),
                      { nameX + nameWidth, 3.0f, juce::jmax (0.0f, r - numberWidth - nameWidth), hp },
                      juce::Justification::centredLeft, 12.5f, kLedGreen.withAlpha ((juce::uint8) 0x99));

    const float cx = 17.0f + a - arrowWidth / 2.0f, cy = hp / 2.0f + 3.0f;
    juce::Path arrow;
    if (open)
        arrow.addTriangle (cx - 6.0f, cy + 3.0f, cx + 6.0f, cy + 3.0f, cx, cy - 4.0f);
    else
        arrow.addTriangle (cx - 6.0f, cy - 3.0f, cx + 6.0f, cy - 3.0f, cx, cy + 4.0f);
    g.setColour (kLedGreen.withAlpha (hover ? 1.0f : 0.75f));
    g.fillPath (arrow);

    if (hover)
    {
        g.setColour (kLedGreen.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (window, 6.0f);
    }
    ui::paintLedGlass (g, window);

    if (hasKeyboardFocus (false))
    {
        g.setColour (kLedGreen.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (window.expanded (1.5f), 7.0f, 1.5f);
    }
}
