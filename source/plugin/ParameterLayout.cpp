#include "ConsoleProcessor.h"

#include "DeskTable.h"
#include "ParameterIds.h"
#include "ValueReading.h"
#include "ValueText.h"

namespace
{

enum class Kind
{
    choice,
    real,
    toggle
};

// Which text a float parameter shows for its value.
enum class Text
{
    none,
    db,           // "+3.0 dB"
    oneDecimalDb, // "-12.0 dB", no plus sign
    numberDb,     // "-45.5 dB"
    percent,      // "33.3%"
    highPass,
    lowPass,
    bandGain,
    bandFreq,
    bandWidth,
    ratio,
    release
};

struct ParamSpec
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, defaultValue;
    const char* label;
    Text text;
    int band;
};

// The host's parameter order. Stored songs and presets address parameters by
// ID, so IDs stay fixed; the order is what hosts show.
const ParamSpec paramTable[] = {
    { pid::desk, "Desk", Kind::choice, 0, 5, 1, 0, "", Text::none, 0 },
    { pid::drive, "Drive", Kind::real, -12, 24, 0.1f, 0, "dB", Text::db, 0 },
    { pid::noise, "Vuvezed Hiss", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::hpf, "High-Pass", Kind::real, 0, 1, valuetext::positionStep, 0, "", Text::highPass, 0 },
    { pid::lpf, "Low-Pass", Kind::real, 0, 1, valuetext::positionStep, 1, "", Text::lowPass, 0 },
    { pid::lfGain, "LF Gain", Kind::real, -18, 18, 0.1f, 0, "dB", Text::bandGain, 0 },
    { pid::lfFreq, "LF Freq", Kind::real, 0, 1, valuetext::positionStep, 0.3f, "", Text::bandFreq, 0 },
    { pid::lmfGain, "LMF Gain", Kind::real, -18, 18, 0.1f, 0, "dB", Text::bandGain, 1 },
    { pid::lmfFreq, "LMF Freq", Kind::real, 0, 1, valuetext::positionStep, 0.4f, "", Text::bandFreq, 1 },
    { pid::hmfGain, "HMF Gain", Kind::real, -18, 18, 0.1f, 0, "dB", Text::bandGain, 2 },
    { pid::hmfFreq, "HMF Freq", Kind::real, 0, 1, valuetext::positionStep, 0.5f, "", Text::bandFreq, 2 },
    { pid::hfGain, "HF Gain", Kind::real, -18, 18, 0.1f, 0, "dB", Text::bandGain, 3 },
    { pid::hfFreq, "HF Freq", Kind::real, 0, 1, valuetext::positionStep, 0.6f, "", Text::bandFreq, 3 },
    { pid::lmfQ, "LMF Width", Kind::real, 0, 1, valuetext::positionStep, 0.5f, "", Text::bandWidth, 1 },
    { pid::hmfQ, "HMF Width", Kind::real, 0, 1, valuetext::positionStep, 0.5f, "", Text::bandWidth, 2 },
    { pid::lfBell, "LF Bell", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::hfBell, "HF Bell", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::eqOn, "EQ In", Kind::toggle, 0, 1, 1, 1, "", Text::none, 0 },
    { pid::dynFirst, "Dynamics Before EQ", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::compOn, "Compressor In", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::compThresh, "Comp Threshold", Kind::real, -40, 0, 0.1f, -12, "dB", Text::oneDecimalDb, 0 },
    { pid::compRatio, "Comp Ratio", Kind::real, 0, 1, valuetext::positionStep, 0.35f, "", Text::ratio, 0 },
    { pid::compRelease, "Comp Release", Kind::real, 0, 1, valuetext::positionStep, 0.4f, "", Text::release, 0 },
    { pid::compFast, "Comp Fast Attack", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::compMakeup, "Comp Makeup", Kind::real, 0, 20, 0.1f, 0, "dB", Text::db, 0 },
    { pid::gateOn, "Gate In", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::gateThresh, "Gate Threshold", Kind::real, -80, -10, 0.1f, -50, "dB", Text::numberDb, 0 },
    { pid::gateRange, "Gate Range", Kind::real, 0, 60, 0.1f, 20, "dB", Text::numberDb, 0 },
    { pid::drift, "Drift", Kind::real, 0, 100, 0.1f, 50, "%", Text::percent, 0 },
    { pid::crosstalk, "Crosstalk", Kind::real, 0, 100, 0.1f, 30, "%", Text::percent, 0 },
    { pid::mix, "Mix", Kind::real, 0, 100, 0.1f, 100, "%", Text::percent, 0 },
    { pid::output, "Output", Kind::real, -24, 24, 0.1f, 0, "dB", Text::oneDecimalDb, 0 },
    { pid::gainMatch, "Gain Match", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    { pid::compare, "Compare (Dry)", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
    // Added after the rest so that stored songs and automation keep their places.
    { pid::polarity, "Polarity Invert", Kind::toggle, 0, 1, 1, 0, "", Text::none, 0 },
};

using TextFunction = std::function<juce::String (float, int)>;
using Reading = std::optional<float>;

TextFunction makeText (Text text, int band, const std::atomic<int>* currentDesk)
{
    // The desk-aware texts read the desk now in use on every call, so the host
    // sees what the selected desk would do with the same knob position.
    auto deskNow = [currentDesk]() -> const cs::DeskDef& { return cs::desk (currentDesk->load()); };

    switch (text)
    {
        case Text::db: return [] (float v, int) { return valuetext::db (v); };
        case Text::oneDecimalDb: return [] (float v, int) { return juce::String (v, 1) + " dB"; };
        case Text::numberDb: return [] (float v, int) { return juce::String (v, 0) + " dB"; };
        case Text::percent: return [] (float v, int) { return juce::String (v, 0) + "%"; };
        case Text::highPass: return [deskNow] (float v, int) { return valuetext::highPass (deskNow(), v); };
        case Text::lowPass: return [deskNow] (float v, int) { return valuetext::lowPass (deskNow(), v); };
        case Text::bandGain:
            return [deskNow, band] (float v, int) { return valuetext::bandGain (deskNow(), band, v); };
        case Text::bandFreq:
            return [deskNow, band] (float v, int) { return valuetext::bandFreq (deskNow(), band, v); };
        case Text::bandWidth:
            return [deskNow, band] (float v, int) { return valuetext::bandWidth (deskNow(), band, v); };
        case Text::ratio: return [deskNow] (float v, int) { return valuetext::ratio (deskNow(), v); };
        case Text::release: return [deskNow] (float v, int) { return valuetext::release (deskNow(), v); };
        case Text::none: break;
    }
    return {};
}

const ParamSpec* findSpec (const juce::String& id)
{
    for (const auto& spec : paramTable)
        if (id == spec.id)
            return &spec;
    return nullptr;
}

// The inverse of the parameter's value text on `desk`.
Reading readText (const ParamSpec& spec, const cs::DeskDef& desk, const juce::String& text)
{
    if (spec.kind == Kind::choice)
        return valuetext::readDesk (text);
    if (spec.kind == Kind::toggle)
        return valuetext::readSwitch (text);

    switch (spec.text)
    {
        case Text::db:
        case Text::oneDecimalDb:
        case Text::numberDb: return valuetext::readDb (text);
        case Text::percent: return valuetext::readPercent (text);
        case Text::highPass: return valuetext::readHighPass (desk, text);
        case Text::lowPass: return valuetext::readLowPass (desk, text);
        case Text::bandGain: return valuetext::readBandGain (desk, spec.band, text);
        case Text::bandFreq: return valuetext::readBandFreq (desk, spec.band, text);
        case Text::bandWidth: return valuetext::readBandWidth (desk, spec.band, text);
        case Text::ratio: return valuetext::readRatio (desk, text);
        case Text::release: return valuetext::readRelease (desk, text);
        case Text::none: break;
    }
    return std::nullopt;
}

// Text it cannot read leaves the parameter where it is: the function answers
// with the parameter's present value, which `self` points to once it exists.
std::function<float (const juce::String&)> makeReader (const ParamSpec& spec, const std::atomic<int>* currentDesk,
                                                       std::shared_ptr<juce::RangedAudioParameter*> self)
{
    return [&spec, currentDesk, self] (const juce::String& text)
    {
        if (const auto value = readText (spec, cs::desk (currentDesk->load()), text))
            return *value;
        return *self != nullptr ? (*self)->convertFrom0to1 ((*self)->getValue()) : spec.defaultValue;
    };
}

} // namespace

std::optional<float> ConsoleProcessor::readValueText (const juce::String& id, int desk, const juce::String& text)
{
    const auto* spec = findSpec (id);
    return spec != nullptr ? readText (*spec, cs::desk (desk), text) : std::nullopt;
}

juce::AudioProcessorValueTreeState::ParameterLayout ConsoleProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : paramTable)
    {
        const juce::ParameterID id { spec.id, 1 };
        auto self = std::make_shared<juce::RangedAudioParameter*> (nullptr);
        const auto reader = makeReader (spec, &currentDesk, self);

        switch (spec.kind)
        {
            case Kind::choice:
            {
                juce::StringArray names;
                for (int i = 0; i < cs::kNumDesks; ++i)
                    names.add (cs::desk (i).name);
                auto param = std::make_unique<juce::AudioParameterChoice> (
                    id, spec.name, names, (int) spec.defaultValue,
                    juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
                        [reader] (const juce::String& text) { return juce::roundToInt (reader (text)); }));
                *self = param.get();
                layout.add (std::move (param));
                break;
            }
            case Kind::toggle:
            {
                auto param = std::make_unique<juce::AudioParameterBool> (
                    id, spec.name, spec.defaultValue > 0.5f,
                    juce::AudioParameterBoolAttributes().withValueFromStringFunction (
                        [reader] (const juce::String& text) { return reader (text) > 0.5f; }));
                *self = param.get();
                layout.add (std::move (param));
                break;
            }
            case Kind::real:
            {
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (spec.label)
                                      .withStringFromValueFunction (makeText (spec.text, spec.band, &currentDesk))
                                      .withValueFromStringFunction (reader);
                auto param = std::make_unique<juce::AudioParameterFloat> (
                    id, spec.name, juce::NormalisableRange<float> (spec.start, spec.end, spec.interval),
                    spec.defaultValue, attributes);
                *self = param.get();
                layout.add (std::move (param));
                break;
            }
        }
    }
    return layout;
}
