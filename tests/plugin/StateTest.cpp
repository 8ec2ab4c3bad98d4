#include "ProcessorFixture.h"
#include "StateBounds.h"
#include "../StateBlocks.h"

#include <cstring>
#include <limits>
#include <vector>
#include <atomic>
#include <thread>

namespace
{
// Wraps text in the binary layout JUCE uses for plug-in state. The text must be well-formed
// because the parsed element is dereferenced, so broken XML has to be put into a block by hand, as
// RejectedBlocksChangeNothing does.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void load (ConsoleProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Everything a song restores, to compare before and after a load.
struct Snapshot
{
    // Normalised values from 0 to 1 in the processor's own parameter order. Two snapshots can be
    // compared by position because both processors build the same list.
    std::vector<float> values;
    int32_t seed;
    int preset;
    int desk;

    explicit Snapshot (ConsoleProcessor& p) : seed (p.seed()), preset (p.bank.current()), desk (p.currentDesk.load())
    {
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
    }

    // Floats are compared exactly, so even a rounding difference in one parameter counts as a
    // change. A NaN among the values makes a snapshot differ even from itself. Whether the preset
    // is edited is not part of the comparison.
    bool operator== (const Snapshot& o) const
    {
        return values == o.values && seed == o.seed && preset == o.preset && desk == o.desk;
    }
};
} // namespace

TEST (State, SaveThenLoadRestoresEveryValueTheSeedAndThePreset)
{
    ConsoleProcessor a;
    a.setCurrentProgram (9); // "Sol 69 Rock Vocal"
    setParam (a, "drive", 7.5f);
    setParam (a, "compare", 1.0f);
    a.timerCallback(); // a's own desk follows its parameter
    const auto block = saved (a);

    ConsoleProcessor b;
    // The instances must start with different seeds, or equal seeds after the load would prove
    // nothing.
    ASSERT_NE (b.seed(), a.seed());
    load (b, block);
    EXPECT_TRUE (Snapshot (b) == Snapshot (a));
    EXPECT_EQ (b.bank.current(), 9);
    // b never gets a timerCallback, so the load itself has to update currentDesk; leaving it to
    // the timer would show the old desk here.
    EXPECT_EQ (b.currentDesk.load(), 5) << "before any timer tick";
}

TEST (State, BlockIsMagicLengthOneLineOfXmlAndAZero)
{
    ConsoleProcessor processor;
    processor.setCurrentProgram (3);
    const auto block = saved (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();

    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) size - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAMSELConsoleState ")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("seed=\"" + juce::String (processor.seed()) + "\""));
    EXPECT_TRUE (text.contains ("preset=\"3\""));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 42);
    EXPECT_EQ (xml->getChildByAttribute ("id", "desk")->getDoubleAttribute ("value"), 2.0); // "AutoPro 550 Desk"
}

TEST (State, RootTagMatchesIgnoringCase)
{
    ConsoleProcessor processor;
    load (processor, blockFromXml ("<tamselconsolestate seed=\"77\"><PARAM id=\"drive\" value=\"4\"/></tamselconsolestate>"));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 4.0f);
    EXPECT_EQ (processor.seed(), 77);
}

TEST (State, OnlyAStoredSeedInTheDrawnRangeReplacesTheFreshOne)
{
    // 2147483632 is the last seed accepted and 2147483633 the first refused. Cut to 32 bits,
    // 4294967297 would become 1 and 99999999999 would become 1215752191, both inside the range, so
    // the size has to be judged before the number is narrowed.
    const struct
    {
        const char* seedAttribute;
        // 0 can mark a refused seed because 0 is itself outside the range.
        int32_t expected; // 0: keep the fresh seed
    } cases[] = { { "seed=\"123\"", 123 },        { "seed=\"2147483632\"", 2147483632 }, { "seed=\"0\"", 0 },
                  { "seed=\"-5\"", 0 },          { "seed=\"abc\"", 0 },                 { "", 0 },
                  // Beyond what an instance draws: the seed it reports could not be given back.
                  { "seed=\"2147483633\"", 0 }, { "seed=\"2147483647\"", 0 },           { "seed=\"4294967297\"", 0 },
                  { "seed=\"99999999999\"", 0 } };

    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        const auto fresh = processor.seed();
        load (processor, blockFromXml ("<TAMSELConsoleState " + juce::String (c.seedAttribute)
                                       + "><PARAM id=\"drive\" value=\"2\"/></TAMSELConsoleState>"));
        // The drive value shows that the block was loaded, so a kept seed means that only the
        // attribute was refused.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 2.0f) << c.seedAttribute;
        EXPECT_EQ (processor.seed(), c.expected != 0 ? c.expected : fresh) << c.seedAttribute;
    }
}

