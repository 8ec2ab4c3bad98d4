#include "PresetFile.h"
#include "StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

// Outside text reaches the framework's strings only when it is UTF-8 as the
// standard has it: those strings copy an overlong form past the bytes they
// measured for it (found by the preset fuzzer as a heap overflow).
TEST (StrictUtf8, TakesTheStandardsFormsAndNothingElse)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        { "ASCII", "drive = 6", true },
        { "two bytes", "\xc3\xa9", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes", "\xf0\x9f\x8e\xb8", true },
        { "the last code point", "\xf4\x8f\xbf\xbf", true },
        { "a byte order mark", "\xef\xbb\xbf#", true },
        { "an overlong zero", "\xc0\x80", false },
        { "an overlong two-byte form", "\xc1\xbf", false },
        { "an overlong three-byte form", "\xe0\x9e\x89", false },
        { "an overlong four-byte form", "\xf0\x8f\xbf\xbf", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "a lone continuation byte", "\x80", false },
        { "a sequence cut short", "ab\xe2\x82", false },
        { "a lead byte that is never one", "\xff", false },
        { "a sequence broken by ASCII", "\xe2" "a\xac", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presets::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.ok) << c.what;
}

TEST (StrictUtf8, APresetFileWithAnOverlongFormIsRefusedAsNotText)
{
    const std::string file = "\xef\xbb\xbf# Hand-edited \xe0\x9e\x89\ntamsel-vuvezed-preset = 1\ndrive = 6\n";
    const auto reading = presets::readPresetFile (file.data(), file.size());
    EXPECT_FALSE (reading.ok());
    EXPECT_EQ (reading.problem, "it is not text");
}
