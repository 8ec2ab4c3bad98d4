#include "Bank.h"

#include "PresetFile.h"

#include <cmath>
#include <cstdint>

namespace presets
{

const juce::Identifier Bank::presetProperty { "preset" };
const juce::Identifier Bank::userPresetProperty { "userPreset" };

void setAsGesture (juce::AudioProcessorParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

Bank::Bank (juce::AudioProcessorValueTreeState& t, std::vector<Preset> list) : tree (t), presetList (std::move (list)) {}

bool Bank::isIgnored (const juce::RangedAudioParameter& p) const
{
    return ignored.contains (p.getParameterID());
}

std::optional<float> Bank::targetOf (const Preset& preset, const juce::RangedAudioParameter& p) const
{
    const Value* last = nullptr;
    for (const auto& v : preset.values)
        if (p.getParameterID() == v.id)
            last = &v;
    // Listed values apply even to ignored parameters; the others go to their defaults.
    if (last != nullptr)
        return p.convertTo0to1 (last->value);
    if (! isIgnored (p))
        return p.getDefaultValue();
    return std::nullopt;
}

void Bank::apply (const Preset& preset)
{
    // Each parameter is set once, straight to where the preset puts it, so
    // no audio block runs on a half-loaded mix of defaults and preset values.
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (const auto target = targetOf (preset, *ranged))
                setAsGesture (*ranged, *target);
}

void Bank::load (int index)
{
    if (index < 0 || index >= size())
        return;
    apply (presetList[(size_t) index]);
    rememberLoaded (values(), {});
    stored = index;
}

void Bank::loadUser (const Preset& preset)
{
    apply (preset);
    rememberLoaded (values(), preset.name);
    stored = noPreset;
}

std::vector<Value> Bank::settings() const
{
    std::vector<Value> result;
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isIgnored (*ranged))
                result.push_back ({ ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getValue()) });
    return result;
}

juce::String Bank::currentUser() const
{
    const juce::ScopedLock lock (loadedLock);
    return userName;
}

void Bank::userPresetRenamed (const juce::String& from, const juce::String& to)
{
    const juce::ScopedLock lock (loadedLock);
    if (userName.isEmpty() || userName != from)
        return;
    userName = to;
    if (to.isEmpty())
        loadedValues.clear();
}

Bank::Choice Bank::choice() const
{
    const juce::ScopedLock lock (loadedLock);
    return { stored.load(), userName, loadedValues };
}

void Bank::choose (const Choice& c)
{
    const juce::ScopedLock lock (loadedLock);
    stored = c.stored;
    userName = c.user;
    loadedValues = c.loaded;
}

bool Bank::sets (int index, const juce::RangedAudioParameter& p) const
{
    return index >= 0 && index < size() && targetOf (presetList[(size_t) index], p).has_value();
}

std::vector<float> Bank::valuesOf (int index) const
{
    if (index < 0 || index >= size())
        return {};
    return valuesOf (presetList[(size_t) index]);
}

std::vector<float> Bank::valuesOf (const Preset& preset) const
{
    std::vector<float> result;
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! isIgnored (*ranged))
            {
                // As the parameter would hold it: snapped to its steps.
                const float target = targetOf (preset, *ranged).value_or (ranged->getDefaultValue());
                result.push_back (ranged->convertTo0to1 (ranged->convertFrom0to1 (target)));
            }
    return result;
}

void Bank::rememberLoaded (std::vector<float> now, juce::String user)
{
    const juce::ScopedLock lock (loadedLock);
    loadedValues.swap (now);
    userName = std::move (user);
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

Bank::Choice Bank::choiceIn (const juce::ValueTree& state) const
{
    Choice c;
    // Read as plain digits: the framework's own reader of whole numbers overflows on long ones.
    const auto property = state.getProperty (presetProperty).toString().trim();
    const auto number = readNumber (property);
    c.stored = number && *number == std::floor (*number) && *number >= INT32_MIN && *number <= INT32_MAX ? (int) *number : noPreset;
    const int index = c.stored >= 0 && c.stored < size() ? c.stored : -1;
    if (index >= 0)
        c.loaded = valuesOf (index);
    else if (const auto user = state.getProperty (userPresetProperty).toString(); user.isNotEmpty())
    {
        // The name comes from a song, which anyone may have written: it only
        // ever names a file inside the preset folder.
        if (presetNameProblem (user).isNotEmpty())
            return c;
        c.user = user;
        if (userPresets.exists (user))
            if (const auto found = UserPresets::read (userPresets.fileFor (user), user); found.readable())
                c.loaded = valuesOf (found.preset);
    }
    return c;
}

void Bank::restoreFrom (const juce::ValueTree& state)
{
    choose (choiceIn (state));
}

void Bank::storeInto (juce::ValueTree& state) const
{
    storeChoice (state, choice());
}

void Bank::storeChoice (juce::ValueTree& state, const Choice& c)
{
    if (c.stored == noPreset)
        state.removeProperty (presetProperty, nullptr);
    else
        state.setProperty (presetProperty, c.stored, nullptr);
    if (c.user.isEmpty())
        state.removeProperty (userPresetProperty, nullptr);
    else
        state.setProperty (userPresetProperty, c.user, nullptr);
}

bool Bank::isEdited() const
{
    const auto now = values();
    const juce::ScopedLock lock (loadedLock);
    if (current() < 0 && userName.isEmpty())
        return false;
    if (loadedValues.empty())
        return false;
    const size_t n = std::min (now.size(), loadedValues.size());
    for (size_t k = 0; k < n; ++k)
        if (std::fabs (now[k] - loadedValues[k]) > 0.0001f)
            return true;
    return false;
}

} // namespace presets