// The same range holds for a seed set in code (the renderer's --seed, New Channel).
TEST (State, ASeedSetOutsideTheDrawnRangeIsIgnored)
{
    ConsoleProcessor processor;
    processor.setSeed (123);
    // maxSeed + 1 does not overflow, because maxSeed lies 15 below the int32_t limit.
    for (int32_t outside : { 0, -5, ConsoleProcessor::maxSeed + 1, std::numeric_limits<int32_t>::max() })
    {
        processor.setSeed (outside);
        EXPECT_EQ (processor.seed(), 123) << outside;
    }
    processor.setSeed (ConsoleProcessor::maxSeed);
    EXPECT_EQ (processor.seed(), ConsoleProcessor::maxSeed);
}

TEST (State, RejectedBlocksChangeNothing)
{
    ConsoleProcessor source;
    setParam (source, "drive", 9.0f);
    const auto good = saved (source);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // Copies the good block and overwrites bytes 4 to 7 in little-endian order. Magic and text
    // stay intact, so the length is the only thing wrong.
    auto withLength = [&] (uint32_t length)
    {
        juce::MemoryBlock b (good);
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &le, 4);
        return b;
    };
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[1] = 'X';

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();                                         // empty
    blocks.emplace_back (goodBytes, 5);                            // 5 bytes
    blocks.push_back (wrongMagic);                                 // wrong magic
    blocks.push_back (withLength (0));                             // zero length
    blocks.push_back (withLength ((uint32_t) good.getSize() + 10)); // claims more than it holds
    // The copied header still gives the full length, which half the bytes cannot hold.
    blocks.emplace_back (goodBytes, good.getSize() / 2);           // cut short inside the XML
    blocks.push_back (blockFromXml ("<OtherPlugin seed=\"5\"><PARAM id=\"drive\" value=\"1\"/></OtherPlugin>"));
    {
        // A well-formed header around text that is not XML.
        const std::string text = "<TAMSELConsoleState seed=\"5\"><PARAM id=";
        juce::MemoryBlock garbled;
        garbled.append (goodBytes, 4);
        const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t) text.size());
        garbled.append (&le, 4);
        garbled.append (text.data(), text.size());
        // Adds the zero byte that ends the text, which text.size() does not count. Header and
        // ending are then correct and only the XML is at fault.
        garbled.append ("", 1);
        blocks.push_back (garbled);
    }
    {
        // Found by the state fuzzer: bytes 0xff inside an attribute made the
        // XML reader read past the end of its text.
        juce::MemoryOutputStream notUtf8;
        EXPECT_TRUE (juce::Base64::convertFromBase64 (
            notUtf8, "VkMyIZ8AAAA8VEFNU0VMQ29uc29sZVN0YXRlIHNlZWQ9IjUiIHByZXNldD0iMyI+PFBBUkFNINFkPSJkcml2ZSIgdmFsdWU9Im5h"
                     "biIvPjxQQVJBTSBpZD0iY29tcF90aHJlc2giIHZhbHVlPSItaW5mIi8+PFBBUkFNIGlkPSJkZXNrIiB2YWx1ZT3/////////////"
                     "/////////////////////////////////////////////////////////////////////////////yIxIi8+PC9UQU1TRUxDb25z"
                     "b2xlU3RhdGU+AA=="));
        // Guards the encoded literal: a character lost while editing it could change the decoded
        // size, and the block would no longer test the same bytes.
        EXPECT_EQ (notUtf8.getDataSize(), 235u);
        blocks.push_back (notUtf8.getMemoryBlock());
    }
    // The fixed seed makes the block number in a failure message reproducible.
    juce::Random random (2024);
    for (int i = 0; i < 300; ++i)
    {
        // Sizes run from 0 to 399, so a block can also be too short to hold a header.
        juce::MemoryBlock b ((size_t) random.nextInt (400));
        random.fillBitsRandomly (b.getData(), b.getSize());
        // Even rounds get a header that agrees with the block's size, so that the text behind it
        // is put to the test as well. With fewer than 9 bytes the unsigned subtraction below would
        // wrap; exactly 9 gives a length of 0.
        if (i % 2 == 0 && b.getSize() >= 9)
        {
            std::memcpy (b.getData(), goodBytes, 4); // the magic, then random text
            const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t) b.getSize() - 9);
            std::memcpy (static_cast<char*> (b.getData()) + 4, &le, 4);
        }
        blocks.push_back (b);
    }

    ConsoleProcessor processor;
    // A preset and a moved knob take the processor off its starting state, so a load that merely
    // reset it would also show up as a change.
    processor.setCurrentProgram (4);
    setParam (processor, "output", -3.0f);
    const Snapshot before (processor);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        load (processor, blocks[i]);
        // This is an ASSERT because once one block has changed the processor, the comparisons
        // after it would fail too and hide which block did it.
        ASSERT_TRUE (Snapshot (processor) == before) << "block " << i;
        EXPECT_FALSE (ConsoleProcessor::isStateBlock (blocks[i].getData(), (int) blocks[i].getSize())) << i;
    }
    // The untouched block must pass, or an isStateBlock that refused everything would satisfy the
    // loop above.
    EXPECT_TRUE (ConsoleProcessor::isStateBlock (good.getData(), (int) good.getSize()));
}

