#include "DeskPanel.h"

#include "Fonts.h"
#include "Palette.h"

DeskPanel::DeskPanel (ConsoleProcessor& processor, juce::Component& plateToRepaint)
    : proc (processor), plate (plateToRepaint)
{
    for (auto* b : { &setAllButton, &newChannelButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d20));
        b->setColour (juce::TextButton::textColourOffId, ui::colours::text);
        b->setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    }
    setAllButton.onClick = [this] { proc.network->broadcast (proc.currentDesk.load()); };
    newChannelButton.onClick = [this] { newChannel(); };

    deskMenu.setTooltip ("Which desk this channel runs through. Each has its own preamp, EQ, dynamics and faceplate. "
                         "Click to choose.");
    setAllButton.setTooltip ("Switch every copy of TAMSEL Vuvezed in this song to the desk shown here");
    newChannelButton.setTooltip ("Pick a different channel strip: a new set of tiny component differences (Drift)");
    setAllButton.setTitle ("Set all copies to this desk");
    newChannelButton.setTitle ("New channel");
    deskMenu.setTitle ("Desk");
}

void DeskPanel::layOut (juce::Rectangle<int> stripArea, juce::Rectangle<int> curveArea)
{
    strip = stripArea;
    curveBounds = curveArea;

    // The menu at the left, the two action buttons at the right.
    deskMenu.setBounds (strip.withSize (640, 44));
    auto buttons = strip.withY (strip.getY() + 6).withHeight (32);
    setAllButton.setBounds (buttons.removeFromRight (240));
    buttons.removeFromRight (10);
    newChannelButton.setBounds (buttons.removeFromRight (190));

    curve.setBounds (curveBounds);
}

void DeskPanel::restyle (const PlateStyle&)
{
    curve.restyle(); // its colours are the desk's even when no parameter moved
}

void DeskPanel::paint (juce::Graphics& g, const PlateStyle& style)
{
    const auto& t = style.theme;
    const auto area = strip.toFloat();
    const auto ink = t.ink.withAlpha ((juce::uint8) 0xe6);

    g.setFont (ui::uiFont (12.5f, false));
    panels::engravedText (g, style.desk.blurb,
                          { area.getX(), area.getY() + 46.0f, area.getWidth() - 520.0f, area.getHeight() - 46.0f },
                          juce::Justification::centredLeft, ink, t.ink);

    // The Standalone is no song, and its one copy says nothing.
    if (proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;
    g.setFont (ui::engraved (9.5f, true, 0.18f));
    panels::engravedText (g, copiesText (proc.network->instances.load()),
                          { area.getRight() - 515.0f, area.getY() + 46.0f, 150.0f, 26.0f },
                          juce::Justification::centredRight, ink, t.ink);
}

void DeskPanel::tick()
{
    curve.refresh();
    newChannelButton.setButtonText (channelCaption (proc.seed()));

    // The copy count changes when another instance comes or goes.
    if (const int copies = proc.network->instances.load(); copies != shownCopies)
    {
        shownCopies = copies;
        plate.repaint (strip);
    }
}

void DeskPanel::newChannel()
{
    proc.newChannel(); // saved with the song from now on
    curve.repaint();
}

juce::String DeskPanel::channelCaption (int32_t seed)
{
    const int n = (int) ((uint32_t) seed % 48u) + 1;
    return "CH " + juce::String (n).paddedLeft ('0', 2) + "   NEW CHANNEL";
}

juce::String DeskPanel::copiesText (int n)
{
    return juce::String (n) + (n == 1 ? " COPY" : " COPIES") + " IN THIS SONG";
}
