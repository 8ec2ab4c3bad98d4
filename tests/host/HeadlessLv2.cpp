// The LV2 side of the headless host: the bundle through lilv, as LV2 hosts
// load it, and the plug-in's X11 UI through its descriptor.

#include "HeadlessHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace
{
// Gives each distinct URI a number, counted from 1, and keeps it for the object's lifetime. The
// map and the vector grow together in map(), so a number leads back to its URI. Both feature
// structs hold `this`, so the object has to stay at one address once they are handed out.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        // For a known URI emplace inserts nothing and returns the old entry. The first URI gets 1,
        // the second 2; asking for the first again offers 3, which is dropped, and returns 1.
        const auto [entry, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        if (added)
            uris.push_back (entry->first);
        return entry->second;
    }
    // Numbers start at 1, so number n sits at index n - 1; 0 and numbers not yet handed out give
    // null.
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    // LV2 takes plain C function pointers, so these lambdas capture nothing and get the object
    // back through the handle.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri)
                           { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap reverse { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id)
                             { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// An atom sequence port's buffer: empty going in, room for the plug-in's messages coming out.
struct AtomBuffer
{
    // Atoms need 64-bit alignment, which a plain char array would not promise.
    alignas (8) char bytes[8192] = {};
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (bytes); }
};

// One plug-in instance and all it points at. The order is open, prepare, then processing, state or
// editor calls, then release. The instance holds addresses of members here (options, controls,
// atom buffers), so they must outlive it.
class Lv2Plugin final : public HeadlessPlugin
{
public:
    Lv2Plugin() : world (lilv_world_new()) {}

    ~Lv2Plugin() override
    {
        // The instance goes first, because the plug-in description it was made from belongs to the
        // world.
        release();
        lilv_world_free (world);
    }

    bool open (const std::string& bundle, const std::string& uriText, std::string& error)
    {
        // A bundle is a directory, and its URI must end in a slash for the files inside to resolve
        // against it.
        auto* bundleUri = lilv_new_file_uri (world, nullptr, (bundle + "/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);
        auto* uri = lilv_new_uri (world, uriText.c_str());
        // The world owns the plug-in found here, so it is kept as a bare pointer and not freed.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
        {
            error = "no plug-in " + uriText + " in " + bundle;
            return false;
        }
        return true;
    }

    // Instantiates, gives every atom and control port its memory, and activates. Audio ports are
    // only listed here; process() connects them. Call it once per object, since the port lists are
    // only appended to. After a false for the wrong audio port count the instance is still active
    // and needs release().
    bool prepare (double sampleRate, int maxBlock) override
    {
        blockLength = maxBlock;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &blockLength };
        // The zeroed entry ends the option list.
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return false;

        auto* audio = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        auto* input = lilv_new_uri (world, LILV_URI_INPUT_PORT);
        auto* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        const auto ports = lilv_plugin_get_num_ports (plugin);
        // Sized in full before the loop: the plug-in keeps the address of each element, and a
        // later resize could move them.
        controls.assign (ports, 0.0f);
        atoms.resize (ports);
        for (uint32_t p = 0; p < ports; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            const bool in = lilv_port_is_a (plugin, port, input);
            if (lilv_port_is_a (plugin, port, audio))
                (in ? audioIns : audioOuts).push_back (p);
            else if (lilv_port_is_a (plugin, port, atom))
            {
                atoms[p] = std::make_unique<AtomBuffer>();
                (in ? atomIns : atomOuts).push_back (p);
                lilv_instance_connect_port (instance, p, atoms[p]->bytes);
            }
            else
            {
                // Control ports (enabled, freewheel, latency) start at their defaults.
                LilvNode* value = nullptr;
                lilv_port_get_range (plugin, port, &value, nullptr, nullptr);
                controls[p] = value != nullptr ? lilv_node_as_float (value) : 0.0f;
                lilv_node_free (value);
                lilv_instance_connect_port (instance, p, &controls[p]);
            }
        }
        lilv_node_free (audio);
        lilv_node_free (input);
        lilv_node_free (atom);
        lilv_instance_activate (instance);
        active = true;
        return audioIns.size() == 4 && audioOuts.size() == 2;
    }

    bool process (const std::vector<const float*>& in, const std::vector<float*>& out, int samples) override
    {
        // Connected anew for each block, because the buffers belong to the caller and may differ
        // from call to call. Ports pair with channels in port index order.
        for (size_t i = 0; i < audioIns.size() && i < in.size(); ++i)
            lilv_instance_connect_port (instance, audioIns[i], const_cast<float*> (in[i]));
        for (size_t i = 0; i < audioOuts.size() && i < out.size(); ++i)
            lilv_instance_connect_port (instance, audioOuts[i], out[i]);
        const auto sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);
        for (auto p : atomIns)
        {
            auto* s = atoms[p]->sequence();
            // An empty sequence still counts its body header, so the size is 8 bytes, not 0.
            s->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
            s->body = { 0, 0 };
        }
        // An output port is offered as a chunk whose size is the room after the atom header: 8192
        // - 8 = 8184 bytes. The plug-in overwrites that header with what it wrote, so it has to be
        // set again before each run.
        for (auto p : atomOuts)
            atoms[p]->sequence()->atom = { (uint32_t) (sizeof (AtomBuffer) - sizeof (LV2_Atom)), chunkType };
        lilv_instance_run (instance, (uint32_t) samples);
        return true;
    }

    std::vector<char> saveState() override
    {
        // Only the plug-in's own state is stored; portValue supplies no control port values.
        auto* state = lilv_state_new_from_instance (plugin, instance, &urids.feature, nullptr, nullptr, nullptr,
                                                    nullptr, portValue, this, LV2_STATE_IS_POD, features);
        if (state == nullptr)
            return {};
        // The text spells URIs out instead of numbers, so another instance with its own UridMap
        // can read it.
        char* text = lilv_state_to_string (world, &urids.feature, &urids.reverse, state, "urn:vuvezed:state", nullptr);
        lilv_state_free (state);
        if (text == nullptr)
            return {};
        std::vector<char> saved (text, text + std::strlen (text));
        lilv_free (text);
        return saved;
    }

    bool restoreState (const std::vector<char>& saved) override
    {
        // The saved bytes carry no terminating zero; the string adds the one lilv's parser needs.
        const std::string text (saved.begin(), saved.end());
        auto* state = lilv_state_new_from_string (world, &urids.feature, text.c_str());
        if (state == nullptr)
            return false;
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
        lilv_state_free (state);
        return true;
    }

    std::string showEditor (unsigned long parent, int milliseconds, const std::function<std::string()>& look) override
    {
        // The UI's entry point is looked up in the plug-in's own library, and only its first
        // descriptor is tried.
        const auto descriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (
            dlsym (libraryHandle(), "lv2ui_descriptor"));
        const auto* ui = descriptorOf != nullptr ? descriptorOf (0) : nullptr;
        if (ui == nullptr)
            return "no UI descriptor";

        // Without a display of its own a host has no window to offer, and says so with a null one.
        LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
        // LV2 passes the X window number itself as the pointer value, so 0 becomes null.
        LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* uiFeatures[] = { &mapFeature, &instanceAccess, &parentFeature, &idleFeature, nullptr };

        LV2UI_Widget widget = nullptr;
        const auto* bundle = lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin));
        auto* handle = ui->instantiate (ui, lilv_node_as_uri (lilv_plugin_get_uri (plugin)), bundle,
                                        [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, this,
                                        &widget, uiFeatures);
        if (handle == nullptr)
            return "none";
        const auto* idle = static_cast<const LV2UI_Idle_Interface*> (
            ui->extension_data != nullptr ? ui->extension_data (LV2_UI__idleInterface) : nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        // The UI gets its event handling only through idle(), about every 10 ms: at most some 150
        // rounds for 1500 ms.
        while (std::chrono::steady_clock::now() < end)
        {
            if (idle != nullptr)
                idle->idle (handle);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        // look() has to run before cleanup, while the editor's window still exists.
        const std::string outcome = widget != nullptr ? "shown" + look() : "without a window";
        ui->cleanup (handle);
        return outcome;
    }

    void release() override
    {
        // Makes a second call harmless: the destructor calls release() again after the host has.
        if (instance == nullptr)
            return;
        if (active)
            lilv_instance_deactivate (instance);
        active = false;
        lilv_instance_free (instance);
        instance = nullptr;
    }

private:
    static const void* portValue (const char*, void*, uint32_t* size, uint32_t* type)
    {
        *size = 0;
        *type = 0;
        // Null with size and type 0 tells lilv that the port has no value to save.
        return nullptr;
    }

    // The plug-in's library, which holds its UI too.
    void* libraryHandle()
    {
        const auto* uri = lilv_node_as_uri (lilv_plugin_get_library_uri (plugin));
        char* path = lilv_file_uri_parse (uri, nullptr);
        // RTLD_NOLOAD returns the library only if it is already loaded, so this needs a live
        // instance and finds the very copy that instance runs from.
        void* library = dlopen (path, RTLD_NOW | RTLD_NOLOAD);
        lilv_free (path);
        return library;
    }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;
    int32_t blockLength = 512;
    UridMap urids;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedBlocks { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // LV2 feature lists end with a null pointer. Instantiation, saving and restoring all pass this
    // same list.
    const LV2_Feature* features[4] = { &mapFeature, &optionsFeature, &boundedBlocks, nullptr };
    std::vector<uint32_t> audioIns, audioOuts, atomIns, atomOuts;
    std::vector<float> controls;
    std::vector<std::unique_ptr<AtomBuffer>> atoms;
};
} // namespace

std::unique_ptr<HeadlessPlugin> loadLv2 (const std::string& bundle, const std::string& uri, std::string& error)
{
    auto plugin = std::make_unique<Lv2Plugin>();
    // On failure `error` is already filled in. Success means only that the plug-in was found;
    // prepare() creates the instance.
    if (! plugin->open (bundle, uri, error))
        return nullptr;
    return plugin;
}
