#include "EditorFixture.h"
#include "MouseGestures.h"

#include <cmath>

// What each desk's controls reach: a switch the desk lacks is out of use and
// says so, and a gain dial's travel ends where the desk's band stops.
namespace
{
struct DeskReach : OpenEditor
{
};

using gestures::click;

void drag (juce::Slider& s, float up)
{
    gestures::drag (s, up, 8);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::String shownText (ui::Knob& knob)
{
    for (auto* child : knob.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return {};
}

// From the desks' data sheets: which bands can be turned into bells, and how
// far each band's gain goes (0: the desk has no such band).
struct DeskSheet
{
    const char* name;
    bool bellSwitches; // the low and the high band alike
    float maxGainDb[4];
};

const DeskSheet sheets[6] = {
    { "Solid 4E", true, { 15, 15, 15, 15 } },   { "Melbourn 80", false, { 16, 18, 0, 16 } },
    { "AutoPro 550", true, { 12, 12, 0, 12 } }, { "Triton A", false, { 15, 15, 15, 15 } },
    { "Nashville 32", true, { 15, 15, 15, 15 } }, { "Sol 69", false, { 12, 0, 10, 12 } },
};

const char* const gainIds[4] = { "lf_gain", "lmf_gain", "hmf_gain", "hf_gain" };
} // namespace

// A bell switch on a desk without one: no click or key moves it, it looks the
// same set or not, and its name and tooltip say it is not on this desk.
TEST_F (DeskReach, ABellSwitchTheDeskLacksIsDrawnAndNamedAbsent)
{
    for (int desk : { 1, 0, 3, 2, 5, 4 })
    {
        switchDesk (desk);
        const auto& sheet = sheets[desk];
        SCOPED_TRACE (sheet.name);
        ASSERT_EQ (juce::String (cs::desk (desk).name), sheet.name);

        const std::pair<juce::ToggleButton*, const char*> bells[] = { { &editor->eq.lfBellButton, "lf_bell" },
                                                                      { &editor->eq.hfBellButton, "hf_bell" } };
        for (auto [button, id] : bells)
        {
            SCOPED_TRACE (id);
            const auto name = processor.apvts.getParameter (id)->getName (64);
            setParam (processor, id, 0.0f);
            const auto off = button->createComponentSnapshot (button->getLocalBounds());
            setParam (processor, id, 1.0f);
            const auto on = button->createComponentSnapshot (button->getLocalBounds());

            if (sheet.bellSwitches)
            {
                EXPECT_TRUE (button->isEnabled());
                EXPECT_FALSE (samePixels (off, on)) << "a working switch lights";
                EXPECT_EQ (button->getTitle(), name);
                EXPECT_TRUE (button->getTooltip().contains ("bell")) << button->getTooltip();
                click (*button);
                EXPECT_EQ (value (id), 0.0f) << "a working switch clicks";
            }
            else
            {
                EXPECT_FALSE (button->isEnabled());
                EXPECT_TRUE (samePixels (off, on)) << "drawn the same whichever way it is set";
                EXPECT_EQ (button->getTitle(), name + ": Not on this desk");
                EXPECT_EQ (button->getTooltip(), "Not on this desk");
                click (*button);
                EXPECT_EQ (value (id), 1.0f) << "a click changes nothing";
                auto* asComponent = static_cast<juce::Component*> (button); // where keyPressed is public
                EXPECT_FALSE (asComponent->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
                EXPECT_EQ (value (id), 1.0f) << "nor does the space bar";
            }
            setParam (processor, id, 0.0f);
        }
    }
}

// Each gain dial turns over its band's range on the desk shown: its ends
// write the desk's limits, a host value beyond them shows the pointer at the
// end with the desk's limit as its text, and the host's value stays as it was.
TEST_F (DeskReach, GainDialsTravelOverTheDesksOwnRange)
{
    ui::Knob* const knobs[4] = { &editor->eq.lfGainKnob, &editor->eq.lmfGainKnob, &editor->eq.hmfGainKnob,
                                 &editor->eq.hfGainKnob };
    for (int desk : { 5, 0, 1, 2, 3, 4, 5, 1 })
    {
        // Set before the desk changes, so the dial follows the new desk's range.
        for (const char* id : gainIds)
            setParam (processor, id, 18.0f);
        switchDesk (desk);
        const auto& sheet = sheets[desk];
        SCOPED_TRACE (sheet.name);
        ASSERT_EQ (juce::String (cs::desk (desk).name), sheet.name);

        for (int band = 0; band < 4; ++band)
        {
            const float limit = sheet.maxGainDb[band];
            if (limit == 0.0f)
                continue;
            const char* id = gainIds[band];
            SCOPED_TRACE (id);
            auto& knob = *knobs[band];
            auto& dial = knob.slider;
            const auto limitText = "+" + juce::String (limit, 1) + " dB";

            EXPECT_EQ (dial.valueToProportionOfLength (dial.getValue()), 1.0) << "the pointer at the end";
            EXPECT_EQ (shownText (knob), limitText);
            EXPECT_EQ (value (id), 18.0f) << "the host's value kept";

            setParam (processor, id, -18.0f);
            EXPECT_EQ (dial.valueToProportionOfLength (dial.getValue()), 0.0);
            EXPECT_EQ (shownText (knob), "-" + juce::String (limit, 1) + " dB");

            setParam (processor, id, limit / 2.0f);
            EXPECT_NEAR (dial.valueToProportionOfLength (dial.getValue()), 0.75, 1e-6) << "halfway up the boost";

            // Turned by hand to either end, the parameter reads the desk's limit.
            drag (dial, 1000.0f);
            EXPECT_NEAR (value (id), limit, 1e-4f);
            EXPECT_EQ (shownText (knob), limitText);
            drag (dial, -1000.0f);
            EXPECT_NEAR (value (id), -limit, 1e-4f);
            EXPECT_TRUE (dial.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
            EXPECT_NEAR (value (id), limit, 1e-4f);
            EXPECT_TRUE (dial.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
            EXPECT_NEAR (value (id), -limit, 1e-4f);
        }
    }
}

// On a desk whose gain is a switch, the dial's steps are the desk's, up to its last.
TEST_F (DeskReach, SteppedGainDialsKeepTheirSteps)
{
    switchDesk (2); // "AutoPro 550": 2, 4, 6, 9 and 12 dB either way
    auto& knob = editor->eq.lmfGainKnob;
    setParam (processor, "lmf_gain", 0.0f);
    for (const char* step : { "+2.0 dB", "+4.0 dB", "+6.0 dB", "+9.0 dB", "+12.0 dB", "+12.0 dB" })
    {
        EXPECT_TRUE (knob.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (shownText (knob), step);
    }
    EXPECT_NEAR (knob.slider.valueToProportionOfLength (knob.slider.getValue()), 1.0, 1e-6);
    EXPECT_LE (value ("lmf_gain"), 12.0f);
}