TEST (State, AStoredPresetIndexOutsideTheListIsNoPresetButIsKept)
{
    // Index 24 counts as outside, so the list holds at most 24 presets. Growing it past that makes
    // this case fail.
    for (const char* index : { "99", "-7", "24" })
    {
        ConsoleProcessor processor;
        load (processor, blockFromXml ("<TAMSELConsoleState seed=\"5\" preset=\"" + juce::String (index)
                                       + "\"><PARAM id=\"desk\" value=\"2\"/></TAMSELConsoleState>"));
        EXPECT_EQ (processor.bank.current(), -1) << index;
        // The host is given program 0, a usable number, while the bank itself reports -1 for no
        // preset.
        EXPECT_EQ (processor.getCurrentProgram(), 0) << index;
        EXPECT_FALSE (processor.bank.isEdited());
        EXPECT_EQ (processor.currentDesk.load(), 2);

        // Saving again keeps what the song said.
        const auto block = saved (processor);
        EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)
                         .contains ("preset=\"" + juce::String (index) + "\""));
    }
}

// A damaged song may carry "nan" or "inf" where a number was; such a value
// restores the parameter's default instead of reaching the sound.
TEST (State, ANonFiniteStoredValueRestoresTheDefault)
{
    for (const char* text : { "nan", "-nan", "inf", "-inf", "NaN" })
    {
        ConsoleProcessor processor;
        load (processor, blockFromXml ("<TAMSELConsoleState seed=\"5\"><PARAM id=\"drive\" value=\"" + juce::String (text)
                                       + "\"/><PARAM id=\"comp_thresh\" value=\"" + juce::String (text)
                                       + "\"/><PARAM id=\"desk\" value=\"2\"/></TAMSELConsoleState>"));
        EXPECT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 0.0f) << text;
        // getDefaultValue is normalised, so it is converted to plain units before the comparison.
        // Asking the parameter keeps the test valid when the default is changed.
        EXPECT_EQ (processor.apvts.getRawParameterValue ("comp_thresh")->load(),
                   processor.apvts.getParameter ("comp_thresh")->convertFrom0to1 (
                       processor.apvts.getParameter ("comp_thresh")->getDefaultValue()))
            << text;
        EXPECT_EQ (processor.currentDesk.load(), 2) << "the rest of the song still loads";

        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // processBlock works in place, so the input is written again before each call. Only the
        // last block is checked, which gives a bad value time to travel through whatever the
        // processor remembers between blocks.
        for (int block = 0; block < 4; ++block)
        {
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, 0.1f), buffer.setSample (1, i, 0.1f);
            processor.processBlock (buffer, midi);
        }
        EXPECT_TRUE (std::isfinite (buffer.getSample (0, 100)) && std::isfinite (buffer.getSample (1, 100))) << text;
    }
}

