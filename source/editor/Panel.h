#pragma once

#include "ConsoleProcessor.h"
#include "DeskTable.h"
#include "DeskTheme.h"
#include "Knob.h"
#include "Palette.h"
#include "RackSkin.h"

#include <vector>

// How the plate is dressed for the desk in use: what panels restyle and paint with.
struct PlateStyle
{
    const DeskTheme& theme;
    const cs::DeskDef& desk;
    const ui::RackSkin& skin;
};

// One section of the faceplate. It owns its controls and their attachments,
// lays them out in the rectangles the editor gives it, restyles them for a
// desk, paints its frame and engravings, and follows the processor on the
// editor's tick. Panels are not components: the plate under every control
// is one cached picture, and each panel paints its share of it.
class Panel
{
public:
    virtual ~Panel() = default;

    // The controls a user reaches, in reading order: the editor numbers the focus order by them.
    virtual std::vector<juce::Component*> controls() = 0;
    // The displays, which take no focus.
    virtual std::vector<juce::Component*> displays() { return {}; }

    virtual void restyle (const PlateStyle&) {}
    // Into the faceplate picture, which is redrawn only with the desk, the copy count and the size.
    virtual void paint (juce::Graphics&, const PlateStyle&) {}
    // Over that picture, on every paint of the plate: what changes while playing.
    virtual void paintLive (juce::Graphics&, const PlateStyle&) {}
    // Every tick of the editor's timer.
    virtual void tick() {}

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
};

namespace panels
{
// An engraved caption: a one-pixel relief below (dark under light ink, light under dark ink), then the text.
void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink, juce::Colour reliefOf);
void engravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification just,
                   juce::Colour ink);
// The same, for text with line breaks.
void engravedLines (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour ink,
                    juce::Colour reliefOf);

// A panel's recessed frame with its engraved title and the accent's underline.
void paintFrame (juce::Graphics& g, const PlateStyle& style, juce::Rectangle<int> bounds, const juce::String& title);

// A knob's value text rewritten for the desk in use, in the desk's ink.
void restyleValueText (ui::Knob& knob, const DeskTheme& theme);
// A switch named as hosts name its parameter.
void titleAfterParameter (juce::Button& button, juce::AudioProcessorValueTreeState& state, const char* id);
// A switch on the desk shown: where it does nothing there it is out of use,
// and its name and tooltip say so; elsewhere it is named after its parameter
// and explained by `help`.
void showSwitchOnDesk (juce::Button& button, juce::AudioProcessorValueTreeState& state, const char* id, bool onDesk,
                       const juce::String& help);
// The lamp colour of every switch of a panel.
void setLampColour (std::initializer_list<juce::Button*> buttons, juce::Colour colour);
// The dial colour of every knob of a panel.
void setDialColour (std::initializer_list<ui::Knob*> knobs, juce::Colour colour);
} // namespace panels
