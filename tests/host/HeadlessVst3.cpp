// The VST3 side of the headless host: the module, its factory, the component
// and its controller as the SDK's interfaces give them, with the host's run
// loop for an editor.

#include "HeadlessHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <map>

using namespace Steinberg;

namespace Steinberg
{
// The SDK headers only declare each interface's iid. These macros supply the definitions, which
// the lookups below need at link time.
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
namespace Linux
{
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
DEF_CLASS_IID (IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace
{
// Objects of the host's that live as long as the program: counting references is not needed.
#define HOST_OBJECT_REFCOUNT                                                                                           \
    uint32 PLUGIN_API addRef() override { return 1; }                                                                  \
    uint32 PLUGIN_API release() override { return 1; }

// Answers a query for one interface or for plain FUnknown. Nothing is counted, because the host
// objects that call it ignore their reference counts.
template <typename Interface>
bool answers (const TUID asked, void** object, Interface* self)
{
    if (FUnknownPrivate::iidEqual (asked, Interface::iid) || FUnknownPrivate::iidEqual (asked, FUnknown::iid))
    {
        *object = self;
        return true;
    }
    return false;
}

class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* text = "vuvezed-headless-host";
        // The bound includes the terminator: 21 characters plus the zero fill 22 of the 128
        // places.
        for (size_t i = 0; i <= std::strlen (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        // A plug-in that asks the host for a message or attribute list gets null and this code, so
        // it has to manage without them.
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<Vst::IHostApplication> (asked, object, this))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }
    HOST_OBJECT_REFCOUNT
};

// What a desktop host gives an editor: a frame that can be resized and the
// run loop that hands it the events of its sockets and its timers.
class EditorFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        // No real window is resized here. The requested size goes straight back to the view as if
        // the host had granted it.
        return view != nullptr && size != nullptr ? view->onSize (size) : kInvalidArgument;
    }
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // The map holds one handler per descriptor, so registering a descriptor again replaces its
        // handler.
        handlers[fd] = handler;
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // One handler may watch several descriptors, so the whole map is searched. The iterator
        // that erase returns keeps the loop valid.
        for (auto i = handlers.begin(); i != handlers.end();)
            i = i->second == handler ? handlers.erase (i) : std::next (i);
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        // The clock starts at registration, so the first tick comes one interval later.
        // Registering the same handler again replaces its interval and restarts it.
        timers[handler] = { milliseconds, Clock::now() };
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (handler);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID asked, void** object) override
    {
        if (answers<IPlugFrame> (asked, object, this))
            return kResultOk;
        // The class has two interface bases, each with its own address. The cast picks the run
        // loop's, where a bare `this` stored in a void pointer would give the wrong table of
        // methods.
        if (FUnknownPrivate::iidEqual (asked, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    HOST_OBJECT_REFCOUNT

    // Hands out events and timer ticks for `milliseconds`.
    void run (int milliseconds)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
        while (Clock::now() < end)
        {
            // The list is rebuilt on every pass, because a callback may register or unregister
            // descriptors.
            std::vector<pollfd> fds;
            for (const auto& [fd, handler] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });
            // The 10 ms limit keeps the timers and the end time checked while no descriptor is
            // ready. With no handlers at all, it is simply a pause.
            poll (fds.data(), fds.size(), 10);
            // An earlier callback in this pass may have unregistered a later descriptor. The count
            // check skips it and keeps operator[] from inserting a null handler.
            for (const auto& p : fds)
                if ((p.revents & POLLIN) != 0 && handlers.count (p.fd) != 0)
                    handlers[p.fd]->onFDIsSet (p.fd);
            const auto now = Clock::now();
            for (auto& [handler, timer] : timers)
                if (now - timer.last >= std::chrono::milliseconds (timer.interval))
                {
                    // The next interval counts from this tick, so late ticks are not made up. With
                    // an interval of 16 ms, last at 0 and now at 25, the next is due at 41, not
                    // 32.
                    timer.last = now;
                    handler->onTimer();
                }
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        Linux::TimerInterval interval;
        Clock::time_point last;
    };
    // Both maps hold plain pointers that they do not own. A handler has to stay alive until it is
    // unregistered.
    std::map<int, Linux::IEventHandler*> handlers;
    std::map<Linux::ITimerHandler*, Timer> timers;
};

// Given to both component and controller as their context. It is global so that it outlives any
// plug-in that keeps the pointer.
HostApplication hostApplication;

// Holds one plug-in instance through open, prepare, process and release. Each pointer or flag is
// set only once its step has happened, so release can undo a start that stopped halfway.
class Vst3Plugin final : public HeadlessPlugin
{
public:
    ~Vst3Plugin() override { release(); }

    bool open (const std::string& bundle, std::string& error)
    {
        // The binary is named after the bundle without its five-character ".vst3": "/x/Foo.vst3"
        // gives "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". The path must not end in a slash,
        // since the name is whatever follows the last one.
        const auto name = bundle.substr (bundle.find_last_of ('/') + 1);
        const auto binary = bundle + "/Contents/x86_64-linux/" + name.substr (0, name.size() - 5) + ".so";
        // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
        // RTLD_LOCAL keeps the module's symbols from libraries loaded later.
        module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return fail (error, dlerror());
        const auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        const auto factoryOf = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
        if (entry == nullptr || factoryOf == nullptr || ! entry (module))
            return fail (error, "no VST3 entry points");
        // Set only after ModuleEntry succeeded, so that release calls ModuleExit only as its
        // counterpart.
        entered = true;
        factory = factoryOf();
        if (factory == nullptr)
            return fail (error, "no factory");

        // Takes the first audio effect class that can be created and passes over other categories,
        // such as the controller's. If none fits, component stays null and the next check reports
        // it.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                && factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component) == kResultOk)
                break;
        }
        if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
            return fail (error, "no audio component");
        if (component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor) != kResultOk)
            return fail (error, "no audio processor");

        // The controller is a class of its own, created by the same factory from the ID the
        // component names. A component that names none fails here.
        TUID controllerId;
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (&hostApplication) != kResultOk)
            return fail (error, "no edit controller");

