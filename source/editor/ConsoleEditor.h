#pragma once

#include "ColourMeter.h"
#include "ConsoleLook.h"
#include "ConsoleProcessor.h"
#include "CurveView.h"
#include "DeskMenu.h"
#include "KeptPicture.h"
#include "Knob.h"
#include "Meters.h"
#include "PresetBar.h"
#include "ZoomBadge.h"

// The faceplate: 1472 x 790 units with every control of the strip, restyled
// for the desk in use and kept live by a 33 ms timer. The window shows it as
// one picture at a zoom from 50 % to 200 %.
class ConsoleEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit ConsoleEditor (ConsoleProcessor& processor);
    ~ConsoleEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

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

    // How many times the plate, panels and engravings were drawn afresh (for tests).
    int faceplateRenderCount() const noexcept { return faceplate.drawCount(); }

    // "CH 07   NEW CHANNEL" for a seed; "MATCH +1.5 dB" for a correction.
    static juce::String channelCaption (int32_t seed);
    static juce::String matchCaption (float matchDb);
    // "1 COPY IN THIS SONG", "2 COPIES IN THIS SONG".
    static juce::String copiesText (int instances);
    // The gate's attenuation to show in whole dB (0: open), given what is shown now.
    static int steadyGateDb (float gateDb, int shown);
    // "GATE OPEN", "GATE CLOSED -12 dB".
    static juce::String gateStatusText (int shownDb);

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void layOut();
    void describeControls();
    void showZoomMenu();
    static juce::Rectangle<int> badgeBounds();
    void paintPlate (juce::Graphics& g);
    void paintPanel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, const juce::String& subtitle);
    void paintHeader (juce::Graphics& g);
    void paintRackEars (juce::Graphics& g);
    void paintDeskStrip (juce::Graphics& g);
    void paintEqHeaders (juce::Graphics& g);
    void paintStatus (juce::Graphics& g);
    void paintFaceplate (juce::Graphics& g);
    void paintGateStatus (juce::Graphics& g);
    juce::Rectangle<float> gateStatusArea() const;
    void newChannel();
    void setAllCopies();

    ConsoleProcessor& proc;
    ConsoleLook look;
    juce::TooltipWindow tooltips { this, 600 };
    int themedDesk = -1;
    int shownCopies = 0; // the copy count painted last
    int shownGateDb = 0; // the gate's attenuation as shown, whole dB; 0 while open
    bool opening = true;    // sizes set while opening are not the user's choice
    float shownZoom = 1.0f; // the plate's scale: as chosen, or as the window's size gives it

    // Plate, panels and engravings change only with the desk, the copy count,
    // the size and the pixel density, so they are drawn once into a picture.
    ui::KeptPicture faceplate;
    int faceplateDesk = -1, faceplateCopies = -1; // what the picture shows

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
    ZoomBadge zoomBadge;

    // Children, in construction order; attachments follow what they bind.
    juce::ToggleButton compareButton { "COMPARE" };
    juce::ToggleButton gainMatchButton { "GAIN MATCH" };
    ButtonAttachment compareAttachment { proc.apvts, "compare", compareButton };
    ButtonAttachment gainMatchAttachment { proc.apvts, "gain_match", gainMatchButton };
    std::unique_ptr<presets::PresetBar> presetBar;
    DeskMenu deskMenu { proc };
    juce::TextButton setAllButton { "SET ALL COPIES TO THIS DESK" };
    juce::TextButton newChannelButton { "NEW CHANNEL" };
    CurveView curve { proc };
    ColourMeter colourMeter;
    ui::GrMeter grMeter;

    ui::Knob driveKnob { proc.apvts, "drive", "Drive", ui::colours::fet, true };
    ui::Knob hpfKnob { proc.apvts, "hpf", "High-Pass", ui::colours::text, false };
    ui::Knob lpfKnob { proc.apvts, "lpf", "Low-Pass", ui::colours::text, false };
    juce::ToggleButton hissButton { "HISS" };
    ButtonAttachment hissAttachment { proc.apvts, "noise", hissButton };
    juce::ToggleButton polarityButton { juce::String::fromUTF8 ("\xc3\x98") }; // the console's own sign for polarity
    ButtonAttachment polarityAttachment { proc.apvts, "polarity", polarityButton };

    ui::Knob lfGainKnob { proc.apvts, "lf_gain", "Gain", ui::colours::text, true };
    ui::Knob lfFreqKnob { proc.apvts, "lf_freq", "Freq", ui::colours::text, false };
    ui::Knob lmfGainKnob { proc.apvts, "lmf_gain", "Gain", ui::colours::text, true };
    ui::Knob lmfFreqKnob { proc.apvts, "lmf_freq", "Freq", ui::colours::text, false };
    ui::Knob lmfWidthKnob { proc.apvts, "lmf_q", "Width", ui::colours::text, false };
    ui::Knob hmfGainKnob { proc.apvts, "hmf_gain", "Gain", ui::colours::text, true };
    ui::Knob hmfFreqKnob { proc.apvts, "hmf_freq", "Freq", ui::colours::text, false };
    ui::Knob hmfWidthKnob { proc.apvts, "hmf_q", "Width", ui::colours::text, false };
    ui::Knob hfGainKnob { proc.apvts, "hf_gain", "Gain", ui::colours::text, true };
    ui::Knob hfFreqKnob { proc.apvts, "hf_freq", "Freq", ui::colours::text, false };
    juce::ToggleButton lfBellButton { "BELL" };
    juce::ToggleButton hfBellButton { "BELL" };
    juce::ToggleButton eqInButton { "EQ IN" };
    juce::ToggleButton dynFirstButton { "DYN > EQ" };
    ButtonAttachment lfBellAttachment { proc.apvts, "lf_bell", lfBellButton };
    ButtonAttachment hfBellAttachment { proc.apvts, "hf_bell", hfBellButton };
    ButtonAttachment eqInAttachment { proc.apvts, "eq_on", eqInButton };
    ButtonAttachment dynFirstAttachment { proc.apvts, "dyn_first", dynFirstButton };

    ui::Knob compThreshKnob { proc.apvts, "comp_thresh", "Threshold", ui::colours::text, false };
    ui::Knob compRatioKnob { proc.apvts, "comp_ratio", "Ratio", ui::colours::text, false };
    ui::Knob compReleaseKnob { proc.apvts, "comp_release", "Release", ui::colours::text, false };
    ui::Knob compMakeupKnob { proc.apvts, "comp_makeup", "Makeup", ui::colours::text, false };
    ui::Knob gateThreshKnob { proc.apvts, "gate_thresh", "Threshold", ui::colours::text, false };
    ui::Knob gateRangeKnob { proc.apvts, "gate_range", "Range", ui::colours::text, false };
    juce::ToggleButton compInButton { "COMP IN" };
    juce::ToggleButton fastButton { "FAST" };
    juce::ToggleButton gateInButton { "GATE IN" };
    ButtonAttachment compInAttachment { proc.apvts, "comp_on", compInButton };
    ButtonAttachment fastAttachment { proc.apvts, "comp_fast", fastButton };
    ButtonAttachment gateInAttachment { proc.apvts, "gate_on", gateInButton };

    ui::Knob driftKnob { proc.apvts, "drift", "Drift", ui::colours::text, false };
    ui::Knob crosstalkKnob { proc.apvts, "crosstalk", "Crosstalk", ui::colours::text, false };
    ui::Knob mixKnob { proc.apvts, "mix", "Mix", ui::colours::text, false };
    ui::Knob outputKnob { proc.apvts, "output", "Output", ui::colours::text, true };

    ui::LevelMeter inMeter { "IN" };
    ui::LevelMeter outMeter { "OUT" };

    // Written by resized(), read by paint() and the timer.
    juce::Rectangle<int> deskStrip, curvePanel, metersPanel, preampPanel, eqPanel, dynamicsPanel, channelPanel,
        masterPanel;
    juce::Rectangle<int> eqBands[4];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleEditor)
};