// Found by the state fuzzer: an element that names an attribute twice. The
// first one counts, and the song saved again says the same.
TEST (State, AnAttributeGivenTwiceCountsOnceAndSavesTheSame)
{
    ConsoleProcessor first;
    load (first, blockFromXml ("<TAMSELConsoleState seed=\"9\"><PARAM id=\"hmf_q\" value=\"0.6\" value=\"0.3\"/>"
                               "<PARAM id=\"drive\" value=\"6\" id=\"mix\"/></TAMSELConsoleState>"));
    // Each element carries one repeated name: hmf_q gets 0.6 and then 0.3, and the second element
    // is called drive and then mix. The first one has to win for a value as well as for an id.
    const float q = first.apvts.getRawParameterValue ("hmf_q")->load();
    EXPECT_NEAR (q, 0.6f, 1e-6f);
    EXPECT_EQ (first.apvts.getRawParameterValue ("drive")->load(), 6.0f);

    ConsoleProcessor second;
    load (second, saved (first));
    // Exact here, although q was only near 0.6: what is saved is the value the parameter really
    // held, and that must survive the round trip unchanged.
    EXPECT_EQ (second.apvts.getRawParameterValue ("hmf_q")->load(), q);
    EXPECT_EQ (second.apvts.getRawParameterValue ("drive")->load(), 6.0f);
    EXPECT_EQ (second.apvts.getRawParameterValue ("mix")->load(), first.apvts.getRawParameterValue ("mix")->load());
}

// A host may leave a switch or a choice at an in-between value (0.3 is still
// "off"); a restore brings back exactly what the song stored, whatever was set.
TEST (State, ARestoreSetsEveryParameterToExactlyTheStoredValue)
{
    ConsoleProcessor a;
    a.setCurrentProgram (13);
    const auto block = saved (a);
    std::vector<float> stored;
    for (auto* p : a.getParameters())
        stored.push_back (p->getValue());

    ConsoleProcessor b;
    juce::Random random (31);
    // Puts every parameter somewhere from 0.05 up to 0.95, so none starts at an end. A restore
    // that skipped a switch because it already read as "off" would leave the odd value behind and
    // fail below.
    for (auto* p : b.getParameters())
        p->setValue (0.05f + 0.9f * random.nextFloat());
    load (b, block);
    for (int i = 0; i < b.getParameters().size(); ++i)
        EXPECT_EQ (b.getParameters()[i]->getValue(), stored[(size_t) i]) << b.getParameters()[i]->getName (64);
}

