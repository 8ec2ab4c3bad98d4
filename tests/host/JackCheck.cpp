// The Standalone in a JACK studio: a private JACK server on the dummy backend,
// the Standalone as its client, and this test as a second client that plays a
// tone into the Standalone's inputs and records its outputs.

#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

extern char** environ;

namespace
{
constexpr double jackRate = 48000.0;
constexpr float toneAmplitude = 0.25f; // -12 dBFS peak
constexpr double toneHz = 1000.0;

// A process that is killed when the test ends, however it ends.
struct Started
{
    juce::ChildProcess process;
    ~Started() { process.kill(); }
};

// A JACK server of the test's own on the dummy backend, asked to stop (not
// killed) when the test ends, so that it removes its shared memory and sockets.
class JackServer
{
public:
    explicit JackServer (const juce::String& name)
    {
        std::vector<std::string> args { "jackd", "--no-realtime", "-n", name.toStdString(), "-d", "dummy", "-r",
                                        std::to_string (int (jackRate)), "-p", "256", "-C", "2", "-P", "2" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&pid, "jackd", &quiet, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&quiet);
    }

    ~JackServer()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        for (int i = 0; i < 100; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            juce::Thread::sleep (50);
        }
        ::kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

juce::String uniqueServerName()
{
    return "vuvezed-test-" + juce::String (juce::Time::currentTimeMillis()) + "-"
           + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
}

// A home folder of the test's own, removed with everything in it however the test ends.
struct ScratchHome
{
    juce::File folder = juce::File::createTempFile ("home");
    ScratchHome() { folder.createDirectory(); }
    ~ScratchHome() { folder.deleteRecursively(); }
};

// The settings a user leaves after choosing JACK in the Standalone's audio
// settings (and, for `unmuted`, switching off its input's mute), with a state
// of their own.
bool writeSettings (const juce::File& home, const juce::MemoryBlock& state, bool unmuted)
{
    const auto config = home.getChildFile (".config");
    if (! config.createDirectory())
        return false;
    juce::XmlElement settings ("PROPERTIES");
    auto* audio = settings.createNewChildElement ("VALUE");
    audio->setAttribute ("name", "audioSetup");
    auto* setup = audio->createNewChildElement ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK");
    setup->setAttribute ("audioOutputDeviceName", "system");
    setup->setAttribute ("audioInputDeviceName", "system");
    setup->setAttribute ("audioDeviceRate", jackRate);
    setup->setAttribute ("audioDeviceBufferSize", 256);
    if (unmuted)
    {
        auto* mute = settings.createNewChildElement ("VALUE");
        mute->setAttribute ("name", "shouldMuteInput");
        mute->setAttribute ("val", "0");
    }
    if (! state.isEmpty())
    {
        auto* value = settings.createNewChildElement ("VALUE");
        value->setAttribute ("name", "filterState");
        value->setAttribute ("val", state.toBase64Encoding());
    }
    return settings.writeTo (config.getChildFile ("TAMSEL Vuvezed.settings"));
}

// The second client: a steady tone out, two recorded inputs.
class ToneAndRecorder
{
public:
    explicit ToneAndRecorder (const juce::String& server)
    {
        // libjack reports every refused connection while the server starts.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        jack_status_t status {};
        for (int i = 0; i < 200 && client == nullptr; ++i)
        {
            client = jack_client_open ("vuvezed-test", jack_options_t (JackNoStartServer | JackServerName), &status,
                                       server.toRawUTF8());
            if (client == nullptr)
                juce::Thread::sleep (50);
        }
        if (client == nullptr)
            return;
        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        for (int c = 0; c < 2; ++c)
        {
            in[c] = jack_port_register (client, ("in_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput, 0);
            recorded[c].assign (size_t (jackRate * 4), 0.0f);
        }
        rate = jack_get_sample_rate (client);
        jack_set_process_callback (client, &ToneAndRecorder::process, this);
        jack_activate (client);
    }

    ~ToneAndRecorder()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool ok() const { return client != nullptr && out != nullptr && in[0] != nullptr && in[1] != nullptr; }
    jack_nframes_t sampleRate() const { return rate; }

    bool portExists (const char* name) const { return jack_port_by_name (client, name) != nullptr; }
    bool connect (const char* from, const char* to) { return jack_connect (client, from, to) == 0; }
    std::string name (jack_port_t* port) const { return jack_port_name (port); }

    jack_port_t* out = nullptr;
    jack_port_t* in[2] {};

    void startRecording() { recording = true; }
    size_t framesRecorded() const { return written.load(); }
    const std::vector<float>& channel (int c) const { return recorded[c]; }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& me = *static_cast<ToneAndRecorder*> (self);
        auto* tone = static_cast<float*> (jack_port_get_buffer (me.out, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            tone[i] = toneAmplitude * float (std::sin (me.phase));
            me.phase = std::fmod (me.phase + 2.0 * juce::MathConstants<double>::pi * toneHz / me.rate,
                                  2.0 * juce::MathConstants<double>::pi);
        }
        if (me.recording)
        {
            const auto at = me.written.load();
            const auto n = std::min<size_t> (frames, me.recorded[0].size() - at);
            for (int c = 0; c < 2; ++c)
            {
                const auto* input = static_cast<const float*> (jack_port_get_buffer (me.in[c], frames));
                std::copy (input, input + n, me.recorded[c].begin() + long (at));
            }
            me.written = at + n;
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_nframes_t rate = 0;
    double phase = 0.0;
    std::atomic<bool> recording { false };
    std::atomic<size_t> written { 0 };
    std::vector<float> recorded[2];
};

// The median of the levels of the server's periods between two frames: a
// period lost to a late cycle on a busy machine does not move it.
double medianPeriodDb (const std::vector<float>& x, size_t from, size_t to, size_t period)
{
    std::vector<double> levels;
    for (auto start = from; start + period <= to; start += period)
    {
        double sum = 0.0;
        for (auto i = start; i < start + period; ++i)
            sum += double (x[i]) * x[i];
        levels.push_back (10.0 * std::log10 (sum / double (period) + 1e-30));
    }
    std::nth_element (levels.begin(), levels.begin() + long (levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
}

bool waitFor (const std::function<bool()>& condition, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50)
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    }
    return condition();
}
} // namespace

// A user who chose JACK: the Standalone joins the server with its ports
// connected to the system's, and a tone sent to its inputs comes back through
// the strip with its settings (Output at -12 dB), on both channels.
TEST (Standalone, PlaysThroughAJackServer)
{
    VirtualDisplay screen ("1920x1080x24");
    ASSERT_TRUE (screen.ok()) << screen.error();

    const auto server = uniqueServerName();
    JackServer jackd (server);
    ASSERT_TRUE (jackd.started()) << "jackd did not start (scripts/setup-debian installs jackd2)";

    ToneAndRecorder test (server);
    ASSERT_TRUE (test.ok()) << "no JACK server named " << server << " came up";
    ASSERT_EQ (test.sampleRate(), jack_nframes_t (jackRate));

    ScratchHome scratch;
    const auto& home = scratch.folder;
    ASSERT_TRUE (home.isDirectory());
    const auto stateFile = home.getChildFile ("quieter.state");
    juce::ChildProcess save;
    ASSERT_TRUE (save.start (juce::StringArray { VUVEZED_RENDERER, "--save-state", stateFile.getFullPathName(),
                                                 "output=-12", "drift=0", "crosstalk=0" }));
    save.waitForProcessToFinish (20000);
    ASSERT_EQ (save.getExitCode(), 0u);
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    ASSERT_TRUE (writeSettings (home, state, true));

    Started app;
    ASSERT_TRUE (app.process.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(),
                                                        "JACK_DEFAULT_SERVER=" + server, VUVEZED_STANDALONE },
                                    juce::ChildProcess::wantStdErr));

    const bool joined = waitFor (
        [&] {
            return test.portExists ("TAMSEL Vuvezed:in_1") && test.portExists ("TAMSEL Vuvezed:in_2")
                   && test.portExists ("TAMSEL Vuvezed:out_1") && test.portExists ("TAMSEL Vuvezed:out_2");
        },
        20000);
    ASSERT_TRUE (joined) << "the Standalone did not register its ports";

    const auto tone = test.name (test.out);
    ASSERT_TRUE (test.connect (tone.c_str(), "TAMSEL Vuvezed:in_1"));
    ASSERT_TRUE (test.connect (tone.c_str(), "TAMSEL Vuvezed:in_2"));
    ASSERT_TRUE (test.connect ("TAMSEL Vuvezed:out_1", test.name (test.in[0]).c_str()));
    ASSERT_TRUE (test.connect ("TAMSEL Vuvezed:out_2", test.name (test.in[1]).c_str()));

    // From the connection on; the first half second lets the strip's filters settle.
    test.startRecording();
    const auto second = size_t (jackRate);
    ASSERT_TRUE (waitFor ([&] { return test.framesRecorded() >= 3 * second / 2; }, 20000)) << "the server stopped";

    const double toneDb = 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0));
    for (int c = 0; c < 2; ++c)
    {
        const auto level = medianPeriodDb (test.channel (c), second / 2, 3 * second / 2, 256);
        std::cout << "channel " << c + 1 << ": " << level - toneDb << " dB\n";
        EXPECT_NEAR (level - toneDb, -12.0, 0.5) << "channel " << c + 1;
    }

