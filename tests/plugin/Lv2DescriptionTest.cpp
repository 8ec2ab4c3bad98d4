/*
 * Feeds short pieces of LV2 Turtle to lv2description::mend and looks for exact text in the string
 * it returns. Tabs, spaces and line ends are part of what is matched, so a change of layout in the
 * output fails these tests as surely as a change of content. Each test also mends its own result
 * again and expects the same string back, so mend has to recognise its own output.
 */
#include "Lv2Description.h"

#include <gtest/gtest.h>

namespace
{
// As the packaged framework writes it: a choice's scale points at 0 .. 1 of a
// 0..5 range, a switch, and the plug-in with an empty homepage and mailbox.
const char* const written = "plug:desk\n"
                            "\ta lv2:Parameter ;\n"
                            "\trdfs:label \"Desk\" ;\n"
                            "\tlv2:minimum 0 ;\n"
                            "\tlv2:maximum 5\t ;\n"
                            "\tlv2:portProperty lv2:enumeration ;\n"
                            "\tlv2:scalePoint [\n"
                            "\t\trdfs:label \"Solid 4E\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                            "\t\trdfs:label \"Melbourn 80\" ;\n\t\trdf:value 0.2 ;\n\t], [\n"
                            "\t\trdfs:label \"AutoPro 550\" ;\n\t\trdf:value 0.4 ;\n\t], [\n"
                            "\t\trdfs:label \"Triton A\" ;\n\t\trdf:value 0.6 ;\n\t], [\n"
                            "\t\trdfs:label \"Nashville 32\" ;\n\t\trdf:value 0.8 ;\n\t], [\n"
                            "\t\trdfs:label \"Sol 69\" ;\n\t\trdf:value 1 ;\n\t] .\n"
                            "\n"
                            "plug:noise\n"
                            "\ta lv2:Parameter ;\n"
                            "\tlv2:minimum 0 ;\n"
                            "\tlv2:maximum 1\t ;\n"
                            "\tlv2:scalePoint [\n"
                            "\t\trdfs:label \"Off\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                            "\t\trdfs:label \"On\" ;\n\t\trdf:value 1 ;\n\t] .\n"
                            "\n"
                            "<http://tamsel.dev/plugins/vuvezed>\n"
                            "\ta lv2:Plugin ;\n"
                            "\tdoap:name \"TAMSEL Vuvezed\" ;\n"
                            "\tdoap:maintainer [\n"
                            "\t\ta foaf:Person ;\n"
                            "\t\tfoaf:name \"TAMSEL\" ;\n"
                            "\t\tfoaf:homepage <> ;\n"
                            "\t\tfoaf:mbox <> ;\n"
                            "\t] .\n";

// Counts the places where `part` begins in `text`, so a test can demand an exact number where a
// plain find would only show that there is at least one.
size_t count (const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping matches count too: "aa"
    // is found twice in "aaa".
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST (Lv2Description, DesksAtTheirIndicesTheClassTheLicenceAndNoEmptyAddresses)
{
    const auto mended = lv2description::mend (written);
    // A point at k/5 of the 0 to 5 range has to come back as k, as 0.4 * 5 gives 2. The " ;" after
    // the number belongs to the search: without it, looking for 0 would also hit a leftover 0.2.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (count (mended, "\t\trdf:value " + std::to_string (k) + " ;\n"), k <= 1 ? 2u : 1u) << k; // 0 and 1 also on the switch
    EXPECT_EQ (count (mended, "rdf:value 0.2"), 0u);
    // The counts above don't say which point holds which number, so the label is matched together
    // with its value. The last desk goes from 1 to 5, the top of its range.
    EXPECT_NE (mended.find ("\"Sol 69\" ;\n\t\trdf:value 5 ;"), std::string::npos);
    // The same written 1 stays 1 here, because this parameter's maximum is 1.
    EXPECT_NE (mended.find ("\"On\" ;\n\t\trdf:value 1 ;"), std::string::npos) << "a switch keeps 0 and 1";
    EXPECT_NE (mended.find ("a lv2:Plugin , lv2:EQPlugin , lv2:DynamicsPlugin ;"), std::string::npos);
    // The input names no licence, so exactly one has to be added.
    EXPECT_EQ (count (mended, "doap:license <https://spdx.org/licenses/GPL-3.0-or-later>"), 1u);
    EXPECT_EQ (mended.find ("<>"), std::string::npos);
    // The name stands in the same maintainer block as the empty addresses and has to survive their
    // removal.
    EXPECT_NE (mended.find ("foaf:name \"TAMSEL\""), std::string::npos);

    // The desk values already run from 0 to 5 by now. Scaling them a second time would turn 1 into
    // 5 and 5 into 25.
    EXPECT_EQ (lv2description::mend (mended), mended) << "mending twice changes nothing more";
}

// The settings a host must not automate carry pprop:notAutomatic among their
// port properties, or as their only one; the others do not.
TEST (Lv2Description, SettingsNoHostMayAutomateSaySo)
{
    // Three cases in one text: a parameter that already has a port property, one that has none,
    // and one that must stay as it is.
    const std::string text = "plug:quality\n"
                             "\ta lv2:Parameter ;\n"
                             "\tlv2:minimum 0 ;\n"
                             "\tlv2:maximum 2\t ;\n"
                             "\tlv2:portProperty lv2:enumeration ;\n"
                             "\tlv2:scalePoint [\n"
                             "\t\trdfs:label \"Standard (2x)\" ;\n\t\trdf:value 0 ;\n\t] .\n"
                             "\n"
                             "plug:render_quality\n"
                             "\ta lv2:Parameter ;\n"
                             "\tlv2:minimum 0 ;\n"
                             "\tlv2:maximum 3\t .\n"
                             "\n"
                             "plug:drive\n"
                             "\ta lv2:Parameter ;\n"
                             "\tlv2:minimum -12 ;\n"
                             "\tlv2:maximum 24\t .\n";
    const auto mended = lv2description::mend (text);
    // The new property joins the existing list after a comma, and enumeration stays in front.
    EXPECT_NE (mended.find ("plug:quality\n\ta lv2:Parameter ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n"
                            "\tlv2:portProperty lv2:enumeration , pprop:notAutomatic ;\n"),
               std::string::npos)
        << mended;
    // With no list to join, a whole portProperty line goes in directly below the type line, ahead
    // of the minimum.
    EXPECT_NE (mended.find ("plug:render_quality\n\ta lv2:Parameter ;\n\tlv2:portProperty pprop:notAutomatic ;\n"),
               std::string::npos)
        << mended;
    // Two in all, one for each quality setting, which leaves none for drive.
    EXPECT_EQ (count (mended, "notAutomatic"), 2u) << mended;
    EXPECT_EQ (lv2description::mend (mended), mended) << "mending twice changes nothing more";
}

// The framework's plug-in reads every audio input it declares, so the key's
// ports, which it writes as optional, become ports a host must connect, and
// side-chain ports, so a host feeds them from another track.
TEST (Lv2Description, TheKeysPortsAreOnesAHostMustConnect)
{
    // These lines are used both in the input and in the expected output, so they must pass through
    // mend unchanged.
    const std::string port = "\t\ta lv2:InputPort , lv2:AudioPort ;\n"
                             "\t\tlv2:index 5 ;\n"
                             "\t\tlv2:symbol \"audio_in_3\" ;\n"
                             "\t\tlv2:name \"Audio In 3\" ;\n"
                             "\t\tpg:group plug:input_group_2 ;\n";
    const std::string text = "<http://tamsel.dev/plugins/vuvezed>\n"
                             "\tlv2:port [\n"
                             + port + "\t\tlv2:portProperty lv2:connectionOptional ;\n"
                             "\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#left> ;\n\t] .\n";
    const auto mended = lv2description::mend (text);
    EXPECT_EQ (mended.find ("connectionOptional"), std::string::npos) << mended;
    // The side-chain property takes the place of the optional one, between the group and the
    // designation.
    EXPECT_NE (mended.find (port + "\t\tlv2:portProperty lv2:isSideChain ;\n"
                                   "\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#left> ;\n"),
               std::string::npos)
        << mended;
    EXPECT_EQ (lv2description::mend (mended), mended) << "mending twice changes nothing more";

    // The main input's ports are no side-chain.
    std::string mainPort = text;
    // Both names are 13 characters long. The group is the only thing changed, so it alone must
    // decide whether the port counts as a side-chain.
    mainPort.replace (mainPort.find ("input_group_2"), 13, "input_group_1");
    EXPECT_EQ (lv2description::mend (mainPort).find ("isSideChain"), std::string::npos);
}
