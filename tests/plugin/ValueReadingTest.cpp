#include "DeskTable.h"
#include "ProcessorFixture.h"
#include "ValueReading.h"

#include <string>

namespace
{
// The knobs whose text depends on the desk.
const char* const deskKnobs[] = { "hpf",     "lpf",     "lf_gain",  "lf_freq",  "lmf_gain",   "lmf_freq",     "hmf_gain",
                                  "hmf_freq", "hf_gain", "hf_freq", "lmf_q",    "hmf_q",      "comp_ratio", "comp_release" };

// What a value box or the host's generic editor makes of typed text.
std::string typed (ConsoleProcessor& processor, const char* id, const char* utf8)
{
    auto* p = processor.apvts.getParameter (id);
    return p->getText (p->getValueForText (juce::String::fromUTF8 (utf8)), 100).toStdString();
}
} // namespace

// Every text a desk-aware knob can show reads back to a value that shows the
// same text, on every desk.
TEST (ValueReading, EveryShownTextReadsBackToItself)
{
    ConsoleProcessor processor;
    for (int desk = 0; desk < cs::kNumDesks; ++desk)
    {
        processor.currentDesk = desk;
        for (const char* id : deskKnobs)
        {
            auto* p = processor.apvts.getParameter (id);
            for (float v = 0.0f; v <= 1.0f; v += 0.0127f)
            {
                const auto text = p->getText (v, 100);
                if (text == "-")
                    continue; // the desk lacks the control: nothing to read
                const float read = p->getValueForText (text);
                EXPECT_EQ (p->getText (read, 100), text)
                    << id << " at " << v << " on " << cs::desk (desk).name << " reads " << read;
            }
        }
    }
}

TEST (ValueReading, TypedTextInTheDesksOwnWords)
{
    const struct
    {
        int desk;
        const char* id;
        const char* text;
        const char* shows;
    } cases[] = {
        // frequencies: k, kHz, Hz or a bare number of Hz; case and spaces do not matter
        { solid, "lmf_freq", "2k", "2 kHz" },
        { solid, "lmf_freq", "2 kHz", "2 kHz" },
        { solid, "lmf_freq", "2 KHZ", "2 kHz" },
        { solid, "lmf_freq", "2000", "2 kHz" },
        { solid, "lmf_freq", "1.5k", "1.5 kHz" },
        { solid, "lmf_freq", "1000", "1 kHz" },   // a round number lands on its own text, not a nearer "999 Hz"
        { nashville, "hmf_freq", "1000 Hz", "1 kHz" },
        { solid, "lmf_freq", "2\xc2\xa0kHz", "2 kHz" }, // a pasted non-breaking space
        { solid, "lf_freq", "100 Hz", "100 Hz" },
        { solid, "lf_freq", "100hz", "100 Hz" },
        { solid, "lf_freq", "5", "40 Hz" },         // below the sweep: its bottom
        { melbourn, "lmf_freq", "1 kHz", "700 Hz" }, // a stepped switch: the nearest of 700 Hz and 1.6 kHz
        { melbourn, "lmf_freq", "1.6k", "1.6 kHz" },
        { solid, "hpf", "Off", "Off" },
        { solid, "hpf", " off ", "Off" },
        { solid, "lpf", "OFF", "Off" },
        { solid, "hpf", "80 Hz", "80 Hz" },
        // gains
        { solid, "lf_gain", "-6 dB", "-6.0 dB" },
        { solid, "lf_gain", "-6", "-6.0 dB" },
        { solid, "lf_gain", "+3dB", "+3.0 dB" },
        { solid, "lf_gain", "\xe2\x88\x92" "4.5 dB", "-4.5 dB" }, // a typographic minus
        { autopro, "lf_gain", "5", "+4.0 dB" },                  // between two steps: the earlier
        { autopro, "lmf_gain", "-7.5 dB", "-6.0 dB" },
        { solid, "drive", "+6 dB", "+6.0 dB" },
        { solid, "output", "-3", "-3.0 dB" },
        { solid, "gate_thresh", "-45.5 dB", "-45.5 dB" },
        // percentages
        { solid, "mix", "50%", "50%" },
        { solid, "mix", "50", "50%" },
        { solid, "drift", "12.5 %", "12.5%" },
        // widths, ratios, releases
        { solid, "lmf_q", "Q 1.5", "Q 1.5" },
        { solid, "lmf_q", "1.5", "Q 1.5" },
        { nashville, "hmf_q", "q2", "Q 2.0" },
        { solid, "comp_ratio", "4:1", "4:1" },
        { solid, "comp_ratio", "4", "4:1" },
        { solid, "comp_ratio", "2.5:1", "2.5:1" },
        { solid, "comp_ratio", "Limit", "Limit" },
        { sol, "comp_ratio", "5:1", "4:1" },
        { sol, "comp_ratio", "limit", "Limit" },
        { solid, "comp_release", "400 ms", "400 ms" },
        { solid, "comp_release", "0.4 s", "400 ms" },
        { solid, "comp_release", "400", "400 ms" },
        { solid, "comp_release", "1.5", "1.5 s" },
        { solid, "comp_release", "1 s", "1.0 s" },
        { sol, "comp_release", "1 s", "1.0 s" },
        { melbourn, "comp_release", "Auto", "Auto" },
        { melbourn, "comp_release", "0.8 s", "800 ms" },
        // the gate's times: a bare number is milliseconds, their own unit
        { solid, "gate_release", "400 ms", "400 ms" },
        { solid, "gate_release", "1.5 s", "1.5 s" },
        { solid, "gate_release", "250", "250 ms" },
        { solid, "gate_release", "2", "5 ms" }, // below the knob: its bottom
        { solid, "gate_hold", "0", "0 ms" },
        { solid, "gate_hold", "0.25 s", "250 ms" },
        { solid, "gate_hold", "7.5ms", "7.5 ms" },
        // switches and the desk
        { solid, "comp_on", "On", "On" },
        { solid, "eq_on", "off", "Off" },
        { solid, "desk", "Sol 69", "Sol 69" },
        { solid, "desk", "triton a", "Triton A" },
    };

    ConsoleProcessor processor;
    for (const auto& c : cases)
    {
        processor.currentDesk = c.desk;
        EXPECT_EQ (typed (processor, c.id, c.text), c.shows) << c.id << " = \"" << c.text << "\" on desk " << c.desk;
    }
}

