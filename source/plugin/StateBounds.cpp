/*
 * Scans the text once and refuses it at the first broken bound; empty text passes.
 */
#include "StateBounds.h"

bool isWithinStateBounds (const char* text, std::size_t length)
{
    if (text == nullptr || length > stateBounds::maxBytes)
        return false;
    int tags = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;
        // Counting comes before comparing, so the 256th '<' still passes and the 257th fails.
        if (++tags > stateBounds::maxTags)
            return false;
        if (i + 1 < length && text[i + 1] == '!')
            return false;
    }
    return true;
}
