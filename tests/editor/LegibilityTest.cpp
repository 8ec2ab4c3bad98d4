#include "../plugin/ProcessorFixture.h"
#include "ConsoleEditor.h"
#include "DrawnText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Relative luminance of an sRGB colour, as contrast ratios are defined on it.
double luminance (juce::Colour c)
{
    auto linear = [] (float v) { return v <= 0.04045f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The letters that are text, not their engraved shadow or glow: those are the
// same letter drawn within a few pixels just before the letter itself.
std::vector<DrawnText::Glyph> lettersOf (const std::vector<DrawnText::Glyph>& drawn, float scale)
{
    std::vector<DrawnText::Glyph> letters;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        bool underlay = false;
        for (size_t j = i + 1; j < drawn.size() && j < i + 400 && ! underlay; ++j)
            underlay = std::abs (drawn[j].box.getWidth() - drawn[i].box.getWidth()) < 0.01f
                       && std::abs (drawn[j].box.getHeight() - drawn[i].box.getHeight()) < 0.01f
                       && std::abs (drawn[j].box.getX() - drawn[i].box.getX()) <= 3.0f * scale
                       && std::abs (drawn[j].box.getY() - drawn[i].box.getY()) <= 3.0f * scale;
        if (! underlay)
            letters.push_back (drawn[i]);
    }
    return letters;
}

// The median colour behind a letter, read from the picture painted without text.
juce::Colour behind (const juce::Image& plain, juce::Rectangle<float> box)
{
    const auto area = box.getSmallestIntegerContainer().getIntersection (plain.getBounds());
    std::vector<std::pair<double, juce::Colour>> pixels;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = plain.getPixelAt (x, y);
            pixels.emplace_back (luminance (c), c);
        }
    if (pixels.empty())
        return juce::Colours::black;
    std::nth_element (pixels.begin(), pixels.begin() + (long) pixels.size() / 2, pixels.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });
    return pixels[pixels.size() / 2].second;
}

struct Painted
{
    std::vector<DrawnText::Glyph> letters;
    juce::Image plain;
};

Painted paintEditor (ConsoleEditor& editor)
{
    Painted p;
    std::vector<DrawnText::Glyph> drawn;
    DrawnText::paint (editor, 1.0f, true, &drawn);
    p.plain = DrawnText::paint (editor, 1.0f, false);
    p.letters = lettersOf (drawn, editor.zoom());
    return p;
}

// Each desk twice: as it opens, and with every switch in and the gate shut
// (lit key captions, the gate's status in the accent, MATCH on its button).
struct OnEveryDesk : ::testing::TestWithParam<std::tuple<int, bool>>
{
    ConsoleProcessor processor;
    std::unique_ptr<ConsoleEditor> editor;

    void SetUp() override
    {
        setParam (processor, "desk", (float) std::get<0> (GetParam()));
        if (std::get<1> (GetParam()))
        {
            for (const char* id : { "noise", "polarity", "lf_bell", "hf_bell", "dyn_first", "comp_on", "comp_fast",
                                    "gate_on", "compare", "gain_match" })
                setParam (processor, id, 1.0f);
            processor.showMeters ({ .gateDb = 24.0f, .matchDb = -3.5f });
        }
        processor.timerCallback();
        editor = std::make_unique<ConsoleEditor> (processor);
        editor->setZoom (1.0f);
        editor->timerCallback();
    }
};
} // namespace

// Every caption and value stands out from what it is drawn on by 4.5:1 at
// least, measured on the pixels behind each letter as painted.
TEST_P (OnEveryDesk, EveryLetterHasContrastOfFourAndAHalfToOne)
{
    const auto painted = paintEditor (*editor);
    ASSERT_GT (painted.letters.size(), 300u);
    // Reported by runs of letters in one ink, so a failing caption shows once.
    int failures = 0;
    juce::Rectangle<float> run;
    juce::Colour runInk;
    double runWorst = 100.0;
    juce::Colour runBackground;
    float runFont = 0.0f;
    auto report = [&]
    {
        if (! run.isEmpty() && runWorst < 4.5)
            ADD_FAILURE() << "text at " << run.toString() << " (" << runFont << " units) in " << runInk.toDisplayString (true) << " on "
                          << runBackground.toDisplayString (false) << ": " << runWorst << ":1";
    };
    for (const auto& letter : painted.letters)
    {
        const auto background = behind (painted.plain, letter.box);
        const double ratio = contrast (background.overlaidWith (letter.ink), background);
        failures += ratio < 4.5;
        const bool sameRun = letter.ink == runInk && std::abs (letter.box.getCentreY() - run.getCentreY()) < 6.0f
                             && letter.box.getX() - run.getRight() < 20.0f;
        if (! sameRun)
        {
            report();
            run = letter.box;
            runInk = letter.ink;
            runFont = letter.fontHeight;
            runWorst = 100.0;
        }
        run = run.getUnion (letter.box);
        if (ratio < runWorst)
        {
            runWorst = ratio;
            runBackground = background;
        }
    }
    report();
    EXPECT_EQ (failures, 0) << "letters below 4.5:1 on desk " << std::get<0> (GetParam());
}

// At the smallest zoom a window can have, every capital is 5 px tall or more.
TEST_P (OnEveryDesk, CapitalsAreFivePixelsTallAtTheSmallestZoom)
{
    editor->setZoom (ConsoleEditor::minZoom);
    std::vector<DrawnText::Glyph> drawn;
    DrawnText::paint (*editor, 1.0f, true, &drawn);
    ASSERT_FALSE (drawn.empty());
    int failures = 0;
    for (const auto& letter : drawn)
        if (letter.capitalHeight < 5.0f && ++failures <= 10)
            ADD_FAILURE() << "letter at " << letter.box.toString() << ": capitals " << letter.capitalHeight
                          << " px in a " << letter.fontHeight << " unit font";
    EXPECT_EQ (failures, 0);
}

INSTANTIATE_TEST_SUITE_P (Desks, OnEveryDesk, ::testing::Combine (::testing::Range (0, 6), ::testing::Bool()));

// The copy count speaks of a song; the Standalone has none.
TEST (CopyCount, ShownInAHostAndNotInTheStandalone)
{
    const juce::Rectangle<float> copyCount (899.0f, 114.0f, 150.0f, 26.0f);
    for (const bool standalone : { false, true })
    {
        // As the Standalone's wrapper does before it makes the processor.
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_Undefined);
        ConsoleProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone, standalone);
        ConsoleEditor editor (processor);
        editor.setZoom (1.0f);
        std::vector<DrawnText::Glyph> drawn;
        DrawnText::paint (editor, 1.0f, true, &drawn);
        const auto inCount = std::count_if (drawn.begin(), drawn.end(),
                                            [&] (const auto& glyph) { return copyCount.contains (glyph.box.getCentre()); });
        if (standalone)
            EXPECT_EQ (inCount, 0);
        else
            EXPECT_GT (inCount, 10);
    }
}
