#pragma once

#include <cstddef>

// What a state's XML text may hold before the XML reader sees it. The reader
// goes one call deeper for every nested element and expands entities that a
// DOCTYPE declares, so a damaged or hostile song could overflow the stack or
// keep a host busy for minutes. The blocks this plug-in writes hold a few
// dozen elements, no declaration and a few kilobytes of text.
namespace stateBounds
{
constexpr std::size_t maxBytes = 1 << 20;
constexpr int maxTags = 256; // opening and closing
} // namespace stateBounds

// True when `text` is within those bounds: at most maxBytes long, at most
// maxTags tags (every level of nesting needs a '<', so this bounds the
// reader's depth too), and no "<!" (DOCTYPE, comment or CDATA), which the
// plug-in never writes. Reads each byte once; never recurses.
bool isWithinStateBounds (const char* text, std::size_t length);