// A song's preset is edited or not by that preset's own values, whatever this
// instance loaded or edited before the song was opened.
TEST (State, ARestoredPresetIsEditedOnlyWhenItsValuesMovedFromThePresets)
{
    ConsoleProcessor source;
    source.bank.load (8);
    const auto clean = saved (source);
    setParam (source, "hpf", 160.0f);
    const auto edited = saved (source);
    source.bank.load (3);
    setParam (source, "compare", 1.0f); // not an edit
    const auto cleanWithCompare = saved (source);

    const struct
    {
        const char* before; // what the instance did before the song was opened
        const juce::MemoryBlock* song;
        bool isEdited;
    } cases[] = {
        { "nothing", &clean, false },         { "nothing", &edited, true },
        { "load 3", &clean, false },          { "load 3", &edited, true },
        { "load 8 and edit", &clean, false }, { "load 8 and edit", &edited, true },
        { "nothing", &cleanWithCompare, false },
    };
    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        // "load 8 and edit" takes both steps: the text after "load " is "8 and edit", whose
        // leading digits give 8, and its ending triggers the knob move. "nothing" takes neither.
        if (juce::String (c.before).startsWith ("load"))
            processor.bank.load (juce::String (c.before).fromFirstOccurrenceOf ("load ", false, false).getIntValue());
        if (juce::String (c.before).endsWith ("edit"))
            setParam (processor, "lf_gain", 6.0f);
        load (processor, *c.song);
        EXPECT_EQ (processor.bank.isEdited(), c.isEdited) << c.before << ", song " << (c.song == &edited ? "edited" : "clean");

        // Moving a knob and back after the restore is judged the same way.
        auto* drive = processor.apvts.getParameter ("drive");
        const float held = drive->getValue();
        drive->setValueNotifyingHost (held + 0.1f);
        EXPECT_TRUE (processor.bank.isEdited());
        // Puts back the exact value held. The answer has to come from comparing all values with
        // the preset: a flag raised by the move would stay up for the clean songs, and one lowered
        // by the return would forget the edit in the edited song.
        drive->setValueNotifyingHost (held);
        EXPECT_EQ (processor.bank.isEdited(), c.isEdited);
    }
}

// The XML reader goes one call deeper per nested element, expands the
// entities a DOCTYPE declares and reads a character reference into an int:
// a song holding any of these could crash or freeze the host. Such blocks
// are refused before the reader sees them; how many elements lie side by
// side is no reason to refuse one.
TEST (State, BlocksBeyondWhatThePlugInWritesAreRefusedBeforeParsing)
{
    using stateBlocks::nested;
    std::string flat = "<TAMSELConsoleState seed=\"5\">";
    for (int i = 0; i < 300; ++i)
        flat += "<PARAM id=\"drive\" value=\"" + std::to_string (7 + i % 2) + "\"/>";
    flat += "</TAMSELConsoleState>";
    auto withDrive = [] (const std::string& value)
    { return "<TAMSELConsoleState seed=\"5\"><PARAM id=\"drive\" value=\"" + value + "\"/></TAMSELConsoleState>"; };

    const struct
    {
        const char* what;
        std::string text;
        float drive; // what Drive holds after the load; NaN for a block refused
    } cases[] = {
        { "40000 nested elements", nested (40000), NAN },
        { "nested one level too deep", nested (stateBounds::maxDepth), NAN },
        { "nested as deep as allowed", nested (stateBounds::maxDepth - 1), 3.0f },
        { "300 elements side by side: the first counts", flat, 7.0f },
        { "an entity that expands itself",
          "<!DOCTYPE TAMSELConsoleState [<!ENTITY e \"&e;&e;\">]><TAMSELConsoleState seed=\"&e;\">"
          "<PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>",
          NAN },
        { "an entity that expands to elements",
          "<!DOCTYPE TAMSELConsoleState [<!ENTITY e \"<a>\">]><TAMSELConsoleState>&e;&e;"
          "<PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>",
          NAN },
        { "a comment", "<TAMSELConsoleState><!-- hi --><PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>", NAN },
        { "oversized", "<TAMSELConsoleState seed=\"" + std::string ((1 << 20) + 1, '1') + "\"><PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>", NAN },
        { "a character reference that overflows an int", withDrive ("&#99999999999999;"), NAN },
        { "a hexadecimal one too long", withDrive ("&#x1234567;"), NAN },
        { "a reference to half a character", withDrive ("&#55296;"), NAN },
        { "a reference to zero", withDrive ("&#0;"), NAN },
        { "an overlong form", "<TAMSELConsoleState seed=\"5\" userPreset=\"\xe0\x9e\x89\"><PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>", NAN },
        { "an unknown entity", withDrive ("&nbsp;"), NAN },
        { "text between elements", "<TAMSELConsoleState>hello<PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>", NAN },
        { "an unquoted attribute", "<TAMSELConsoleState><PARAM id=drive value=\"7\"/></TAMSELConsoleState>", NAN },
        { "a '<' in an attribute", withDrive ("<7"), NAN },
        { "a second root", withDrive ("7") + "<a/>", NAN },
        { "a stray closing tag first", "</a>" + withDrive ("7"), NAN },
        { "the references the writer makes",
          "<TAMSELConsoleState seed=\"5\" userPreset=\"a&amp;b&lt;&gt;&quot;&apos;&#233;&#x1F3B8;\">"
          "<PARAM id=\"drive\" value=\"7\"/></TAMSELConsoleState>",
          7.0f },
        { "a plain state", nested (0), 3.0f },
        { "with a header and spaces", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n <TAMSELConsoleState seed = '5' >\n"
                                      "  <PARAM id=\"drive\" value=\"3\" />\n</TAMSELConsoleState >\n", 3.0f },
    };

    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        const Snapshot before (processor);
        const auto block = stateBlocks::around (c.text);
        const bool loads = ! std::isnan (c.drive);
        EXPECT_EQ (ConsoleProcessor::isStateBlock (block.getData(), (int) block.getSize()), loads) << c.what;
        const auto found = processor.loadState (block.getData(), (int) block.getSize());
        EXPECT_EQ (found.loaded(), loads) << c.what << ": " << found.refused;
        if (loads)
            EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), c.drive) << c.what;
        else
            EXPECT_TRUE (Snapshot (processor) == before) << c.what;
    }
}