// Every text the gate's time knobs show reads back to a value that shows it.
TEST (ValueReading, GateTimesReadBackToThemselves)
{
    ConsoleProcessor processor;
    for (const char* id : { "gate_release", "gate_hold" })
    {
        auto* p = processor.apvts.getParameter (id);
        for (float v = 0.0f; v <= 1.0f; v += 0.0031f)
        {
            const auto text = p->getText (v, 100);
            EXPECT_EQ (p->getText (p->getValueForText (text), 100), text) << id << " at " << v;
        }
    }
}

// Text that cannot be read leaves every parameter where it is, whatever it holds.
TEST (ValueReading, UnreadableTextChangesNothing)
{
    const char* const garbage[] = { "", "banana", "12 parsecs", "k", "-", "4:2", "Q", "--6", "6 dB dB", "nan", "inf" };

    ConsoleProcessor processor;
    juce::Random random (7);
    for (auto* param : processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (p, nullptr);
        p->setValue (p->convertTo0to1 (p->convertFrom0to1 (random.nextFloat()))); // a value the host could set
        const float before = p->getValue();
        for (const char* text : garbage)
            EXPECT_EQ (p->getValueForText (text), before) << p->getName (100) << " read \"" << text << "\"";
    }
}

// A desk without the control, or a word the control does not have, reads nothing.
TEST (ValueReading, WordsTheDeskDoesNotHaveReadNothing)
{
    EXPECT_FALSE (valuetext::readHighPass (cs::desk (autopro), "80 Hz")); // no high-pass on this desk
    EXPECT_FALSE (valuetext::readBandFreq (cs::desk (sol), 1, "1 kHz"));  // no LMF
    EXPECT_FALSE (valuetext::readBandWidth (cs::desk (triton), 1, "Q 2")); // fixed width
    EXPECT_FALSE (valuetext::readRelease (cs::desk (solid), "Auto"));     // no automatic release
    EXPECT_FALSE (valuetext::readBandFreq (cs::desk (solid), 1, "0 Hz"));
    EXPECT_FALSE (valuetext::readBandFreq (cs::desk (solid), 1, "-2 kHz"));
    EXPECT_FALSE (valuetext::readDesk ("Sol"));

    // A position read from text lies on the parameter's grid.
    const auto p = valuetext::readBandFreq (cs::desk (solid), 1, "1234 Hz");
    ASSERT_TRUE (p);
    EXPECT_FLOAT_EQ (*p, valuetext::positionStep * std::round (*p / valuetext::positionStep));
}
