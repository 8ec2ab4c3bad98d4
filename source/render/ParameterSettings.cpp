#include "ParameterSettings.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}

juce::String knownIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    return ids.joinIntoString (", ");
}

bool parseNumber (const juce::String& text, float& value)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (parsed))
        return false;
    value = static_cast<float> (parsed);
    return true;
}
} // namespace

bool applyParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                            juce::String& error)
{
    auto* param = findParameter (processor, id);
    if (param == nullptr)
    {
        error = "unknown parameter '" + id + "'; valid IDs: " + knownIds (processor);
        return false;
    }

    float value = 0.0f;
    if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
    {
        const auto word = text.toLowerCase();
        if (word == "1" || word == "on" || word == "true")
            value = 1.0f;
        else if (word == "0" || word == "off" || word == "false")
            value = 0.0f;
        else
        {
            error = "'" + id + "' is a switch: give 0/1, on/off or true/false, not '" + text + "'";
            return false;
        }
    }
    else if (! parseNumber (text, value))
    {
        error = "'" + text + "' is not a number (for '" + id + "')";
        return false;
    }

    const auto& range = param->getNormalisableRange();
    if (value < range.start || value > range.end)
    {
        error = "value " + text + " for '" + id + "' is outside its range " + juce::String (range.start, 0) + " .. "
                + juce::String (range.end, 0);
        return false;
    }

    param->setValueNotifyingHost (param->convertTo0to1 (value));
    return true;
}