// Some hosts restore songs on worker threads with small stacks: the deepest
// block the bound lets through still reads on a 256 kB stack.
TEST (State, TheDeepestBlockAllowedReadsOnASmallStack)
{
    const auto block = stateBlocks::around (stateBlocks::nested (stateBounds::maxDepth - 1));

    struct Reader : juce::Thread
    {
        explicit Reader (const juce::MemoryBlock& b) : juce::Thread ("state reader", 256 * 1024), block (b) {}
        void run() override { accepted = ConsoleProcessor::isStateBlock (block.getData(), (int) block.getSize()); }
        const juce::MemoryBlock& block;
        std::atomic<bool> accepted { false };
    } reader (block);
    ASSERT_TRUE (reader.startThread());
    ASSERT_TRUE (reader.waitForThreadToExit (10000));
    EXPECT_TRUE (reader.accepted);
}

// A song cut short just after its root's name (or a root with nothing in it)
// parses as XML, but holds no parameter: loading it would reset them all.
TEST (State, ARootWithoutParametersChangesNothing)
{
    ConsoleProcessor processor;
    setParam (processor, "desk", 5.0f);
    setParam (processor, "drive", 15.0f);
    const Snapshot before (processor);
    for (const char* text : { "<TAMSELConsoleState", "<TAMSELConsoleState/>", "<TAMSELConsoleState seed=\"7\"></TAMSELConsoleState>",
                              "<TAMSELConsoleState><OTHER id=\"drive\" value=\"2\"/></TAMSELConsoleState>" })
    {
        SCOPED_TRACE (text);
        const auto block = blockFromXml (text);
        EXPECT_FALSE (ConsoleProcessor::isStateBlock (block.getData(), (int) block.getSize()));
        load (processor, block);
        EXPECT_TRUE (Snapshot (processor) == before);
    }
}

