#include "DrawnText.h"
#include "Palette.h"
#include "PresetDialog.h"

#include <gtest/gtest.h>

#include <algorithm>

// The dialog's texts as a user reads them: whole lines across the box, all
// of them inside it, whatever the text says.
namespace
{
struct TextLines
{
    std::vector<juce::Rectangle<float>> lines; // each line's extent, top to bottom
    juce::Rectangle<float> all;
};

// Letters gathered into lines: a letter whose middle is more than half a
// font's height below the line's first starts the next line.
TextLines linesIn (std::vector<DrawnText::Glyph> drawn)
{
    std::stable_sort (drawn.begin(), drawn.end(),
                      [] (const auto& a, const auto& b) { return a.box.getCentreY() < b.box.getCentreY(); });
    TextLines found;
    float lineTop = -1.0e9f;
    for (const auto& g : drawn)
    {
        if (g.box.getCentreY() - lineTop > 0.5f * g.fontHeight)
        {
            lineTop = g.box.getCentreY();
            found.lines.push_back (g.box);
        }
        found.lines.back() = found.lines.back().getUnion (g.box);
        found.all = found.all.isEmpty() ? g.box : found.all.getUnion (g.box);
    }
    return found;
}

const juce::String longProblem = "A preset named \"Lead Vocal With Plate And A Long Name\" exists. Names that differ only "
                                 "in case would be one file on other systems.";
const juce::String longMessage = "The file /home/someone/.local/share/tamsel-vuvezed/presets/Lead Vocal With Plate.preset "
                                 "cannot be used: line 12: comp_thresh = -60 is outside -40 .. 0. Nothing was changed. "
                                 "The other presets in the folder are as they were.";
} // namespace

TEST (PresetDialog, TextFillsTheBoxLineByLineAndStaysInside)
{
    struct Case
    {
        const char* what;
        bool withName;
        juce::String text;
    };
    const Case cases[] = {
        { "a refused name", true, "A preset named \"Vox\" exists. Names that differ only in case would be one file on other systems." },
        { "a long refused name", true, longProblem },
        { "a notice", false, longMessage },
        { "a long notice", false, longMessage + " " + longMessage },
    };
    for (const auto& c : cases)
    {
        PresetDialog dialog;
        dialog.setSize (1472, 790);
        if (c.withName)
        {
            dialog.askName ("Save preset as", "lead vocal", "In a folder.", "SAVE",
                            [&c] (const juce::String&) { return c.text; }, [] (const juce::String&) {});
            dialog.accept();
            ASSERT_EQ (dialog.problemText(), c.text);
        }
        else
            dialog.tell ("Cannot load", c.text);

        std::vector<DrawnText::Glyph> drawn;
        const auto image = DrawnText::paint (dialog, 1.0f, true, &drawn);
        if (const char* dump = std::getenv ("VUVEZED_DIALOG_PNG"))
        {
            juce::FileOutputStream out (juce::File (dump).getSiblingFile (juce::String (c.what).replaceCharacter (' ', '-')
                                                                          + "-" + juce::File (dump).getFileName()));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        // The text is every letter but the title's (in the lamp's colour) and the children's.
        std::vector<DrawnText::Glyph> letters;
        for (const auto& g : drawn)
        {
            bool inChild = false;
            for (auto* child : dialog.getChildren())
                inChild = inChild || (child->isVisible() && child->getBounds().toFloat().contains (g.box.getCentre()));
            if (! inChild && g.ink.withAlpha (1.0f) != ui::colours::lamp)
                letters.push_back (g);
        }
        const auto text = linesIn (letters);
        const auto buttons = dialog.confirmButton.getBounds().toFloat();
        const auto box = juce::Rectangle<float> (dialog.getWidth() / 2.0f - 230.0f, 0.0f, 460.0f, (float) dialog.getHeight());
        const float width = box.getWidth() - 48.0f;

        ASSERT_GE (text.lines.size(), 2u) << c.what << ": the text needs more than one line";
        float widest = 0.0f;
        for (const auto& line : text.lines)
            widest = std::max (widest, line.getWidth());
        EXPECT_GT (widest, 0.8f * width) << c.what << ": lines break long before the box's edge";
        EXPECT_LE (text.all.getRight(), box.getRight() - 20.0f) << c.what;
        EXPECT_GE (text.all.getX(), box.getX() + 20.0f) << c.what;
        EXPECT_LE (text.all.getBottom(), buttons.getY()) << c.what << ": the text runs under the buttons";
        if (c.withName)
        {
            EXPECT_GE (text.all.getY(), (float) dialog.nameField.getBottom()) << c.what;
        }
        // Every letter is drawn at the dialog's own size: none squeezed or left out.
        EXPECT_EQ ((int) letters.size(), c.text.removeCharacters (" ").length()) << c.what;
        for (const auto& g : letters)
            EXPECT_FLOAT_EQ (g.fontHeight, letters.front().fontHeight) << c.what;
    }
}
