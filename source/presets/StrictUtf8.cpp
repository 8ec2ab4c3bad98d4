/*
 * Walks the text one sequence at a time: the lead byte gives the number of bytes to follow, and
 * the code point joined from them must lie in the range its length allows.
 */
#include "StrictUtf8.h"

namespace presets
{
bool isStrictUtf8 (const char* text, std::size_t length) noexcept
{
    if (text == nullptr)
        return length == 0;
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    for (std::size_t i = 0; i < length;)
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The length of the sequence and the smallest code point it may carry.
        const int more = c >= 0xc2 && c <= 0xdf ? 1 : c >= 0xe0 && c <= 0xef ? 2 : c >= 0xf0 && c <= 0xf4 ? 3 : -1;
        if (more < 0 || i + (std::size_t) more >= length)
            return false;
        // The mask keeps the lead byte's own bits: five, four or three. For e2 82 ac that is 2,
        // which the loop turns into 0x82, then 0x20ac.
        unsigned code = c & (0x3fu >> more);
        for (int k = 1; k <= more; ++k)
        {
            const unsigned next = s[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        const unsigned smallest = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += (std::size_t) more + 1;
    }
    return true;
}
} // namespace presets