// Knobs dragged in the editor while the host saves the song on its own
// thread, just after a song made before some of them existed was opened:
// every value the editor gives stays until it gives the next. A save that
// wrote its values into the framework's tree would, the first time it wrote
// a parameter the song did not hold, set it on the host's thread to a value
// it had read a moment before.
TEST (State, EditsMadeWhileTheHostSavesAreNeverTakenBack)
{
    struct WritesFromOtherThreads : juce::AudioProcessorParameter::Listener
    {
        const std::thread::id editorThread = std::this_thread::get_id();
        std::atomic<int> count { 0 };
        void parameterValueChanged (int, float) override
        {
            if (std::this_thread::get_id() != editorThread)
                count.fetch_add (1);
        }
        void parameterGestureChanged (int, bool) override {}
    } writes;

    // Older songs lack the gate's timing; a damaged one may hold an element without a value.
    const auto olderSong = stateBlocks::around ("<TAMSELConsoleState seed=\"5\"><PARAM id=\"desk\" value=\"2\"/>"
                                                "<PARAM id=\"drive\"/></TAMSELConsoleState>");
    ConsoleProcessor p;
    const char* const edited[] = { "gate_release", "gate_hold", "drive" };
    for (const char* id : edited)
        p.apvts.getParameter (id)->addListener (&writes);

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 };
    std::thread host ([&]
    {
        while (! done.load())
        {
            juce::MemoryBlock song;
            p.getStateInformation (song);
            saves.fetch_add (1);
        }
    });
    while (saves.load() == 0)
        std::this_thread::yield();

    for (int round = 0; round < 300; ++round)
    {
        load (p, olderSong);
        for (const char* id : edited)
        {
            auto* param = p.apvts.getParameter (id);
            param->beginChangeGesture();
            // Long enough for a save or two to come in between.
            const int atStart = saves.load();
            for (int step = 0; step < 20000 && saves.load() < atStart + 2; ++step)
                param->setValueNotifyingHost ((float) (step % 100 + 1) / 101.0f);
            // Back where the song leaves it, so that the next load has nothing to set.
            param->setValueNotifyingHost (param->getDefaultValue());
            param->endChangeGesture();
        }
    }
    done = true;
    host.join();
    for (const char* id : edited)
        p.apvts.getParameter (id)->removeListener (&writes);

    EXPECT_EQ (writes.count.load(), 0) << "parameters set on the host's thread during " << saves.load() << " saves";
}

// A host saving on one thread while another restores songs (a session
// switching songs while an autosave runs) saves one song or the other, whole.
TEST (State, ASaveDuringALoadHoldsOneWholeSong)
{
    const auto songA = stateBlocks::around ("<TAMSELConsoleState seed=\"11\"><PARAM id=\"drive\" value=\"3\"/>"
                                            "<PARAM id=\"desk\" value=\"2\"/><PARAM id=\"lf_gain\" value=\"5\"/></TAMSELConsoleState>");
    const auto songB = stateBlocks::around ("<TAMSELConsoleState seed=\"22\"><PARAM id=\"drive\" value=\"9\"/>"
                                            "<PARAM id=\"desk\" value=\"4\"/><PARAM id=\"lf_gain\" value=\"-5\"/></TAMSELConsoleState>");
    ConsoleProcessor p;
    load (p, songA);
    std::atomic<bool> done { false };
    std::atomic<int> count { 0 };
    std::vector<juce::MemoryBlock> songs;
    std::thread host ([&]
    {
        while (! done.load() && songs.size() < 300)
        {
            songs.push_back (saved (p));
            count.fetch_add (1);
        }
    });
    while (count.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 200 || (count.load() < 300 && i < 100000); ++i)
        load (p, i % 2 == 0 ? songB : songA);
    done = true;
    host.join();
    for (const auto& song : songs)
    {
        ConsoleProcessor reopened;
        load (reopened, song);
        auto raw = [&reopened] (const char* id) { return reopened.apvts.getRawParameterValue (id)->load(); };
        const bool a = reopened.seed() == 11 && raw ("drive") == 3.0f && raw ("desk") == 2.0f && raw ("lf_gain") == 5.0f;
        const bool b = reopened.seed() == 22 && raw ("drive") == 9.0f && raw ("desk") == 4.0f && raw ("lf_gain") == -5.0f;
        ASSERT_TRUE (a || b) << reopened.seed() << " " << raw ("drive") << " " << raw ("desk") << " " << raw ("lf_gain");
    }
}
