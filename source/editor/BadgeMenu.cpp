// The list the maker's badge opens: what is kept with the song but is no
// parameter, the window's size and the voicing.
#include "ConsoleEditor.h"

void ConsoleEditor::openBadgeMenu()
{
    juce::PopupMenu menu;
    // A menu opens as a window of its own, which would otherwise take JUCE's default look, not the faceplate's.
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("WINDOW SIZE");
    const float now = zoom();
    int current = 0;
    for (int i = 0; i < (int) std::size (zoomChoices); ++i)
    {
        const bool ticked = std::abs (zoomChoices[i] - now) < 0.005f;
        menu.addItem (i + 1, ZoomBadge::zoomText (zoomChoices[i]), true, ticked);
        current = ticked ? i + 1 : current;
    }
    menu.addSectionHeader ("SOUND");
    // A song never changes its sound by itself: only this entry moves it on.
    const bool older = proc.voicing() < cs::latestVoicing;
    menu.addItem (currentVoicingItem, older ? "Use the current voicing" : "Voicing: current", older, false);

    showBadgeMenu (menu, juce::PopupMenu::Options()
                             .withTargetComponent (&header.zoomBadge)
                             .withStandardItemHeight (26)
                             .withInitiallySelectedItem (current),
                   [safe = juce::Component::SafePointer<ConsoleEditor> (this)] (int result)
                   {
                       if (safe != nullptr)
                           safe->badgeMenuClosed (result);
                   });
}

void ConsoleEditor::badgeMenuClosed (int result)
{
    if (result >= 1 && result <= (int) std::size (zoomChoices))
        setZoom (zoomChoices[result - 1]);
    else if (result == currentVoicingItem)
    {
        proc.useLatestVoicing();
        header.tick(); // the undo button names the step at once
    }
}