    app.process.kill();
    const auto said = app.process.readAllProcessOutput();
    EXPECT_TRUE (said.contains ("tamsel-vuvezed: audio through JACK (system), 48000 Hz")) << said;
}

// The same settings with no JACK server running: the Standalone still starts
// and stays up, and says which audio system it took instead, or that it has none.
TEST (Standalone, StartsAndSaysSoWhenJackIsNotRunning)
{
    VirtualDisplay screen ("1920x1080x24");
    ASSERT_TRUE (screen.ok()) << screen.error();

    // The input stays muted: without JACK the program may open a sound card's
    // microphone and speakers.
    ScratchHome scratch;
    const auto& home = scratch.folder;
    ASSERT_TRUE (home.isDirectory());
    ASSERT_TRUE (writeSettings (home, {}, false));

    Started app;
    ASSERT_TRUE (app.process.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(),
                                                        "JACK_DEFAULT_SERVER=" + uniqueServerName(),
                                                        VUVEZED_STANDALONE },
                                    juce::ChildProcess::wantStdErr));
    VirtualDisplay::Box window;
    waitFor (
        [&] {
            window = screen.windowTitled ("TAMSEL Vuvezed");
            return window.width > 0 || ! app.process.isRunning();
        },
        15000);
    juce::Thread::sleep (500);
    const bool running = app.process.isRunning();
    app.process.kill();
    const auto said = app.process.readAllProcessOutput();

    EXPECT_GT (window.width, 0) << "no window appeared";
    EXPECT_TRUE (running) << "the Standalone stopped";
    const bool tookAnother = said.contains ("JACK as chosen before could not be opened (is the JACK server running?)");
    const bool hasNone = said.contains ("tamsel-vuvezed: No audio device could be opened");
    EXPECT_TRUE (tookAnother || hasNone) << said;
    // Its own line, not libjack's reports of each attempt to reach a server.
    EXPECT_FALSE (said.contains ("Cannot connect to server")) << said;
}
