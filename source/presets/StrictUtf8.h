#pragma once

#include <cstddef>

namespace presets
{
// True when `text` is UTF-8 as the standard defines it: no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut short. The framework's own
// check lets overlong forms through, and its strings then copy more bytes than
// they measured, so every outside text is checked here before it becomes one.
bool isStrictUtf8 (const char* text, std::size_t length) noexcept;
} // namespace presets
