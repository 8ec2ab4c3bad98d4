/*
 * Builds the host-facing parameters from the rows of cs::parameterTable and converts their values
 * to text and back. makeText turns a row's text kind into a display function, and readText does
 * the reverse for a given desk. createLayout gives both to each parameter, bound to the desk in
 * use, so one knob position can read differently after a desk change. valueText and readValueText
 * use the same conversions for a desk the caller names. Values here are plain ones, in the row's
 * own units, not normalised.
 */
#include "ConsoleProcessor.h"

#include "DeskTable.h"
#include "ParameterTable.h"
#include "ValueReading.h"
#include "ValueText.h"

namespace
{

using cs::ParameterKind;
using cs::ParameterRow;
using cs::ValueText;

// A choice the host shows and sets but never automates.
class SettingChoice final : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
};

using TextFunction = std::function<juce::String (float, int)>;
using Reading = std::optional<float>;

// The returned function keeps the pointer, not the desk number, so `currentDesk` must outlive
// every copy of it. The band is captured by value, and the length a host asks for is ignored, so
// text is not shortened here. An empty function means the row has no text of its own; callers test
// for that or hand it to JUCE, which then uses its default text.
TextFunction makeText (ValueText text, int band, const std::atomic<int>* currentDesk)
{
    // The desk-aware texts read the desk now in use on every call, so the host
    // sees what the selected desk would do with the same knob position.
    auto deskNow = [currentDesk]() -> const cs::DeskDef& { return cs::desk (currentDesk->load()); };

    switch (text)
    {
        case ValueText::db: return [] (float v, int) { return valuetext::db (v); };
        case ValueText::oneDecimalDb: return [] (float v, int) { return juce::String (v, 1) + " dB"; };
        case ValueText::numberDb: return [] (float v, int) { return juce::String (v, 0) + " dB"; };
        case ValueText::percent: return [] (float v, int) { return juce::String (v, 0) + "%"; };
        case ValueText::highPass: return [deskNow] (float v, int) { return valuetext::highPass (deskNow(), v); };
        case ValueText::lowPass: return [deskNow] (float v, int) { return valuetext::lowPass (deskNow(), v); };
        case ValueText::bandGain:
            return [deskNow, band] (float v, int) { return valuetext::bandGain (deskNow(), band, v); };
        case ValueText::bandFreq:
            return [deskNow, band] (float v, int) { return valuetext::bandFreq (deskNow(), band, v); };
        case ValueText::bandWidth:
            return [deskNow, band] (float v, int) { return valuetext::bandWidth (deskNow(), band, v); };
        case ValueText::ratio: return [deskNow] (float v, int) { return valuetext::ratio (deskNow(), v); };
        case ValueText::release: return [deskNow] (float v, int) { return valuetext::release (deskNow(), v); };
        case ValueText::bellSwitch:
            return [deskNow, band] (float v, int) { return valuetext::bellSwitch (deskNow(), band, v > 0.5f); };
        case ValueText::milliseconds: return [] (float v, int) { return valuetext::milliseconds (v); };
        case ValueText::none: break;
    }
    return {};
}

// The inverse of the parameter's value text on `desk`.
Reading readText (const ParameterRow& spec, const cs::DeskDef& desk, const juce::String& text)
{
    // The kind is tested before the text kind, because choices and switches are read by their
    // words whatever their `text` says. A choice without its own names is the desk selector.
    if (spec.kind == ParameterKind::choice)
        return spec.choiceNames != nullptr ? valuetext::readChoice (spec.choiceNames, spec.numChoices, text)
                                           : valuetext::readDesk (text);
    if (spec.kind == ParameterKind::toggle)
        return valuetext::readSwitch (text);

    switch (spec.text)
    {
        case ValueText::db:
        case ValueText::oneDecimalDb:
        case ValueText::numberDb: return valuetext::readDb (text);
        case ValueText::percent: return valuetext::readPercent (text);
        case ValueText::highPass: return valuetext::readHighPass (desk, text);
        case ValueText::lowPass: return valuetext::readLowPass (desk, text);
        case ValueText::bandGain: return valuetext::readBandGain (desk, spec.band, text);
        case ValueText::bandFreq: return valuetext::readBandFreq (desk, spec.band, text);
        case ValueText::bandWidth: return valuetext::readBandWidth (desk, spec.band, text);
        case ValueText::ratio: return valuetext::readRatio (desk, text);
        case ValueText::release: return valuetext::readRelease (desk, text);
        case ValueText::milliseconds: return valuetext::readMilliseconds (text);
        case ValueText::bellSwitch:
        case ValueText::none: break;
    }
    // No reading is not an error here: makeReader turns it into the parameter's present value.
    return std::nullopt;
}

// Text it cannot read leaves the parameter where it is: the function answers
// with the parameter's present value, which `self` points to once it exists.
std::function<float (const juce::String&)> makeReader (const ParameterRow& spec, const std::atomic<int>* currentDesk,
                                                       std::shared_ptr<juce::RangedAudioParameter*> self)
{
    // `spec` is captured by reference, so it has to be a row of the lasting table and not a copy.
    // `self` is shared because this function is made before its parameter exists; createLayout
    // fills in the pointer afterwards.
    return [&spec, currentDesk, self] (const juce::String& text)
    {
        if (const auto value = readText (spec, cs::desk (currentDesk->load()), text))
            return *value;
        // getValue is normalised while a reader must answer in plain units, hence the conversion:
        // a six-entry choice at 0.4 answers 2. Until the pointer is set, the row's default stands
        // in.
        return *self != nullptr ? (*self)->convertFrom0to1 ((*self)->getValue()) : spec.defaultValue;
    };
}

} // namespace