        // Component and controller see each other directly, as in one process.
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        // Connection points are optional: the results are ignored, and a plug-in lacking either
        // one still opens unconnected.
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        return true;
    }

    // Call this after open and while the component is inactive, because VST3 wants buses and
    // processing set up before activation.
    bool prepare (double sampleRate, int maxBlock) override
    {
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        // The main input and the key input, both stereo, in the order in which process fills its
        // buses.
        Vst::SpeakerArrangement ins[] = { stereo, stereo };
        processor->setBusArrangements (ins, 2, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kInput, 1, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
            return false;
        // From here on, release has to stop processing and deactivate.
        active = true;
        processor->setProcessing (true);
        return true;
    }

    // Needs four input pointers, main left and right then key left and right, and two output
    // pointers. `samples` must not exceed the maxBlock given to prepare.
    bool process (const std::vector<const float*>& in, const std::vector<float*>& out, int samples) override
    {
        // The SDK's bus buffers take non-const pointers even for inputs, hence the casts.
        float* main[] = { const_cast<float*> (in[0]), const_cast<float*> (in[1]) };
        float* key[] = { const_cast<float*> (in[2]), const_cast<float*> (in[3]) };
        float* outputs[] = { out[0], out[1] };
        Vst::AudioBusBuffers inputBuses[2], outputBus;
        inputBuses[0].numChannels = 2;
        inputBuses[0].channelBuffers32 = main;
        inputBuses[1].numChannels = 2;
        inputBuses[1].channelBuffers32 = key;
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outputs;

        // Its constructor leaves parameter changes, events and context null, so a block carries
        // audio only.
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = 2;
        data.inputs = inputBuses;
        data.numOutputs = 1;
        data.outputs = &outputBus;
        return processor->process (data) == kResultOk;
    }

    std::vector<char> saveState() override
    {
        MemoryStream stream;
        if (component->getState (&stream) != kResultOk)
            return {};
        // Copies the bytes out before the stream goes. An empty result means that getState failed
        // or wrote nothing.
        return { stream.getData(), stream.getData() + stream.getSize() };
    }

    bool restoreState (const std::vector<char>& state) override
    {
        // Each reader gets its own stream, since reading moves the position and the second would
        // otherwise start at the end. The streams use the caller's memory, which has to last
        // through both calls.
        MemoryStream forComponent (const_cast<char*> (state.data()), (TSize) state.size());
        MemoryStream forController (const_cast<char*> (state.data()), (TSize) state.size());
        if (component->setState (&forComponent) != kResultOk)
            return false;
        // The controller only follows the component's values; its answer says nothing more.
        controller->setComponentState (&forController);
        return true;
    }

    // Returns "none" without a view, "view" when parent is 0 and the view was only created,
    // "refused to attach", or "shown", the size and whatever `look` adds, as in "shown 1472x790".
    std::string showEditor (unsigned long parent, int milliseconds, const std::function<std::string()>& look) override
    {
        auto* view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr)
            return "none";
        std::string outcome = "view";
        if (parent != 0)
        {
            EditorFrame frame;
            view->setFrame (&frame);
            if (view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID) == kResultOk)
            {
                frame.run (milliseconds);
                ViewRect size;
                view->getSize (&size);
                outcome = "shown " + std::to_string (size.getWidth()) + "x" + std::to_string (size.getHeight());
                // Called while the view is still attached, after the run loop has given it time to
                // draw.
                outcome += look();
                view->removed();
            }
            else
                outcome = "refused to attach";
            // The frame is a local about to be destroyed, so the view must let go of it first.
            view->setFrame (nullptr);
        }
        view->release();
        return outcome;
    }

    // Undoes open and prepare in reverse, skipping what never happened. Pointers and flags are
    // cleared on the way, so the destructor may run it again after an explicit call.
    void release() override
    {
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
            active = false;
        }
        // Disconnect while both sides still exist, since each was given a pointer to the other.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        dropReference (componentPoint);
        dropReference (controllerPoint);
        dropReference (processor);
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
            controller = nullptr;
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
            component = nullptr;
        }
        if (factory != nullptr)
        {
            factory->release();
            factory = nullptr;
        }
        // ModuleExit comes last, once the host has dropped its references to the module's objects.
        if (entered)
        {
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
            entered = false;
        }
        // The module stays loaded, as hosts keep them: its framework does not unload cleanly.
    }

private:
    // Takes the pointer by reference to null it, which makes a second call harmless.
    template <typename Interface>
    static void dropReference (Interface*& object)
    {
        if (object != nullptr)
            object->release();
        object = nullptr;
    }

    // Always returns false, so a failing step in open can store its reason and leave in one
    // statement.
    static bool fail (std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }

    void* module = nullptr;
    bool entered = false, active = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};
} // namespace

// Returns null with the reason in `error` on failure. The half-opened plug-in is then cleaned up
// by its destructor.
std::unique_ptr<HeadlessPlugin> loadVst3 (const std::string& bundle, std::string& error)
{
    auto plugin = std::make_unique<Vst3Plugin>();
    if (! plugin->open (bundle, error))
        return nullptr;
    return plugin;
}
