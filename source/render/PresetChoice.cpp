#include "PresetChoice.h"

int findPreset (const std::vector<presets::Preset>& list, const juce::String& nameOrIndex)
{
    const auto text = nameOrIndex.trim();
    if (text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() < 6)
    {
        const int index = text.getIntValue();
        return index < (int) list.size() ? index : -1;
    }

    for (size_t i = 0; i < list.size(); ++i)
        if (text.equalsIgnoreCase (list[i].name) || text.equalsIgnoreCase (list[i].category + ": " + list[i].name))
            return (int) i;
    return -1;
}
