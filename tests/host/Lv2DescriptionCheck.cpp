// The built LV2 bundle's description, read with lilv as LV2 hosts read it.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <lilv/lilv.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const juce::File bundle = juce::File (VUVEZED_LV2_FOLDER).getChildFile ("TAMSEL Vuvezed.lv2");

// One lilv world with the built bundle loaded, and a few names to ask it with.
struct Described
{
    LilvWorld* world = lilv_world_new();
    LilvNode* plugin = lilv_new_uri (world, VUVEZED_LV2_URI);

    Described()
    {
        // The LV2 core bundle names the plug-in classes, as in any host's world
        // (package lv2-dev); then the built bundle, and no installed copy of it.
        for (const auto& folder : { juce::File ("/usr/lib/lv2/core.lv2"), bundle })
        {
            const auto path = folder.getFullPathName() + "/";
            LilvNode* where = lilv_new_file_uri (world, nullptr, path.toRawUTF8());
            lilv_world_load_bundle (world, where);
            lilv_node_free (where);
        }
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);
    }
    ~Described()
    {
        for (auto* node : owned)
            lilv_node_free (node);
        lilv_node_free (plugin);
        lilv_world_free (world);
    }

    // Every object of (subject, predicate).
    std::vector<const LilvNode*> objects (const LilvNode* subject, const char* predicate)
    {
        LilvNode* p = lilv_new_uri (world, predicate);
        std::vector<const LilvNode*> found;
        if (LilvNodes* nodes = lilv_world_find_nodes (world, subject, p, nullptr))
        {
            LILV_FOREACH (nodes, i, nodes)
            {
                owned.push_back (lilv_node_duplicate (lilv_nodes_get (nodes, i)));
                found.push_back (owned.back());
            }
            lilv_nodes_free (nodes);
        }
        lilv_node_free (p);
        return found;
    }

    float number (const LilvNode* subject, const char* predicate)
    {
        const auto found = objects (subject, predicate);
        return found.empty() ? std::nanf ("") : lilv_node_as_float (found.front());
    }

    std::vector<LilvNode*> owned; // what objects() handed out, freed with the world

    Described (const Described&) = delete;
    Described& operator= (const Described&) = delete;
};

const char* const lv2 = "http://lv2plug.in/ns/lv2core#";
std::string in (const char* ns, const char* name) { return std::string (ns) + name; }
} // namespace

TEST (Lv2Description, ClassLicenceScalePointsAndNoEmptyAddresses)
{
    Described d;
    const LilvPlugins* all = lilv_world_get_all_plugins (d.world);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (all, d.plugin);
    ASSERT_NE (plugin, nullptr) << bundle.getFullPathName();

    // Filed among EQ or dynamics plug-ins, not as a bare plug-in.
    const std::string cls = lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin)));
    EXPECT_NE (cls, in (lv2, "Plugin"));
    EXPECT_TRUE (cls == in (lv2, "EQPlugin") || cls == in (lv2, "DynamicsPlugin")) << cls;

    EXPECT_FALSE (d.objects (d.plugin, "http://usefulinc.com/ns/doap#license").empty());

    // Every scale point inside its parameter's declared range; the desks by name at 0..5.
    const char* const desks[] = { "Solid 4E", "Melbourn 80", "AutoPro 550", "Triton A", "Nashville 32", "Sol 69" };
    int checked = 0;
    LilvNode* parameterClass = lilv_new_uri (d.world, in (lv2, "Parameter").c_str());
    LilvNode* type = lilv_new_uri (d.world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNodes* subjects = lilv_world_find_nodes (d.world, nullptr, type, parameterClass);
    ASSERT_NE (subjects, nullptr);
    LILV_FOREACH (nodes, i, subjects)
    {
        const LilvNode* parameter = lilv_nodes_get (subjects, i);
        const std::string id = lilv_node_as_uri (parameter);
        const float low = d.number (parameter, in (lv2, "minimum").c_str());
        const float high = d.number (parameter, in (lv2, "maximum").c_str());
        for (const LilvNode* point : d.objects (parameter, in (lv2, "scalePoint").c_str()))
        {
            const float value = d.number (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
            const auto labels = d.objects (point, "http://www.w3.org/2000/01/rdf-schema#label");
            ASSERT_FALSE (labels.empty()) << id;
            const std::string label = lilv_node_as_string (labels.front());
            EXPECT_GE (value, low) << id << " " << label;
            EXPECT_LE (value, high) << id << " " << label;
            if (id.size() >= 5 && id.compare (id.size() - 5, 5, ":desk") == 0)
            {
                ASSERT_TRUE (value >= 0.0f && value <= 5.0f && value == std::floor (value)) << label << " at " << value;
                EXPECT_EQ (label, desks[(int) value]) << "at " << value;
            }
            ++checked;
        }
    }
    lilv_nodes_free (subjects);
    lilv_node_free (type);
    lilv_node_free (parameterClass);
    EXPECT_GE (checked, 6 + 2 * 10) << "the desk's six names and the switches' on and off";

    // The quality settings are marked as no host's to automate; the knobs are not.
    for (const char* id : { "quality", "render_quality", "drive" })
    {
        LilvNode* parameter = lilv_new_uri (d.world, (std::string (VUVEZED_LV2_URI) + ":" + id).c_str());
        bool marked = false;
        for (const LilvNode* property : d.objects (parameter, in (lv2, "portProperty").c_str()))
            marked = marked || std::string (lilv_node_as_uri (property)) == "http://lv2plug.in/ns/ext/port-props#notAutomatic";
        EXPECT_EQ (marked, std::string (id) != "drive") << id;
        lilv_node_free (parameter);
    }

    // No empty IRI anywhere: an empty homepage or mailbox reads as the file itself.
    for (const char* file : { "dsp.ttl", "manifest.ttl" })
        EXPECT_FALSE (bundle.getChildFile (file).loadFileAsString().contains ("<>")) << file;
}

TEST (Lv2Description, TheReferenceToolListsTheTwentyFourPresets)
{
    juce::ChildProcess info;
    const auto env = "LV2_PATH=" + juce::File (VUVEZED_LV2_FOLDER).getFullPathName();
    ASSERT_TRUE (info.start (juce::StringArray { "env", env, "lv2info", VUVEZED_LV2_URI }));
    const auto out = info.readAllProcessOutput();
    ASSERT_TRUE (out.contains ("Presets:")) << out;
    const auto presets = out.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("Port 0:", false, false);
    int n = 0;
    for (const auto& line : juce::StringArray::fromLines (presets))
        n += line.trim().isNotEmpty();
    EXPECT_EQ (n, 24) << presets;
    EXPECT_TRUE (presets.contains ("Start: Default (Solid 4E, clean)"));
}