// Gives a plain value; an ID missing from the table gives nullopt, just as unreadable text does.
std::optional<float> ConsoleProcessor::readValueText (const juce::String& id, int desk, const juce::String& text)
{
    const auto* spec = cs::findParameter (id.toStdString());
    return spec != nullptr ? readText (*spec, cs::desk (desk), text) : std::nullopt;
}

juce::String ConsoleProcessor::valueText (const juce::String& id, int desk, float value)
{
    const auto* spec = cs::findParameter (id.toStdString());
    if (spec == nullptr)
        return {};
    // makeText wants an atomic to follow, so the fixed desk is put in a local one. The functions
    // made from it below are called before this method returns and must not be kept. A desk out of
    // range is clamped, so -1 reads as desk 0.
    const std::atomic<int> onDesk { juce::jlimit (0, cs::kNumDesks - 1, desk) };
    if (spec->kind == ParameterKind::toggle)
    {
        // The words a switch shows on every desk stay as they were; only one
        // the desk lacks says so.
        if (const auto text = makeText (spec->text, spec->band, &onDesk))
            if (const auto shown = text (value, 64); shown == valuetext::notOnThisDesk)
                return shown;
        return value > 0.5f ? "on" : "off";
    }
    if (spec->kind == ParameterKind::choice)
    {
        // Rounded, then held within the row's range before it indexes the names: with a range of 0
        // to 5, 1.6 gives entry 2 and 7.2 gives entry 5. This relies on the row's start and end
        // matching its list of names.
        const int index = juce::jlimit ((int) spec->start, (int) spec->end, juce::roundToInt (value));
        return spec->choiceNames != nullptr ? juce::String (spec->choiceNames[index]) : juce::String (cs::desk (index).name);
    }
    if (const auto text = makeText (spec->text, spec->band, &onDesk))
        return text (value, 64);
    return juce::String (value);
}

juce::AudioProcessorValueTreeState::ParameterLayout ConsoleProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Table order becomes the order of these parameters in the processor, which undo steps and A/B
    // slots use as their index.
    for (const auto& spec : cs::parameterTable)
    {
        const juce::ParameterID id { spec.id, 1 };
        // One cell per parameter: the reader takes a share of it now, and each case below stores
        // the finished parameter in it.
        auto self = std::make_shared<juce::RangedAudioParameter*> (nullptr);
        const auto reader = makeReader (spec, &currentDesk, self);

        switch (spec.kind)
        {
            case ParameterKind::choice:
            {
                juce::StringArray names;
                if (spec.choiceNames != nullptr)
                    names = juce::StringArray (spec.choiceNames, spec.numChoices);
                else
                    for (int i = 0; i < cs::kNumDesks; ++i)
                        names.add (cs::desk (i).name);
                // The shared reader answers in floats, while a choice wants a whole index.
                const auto attributes = juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
                    [reader] (const juce::String& text) { return juce::roundToInt (reader (text)); });
                std::unique_ptr<juce::AudioParameterChoice> param;
                if (spec.automatable)
                    param = std::make_unique<juce::AudioParameterChoice> (id, spec.name, names,
                                                                          (int) spec.defaultValue, attributes);
                else
                    param = std::make_unique<SettingChoice> (id, spec.name, names, (int) spec.defaultValue,
                                                             attributes);
                *self = param.get();
                // The pointer had to be stored before this move, which empties `param`. The object
                // itself stays where it is, so the reader's pointer remains good.
                layout.add (std::move (param));
                break;
            }
            case ParameterKind::toggle:
            {
                auto attributes = juce::AudioParameterBoolAttributes().withValueFromStringFunction (
                    [reader] (const juce::String& text) { return reader (text) > 0.5f; });
                // A switch without text of its own keeps JUCE's default wording. The others get 1
                // or 0, which the bell text tests against 0.5.
                if (auto text = makeText (spec.text, spec.band, &currentDesk))
                    attributes = attributes.withStringFromValueFunction (
                        [text] (bool on, int length) { return text (on ? 1.0f : 0.0f, length); });
                auto param = std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f,
                                                                         attributes);
                *self = param.get();
                layout.add (std::move (param));
                break;
            }
            case ParameterKind::real:
            {
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (spec.label)
                                      .withStringFromValueFunction (makeText (spec.text, spec.band, &currentDesk))
                                      .withValueFromStringFunction (reader);
                juce::NormalisableRange<float> range (spec.start, spec.end, spec.interval);
                // A midpoint above zero is the plain value placed at the knob's centre: on a range
                // of 0 to 100, a midpoint of 25 makes normalised 0.5 read 25. It must lie strictly
                // inside the range. Zero or less leaves the range linear.
                if (spec.midpoint > 0.0f)
                    range.setSkewForCentre (spec.midpoint);
                auto param = std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue,
                                                                          attributes);
                *self = param.get();
                layout.add (std::move (param));
                break;
            }
        }
    }
    return layout;
}
