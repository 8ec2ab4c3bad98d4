#pragma once

// State blocks as a damaged or hostile song may hold them, for the plug-in,
// host, Standalone and renderer tests alike.

#include <juce_core/juce_core.h>

#include <string>

namespace stateBlocks
{
// The plug-in's block around any text: magic, length, the text, a zero.
inline juce::MemoryBlock around (const std::string& xml)
{
    juce::MemoryBlock block;
    const uint32_t magic = juce::ByteOrder::swapIfBigEndian ((uint32_t) 0x21324356);
    const uint32_t length = juce::ByteOrder::swapIfBigEndian ((uint32_t) xml.size());
    block.append (&magic, 4);
    block.append (&length, 4);
    block.append (xml.data(), xml.size());
    block.append ("", 1);
    return block;
}

// A state that sets Drive to 3 dB and then nests `depth` elements, each in the last.
inline std::string nested (int depth)
{
    std::string text = "<TAMSELConsoleState seed=\"5\"><PARAM id=\"drive\" value=\"3\"/>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</TAMSELConsoleState>";
}
} // namespace stateBlocks
