#pragma once

#include "ChannelPanel.h"
#include "ConsoleLook.h"
#include "ConsoleProcessor.h"
#include "DeskPanel.h"
#include "DynamicsPanel.h"
#include "EqPanel.h"
#include "HeaderPanel.h"
#include "KeptChild.h"
#include "KeptPicture.h"
#include "MasterPanel.h"
#include "MetersPanel.h"
#include "PreampPanel.h"
#include "PresetDialog.h"

// The faceplate: 1472 x 790 units with every control of the strip, in eight
// panels that each own their controls, restyled for the desk in use and kept
// live by a 33 ms timer. The window shows it as one picture at a zoom from
// 80 % to 200 %.
class ConsoleEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit ConsoleEditor (ConsoleProcessor& processor);
    ~ConsoleEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z (or Ctrl+Y) redoes what was changed here;
    // Ctrl+S saves the user preset in use (or asks for a name), Ctrl+Shift+S saves as.
    bool keyPressed (const juce::KeyPress& key) override;
    // The shortcuts work from the moment the window shows: the editor takes
    // the keyboard focus then, unless a control of its own has it.
    void visibilityChanged() override { takeFocusIfShown(); }
    void parentHierarchyChanged() override { takeFocusIfShown(); }

    // Restyles the faceplate for the processor's current desk.
    void applyTheme();

    static constexpr int editorWidth = 1472;
    static constexpr int editorHeight = 790;

    // The zooms the badge offers, and the range a window can be dragged to.
    // Below 80 % the smallest lettering (10 units) would have capitals under
    // 5 px; at 80 % the faceplate still fits a 1280 x 720 screen.
    static constexpr float zoomChoices[] = { 0.8f, 0.85f, 1.0f, 1.25f, 1.5f, 2.0f };
    static constexpr float minZoom = 0.8f, maxZoom = ConsoleProcessor::maxEditorZoom;

    // The window's size over the faceplate's.
    float zoom() const noexcept { return shownZoom; }
    // `units` of the faceplate at `zoom`, in whole pixels (halves round up).
    static int scaled (int units, float zoom) noexcept { return (int) std::lround ((float) units * zoom); }
    // Resizes the window to show the faceplate at `zoom` (clamped), and keeps it with the song.
    void setZoom (float zoom);
    // The largest offered zoom, up to `largest`, at which the faceplate and a
    // window frame fit into a display's user area (the smallest offered when none does).
    static float fittingZoom (juce::Rectangle<int> userArea, float largest = 1.0f);

    // This window's faceplate colours and pictures.
    const ui::RackSkin& skin() const noexcept { return look.skin; }

    // The badge's list: the window sizes, and the voicing this song plays,
    // with the way to the current one when the song was made with an older.
    void openBadgeMenu();
    static constexpr int currentVoicingItem = 100;
    // What the list does with its result: item r from 1 to 6 is zoomChoices[r - 1],
    // currentVoicingItem takes the current voicing; 0 (dismissed) changes nothing.
    void badgeMenuClosed (int result);
    // Shows the badge's list and later hands its result on; a pop-up by default.
    DeskMenu::MenuShower showBadgeMenu = [] (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                             std::function<void (int)> done) { menu.showMenuAsync (options, std::move (done)); };

    // How many times the plate, panels and engravings were drawn afresh (for tests).
    int faceplateRenderCount() const noexcept { return faceplate.drawCount(); }

private:
    void layOut();
    void takeFocusIfShown();
    void describeControls();
    PlateStyle plateStyle() const;
    void paintPlate (juce::Graphics& g);
    void paintFaceplate (juce::Graphics& g);
    void paintRackEars (juce::Graphics& g);
    std::array<Panel*, 8> allPanels() noexcept
    {
        return { &header, &desk, &meters, &preamp, &eq, &dynamics, &channel, &master };
    }

    ConsoleProcessor& proc;
    ConsoleLook look;
    juce::TooltipWindow tooltips { this, 600 };
    int themedDesk = -1;
    bool opening = true;    // sizes set while opening are not the user's choice
    float shownZoom = 1.0f; // the plate's scale: as chosen, or as the window's size gives it

    // Plate, panels and engravings change only with the desk, the copy count,
    // the size and the pixel density, so they are drawn once into a picture.
    ui::KeptPicture faceplate;
    int faceplateDesk = -1, faceplateCopies = -1; // what the picture shows
    // The plate with every control on it, at the window's pixel size: a
    // frame draws only what changed, then copies.
    ui::KeptChild* keptPlate = nullptr;

public:
    // Every control sits on this 1472 x 790 plate; the editor scales it.
    struct Plate : juce::Component
    {
        std::function<void (juce::Graphics&)> draw;
        void paint (juce::Graphics& g) override { draw (g); }
        // Tab goes control to control; a knob's value box is no stop of its own.
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    };
    Plate plate;

    // The sections of the faceplate, each with its controls.
    HeaderPanel header { proc };
    DeskPanel desk { proc, plate };
    MetersPanel meters { proc, plate };
    PreampPanel preamp { proc };
    EqPanel eq { proc };
    DynamicsPanel dynamics { proc };
    ChannelPanel channel { proc };
    MasterPanel master { proc };

    // Names asked for and deletions confirmed, over the faceplate.
    PresetDialog dialog;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleEditor)
};
