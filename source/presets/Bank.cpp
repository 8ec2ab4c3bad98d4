#include "Bank.h"

#include <cmath>

namespace presets
{

const juce::Identifier Bank::presetProperty { "preset" };

namespace
{
// A program-made change, announced to the host like a user's gesture.
void setAsGesture (juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}
} // namespace

Bank::Bank (juce::AudioProcessorValueTreeState& t, std::vector<Preset> list) : tree (t), presetList (std::move (list)) {}

bool Bank::isIgnored (const juce::RangedAudioParameter& p) const
{
    return ignored.contains (p.getParameterID());
}

std::optional<float> Bank::targetOf (int index, const juce::RangedAudioParameter& p) const
{
    const Value* last = nullptr;
    for (const auto& v : presetList[(size_t) index].values)
        if (p.getParameterID() == v.id)
            last = &v;
    // Listed values apply even to ignored parameters; the others go to their defaults.
    if (last != nullptr)
        return p.convertTo0to1 (last->value);
    if (! isIgnored (p))
        return p.getDefaultValue();
    return std::nullopt;
}

void Bank::load (int index)
{
    if (index < 0 || index >= size())
        return;

    // Each parameter is set once, straight to where the preset puts it, so
    // no audio block runs on a half-loaded mix of defaults and preset values.
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (const auto target = targetOf (index, *ranged))
                setAsGesture (*ranged, *target);

    rememberLoaded (values());
    stored = index;
}

bool Bank::sets (int index, const juce::RangedAudioParameter& p) const
{
    return index >= 0 && index < size() && targetOf (index, p).has_value();
}

std::vector<float> Bank::valuesOf (int index) const
{
    std::vector<float> result;
    if (index < 0 || index >= size())
        return result;
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isIgnored (*ranged))
            {
                // As the parameter would hold it: snapped to its steps.
                const float target = targetOf (index, *ranged).value_or (ranged->getDefaultValue());
                result.push_back (ranged->convertTo0to1 (ranged->convertFrom0to1 (target)));
            }
    return result;
}

void Bank::rememberLoaded (std::vector<float> now)
{
    const juce::ScopedLock lock (loadedLock);
    loadedValues.swap (now);
}

std::vector<float> Bank::values() const
{
    std::vector<float> result;
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isIgnored (*ranged))
                result.push_back (ranged->getValue());
    return result;
}

int Bank::current() const
{
    const int index = stored.load();
    return index >= 0 && index < size() ? index : -1;
}

void Bank::restoreFrom (const juce::ValueTree& state)
{
    const auto property = state.getProperty (presetProperty);
    stored = property.isVoid() ? noPreset : (int) property;
    rememberLoaded (valuesOf (current()));
}

void Bank::storeInto (juce::ValueTree& state) const
{
    const int index = stored.load();
    if (index == noPreset)
        state.removeProperty (presetProperty, nullptr);
    else
        state.setProperty (presetProperty, index, nullptr);
}

bool Bank::isEdited() const
{
    if (current() < 0)
        return false;
    const auto now = values();
    const juce::ScopedLock lock (loadedLock);
    if (loadedValues.empty())
        return false;
    const size_t n = std::min (now.size(), loadedValues.size());
    for (size_t k = 0; k < n; ++k)
        if (std::fabs (now[k] - loadedValues[k]) > 0.0001f)
            return true;
    return false;
}

} // namespace presets
