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

void Bank::load (int index)
{
    if (index < 0 || index >= size())
        return;

    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isIgnored (*ranged))
                setAsGesture (*ranged, ranged->getDefaultValue());

    // Listed values apply even to ignored parameters.
    for (const auto& v : presetList[(size_t) index].values)
        if (auto* p = tree.getParameter (v.id))
            setAsGesture (*p, p->convertTo0to1 (v.value));

    auto now = values();
    {
        const juce::ScopedLock lock (loadedLock);
        loadedValues.swap (now);
    }
    stored = index;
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
