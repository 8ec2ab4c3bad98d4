// Hosts without a display (a headless session tool, a render farm): the
// plug-in in both formats and the renderer must open no X connection at all,
// since the framework would otherwise reach whatever server answers at ":0".
// Every run here is witnessed by a preloaded library that refuses and records
// each connection to an X server; a control run on this check's own display
// shows the witness sees the connections that are made.

#include "VirtualDisplay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
struct Witnessed
{
    int exitCode = -1;
    juce::String output;
    juce::StringArray connections; // one line each: what was reached, and whether the plug-in asked
};

// Runs `command` with DISPLAY unset, or on the display DISPLAY names when
// `onDisplay` (a VirtualDisplay of the test's), with every X connection
// refused (allowed on our own display).
Witnessed runWitnessed (const juce::StringArray& command, bool onDisplay)
{
    juce::TemporaryFile log;
    juce::StringArray line { "timeout", "120", "env" };
    if (onDisplay)
        line.addArray ({ "DISPLAY=" + juce::String (std::getenv ("DISPLAY")), "XCONNECT_ALLOW=1" });
    else
        line.addArray ({ "-u", "DISPLAY" });
    line.addArray ({ juce::String ("LD_PRELOAD=") + VUVEZED_XCONNECT_REFUSAL,
                     "XCONNECT_LOG=" + log.getFile().getFullPathName() });
    line.addArray (command);

    Witnessed run;
    juce::ChildProcess process;
    if (! process.start (line, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    run.exitCode = (int) process.getExitCode();
    log.getFile().readLines (run.connections);
    run.connections.removeEmptyStrings();
    return run;
}

// A run without the witness in place would prove nothing, and could reach a real display.
void expectWitnessed (const Witnessed& run)
{
    ASSERT_TRUE (juce::File (VUVEZED_XCONNECT_REFUSAL).existsAsFile());
    EXPECT_FALSE (run.output.contains ("cannot be preloaded")) << run.output;
}

int countFrom (const Witnessed& run, const juce::String& asker)
{
    int n = 0;
    for (const auto& c : run.connections)
        n += c.contains (" from " + asker + " (") ? 1 : 0;
    return n;
}

struct Format
{
    const char* name;
    const char* bundle;
};

const Format formats[] = {
    { "vst3", VUVEZED_VST3_BUNDLE },
    { "lv2", VUVEZED_LV2_FOLDER "/TAMSEL Vuvezed.lv2" },
};

juce::StringArray hostCommand (const Format& format, const juce::StringArray& extra = {})
{
    juce::StringArray command { VUVEZED_HEADLESS_HOST, format.name, format.bundle, VUVEZED_LV2_URI };
    command.addArray (extra);
    return command;
}

class NoDisplay : public ::testing::TestWithParam<Format>
{
};

void expectEverySessionStep (const Witnessed& run)
{
    EXPECT_EQ (run.exitCode, 0) << run.output;
    for (const char* step : { "loaded", "processed 40 blocks of 512", "restored and played", "released" })
        EXPECT_TRUE (run.output.contains (step)) << step << " missing from:\n" << run.output;
}
} // namespace

// Load, prepare, process, save, restore into a second instance, release, and
// ask for the editor: no connection, and no editor. A VST3 host is told there
// is none to make; an LV2 host has no parent window to offer, and the UI
// does not start without one.
TEST_P (NoDisplay, PluginSessionOpensNoDisplay)
{
    const auto run = runWitnessed (hostCommand (GetParam(), { "--editor" }), false);
    expectWitnessed (run);
    expectEverySessionStep (run);
    EXPECT_TRUE (run.output.contains ("editor: none")) << run.output;
    EXPECT_TRUE (run.connections.isEmpty()) << run.connections.joinIntoString ("\n");
}

// An LV2 host that offers a parent window anyway (one on a display of its
// own that DISPLAY does not name): the UI starts without a window of its own
// and closes cleanly, still without a connection.
TEST (NoDisplay, Lv2EditorGivenAParentAnywayHasNoWindow)
{
    const auto run = runWitnessed (hostCommand (formats[1], { "--editor-in", "0x400001" }), false);
    expectWitnessed (run);
    expectEverySessionStep (run);
    EXPECT_TRUE (run.output.contains ("editor: without a window")) << run.output;
    EXPECT_TRUE (run.connections.isEmpty()) << run.connections.joinIntoString ("\n");
}

// The control, on this check's own display: the plug-in's framework opens the
// named display as the plug-in loads (as before), the host itself connects
// only for the window it gives an editor, and the editor opens in it.
TEST_P (NoDisplay, ControlOnADisplayTheWitnessSeesEveryConnection)
{
    VirtualDisplay screen;
    ASSERT_TRUE (screen.ok()) << screen.error();

    const auto session = runWitnessed (hostCommand (GetParam()), true);
    expectWitnessed (session);
    expectEverySessionStep (session);
    EXPECT_GT (countFrom (session, "plugin"), 0) << session.connections.joinIntoString ("\n");
    EXPECT_EQ (countFrom (session, "host"), 0) << session.connections.joinIntoString ("\n");

    const auto withEditor = runWitnessed (hostCommand (GetParam(), { "--editor" }), true);
    expectWitnessed (withEditor);
    expectEverySessionStep (withEditor);
    EXPECT_TRUE (withEditor.output.contains ("window inside 1472x790")) << withEditor.output;
    EXPECT_EQ (countFrom (withEditor, "host"), 1) << withEditor.connections.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Formats, NoDisplay, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });

// The renderer: its help, its listings, a render and the editor's picture
// (painted offscreen) all run without a display and open none; on a display
// only the picture, which makes an editor, connects.
TEST (NoDisplay, RendererOpensNoDisplay)
{
    VirtualDisplay screen;
    ASSERT_TRUE (screen.ok()) << screen.error();
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile ("in.wav");
    {
        juce::AudioBuffer<float> tone (2, 4800);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, 0.3f * std::sin (0.06f * (float) i));
        auto stream = input.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    const auto out = [&] (const char* name) { return folder.getFile().getChildFile (name).getFullPathName(); };

    const struct
    {
        juce::StringArray arguments;
        const char* writes;     // the file the run must leave, if any
        bool connectsOnDisplay; // the run makes an editor
    } runs[] = {
        { { "--help" }, nullptr, false },
        { { "--list-params" }, nullptr, false },
        { { input.getFullPathName(), "-o", out ("rendered.wav") }, "rendered.wav", false },
        { { "--snapshot", out ("editor.png") }, "editor.png", true },
    };
    for (const auto& r : runs)
    {
        auto command = r.arguments;
        command.insert (0, VUVEZED_RENDERER);
        const auto name = r.arguments.joinIntoString (" ");

        const auto headless = runWitnessed (command, false);
        expectWitnessed (headless);
        EXPECT_EQ (headless.exitCode, 0) << name << "\n" << headless.output;
        EXPECT_TRUE (headless.connections.isEmpty()) << name << "\n" << headless.connections.joinIntoString ("\n");
        if (r.writes != nullptr)
        {
            EXPECT_GT (folder.getFile().getChildFile (r.writes).getSize(), 0) << name;
            folder.getFile().getChildFile (r.writes).deleteFile();
        }

        const auto control = runWitnessed (command, true);
        expectWitnessed (control);
        EXPECT_EQ (control.exitCode, 0) << name << "\n" << control.output;
        EXPECT_EQ (control.connections.isEmpty(), ! r.connectsOnDisplay)
            << name << "\n" << control.connections.joinIntoString ("\n");
        if (r.writes != nullptr)
            folder.getFile().getChildFile (r.writes).deleteFile();
    }
    folder.getFile().deleteRecursively();
}

// The LV2 bundle's description is written by loading the plug-in and making
// its editor, at build time, often where no display is named: it still
// describes the editor, and no display is opened.
TEST (NoDisplay, Lv2DescriptionIsWrittenWithoutOpeningADisplay)
{
    const juce::File built (VUVEZED_LV2_FOLDER "/TAMSEL Vuvezed.lv2");
    juce::TemporaryFile folder;
    const auto bundle = folder.getFile().getChildFile ("TAMSEL Vuvezed.lv2");
    ASSERT_TRUE (bundle.createDirectory());
    const auto library = bundle.getChildFile ("libTAMSEL Vuvezed.so");
    ASSERT_TRUE (built.getChildFile (library.getFileName()).copyFileTo (library));

    const auto run = runWitnessed ({ VUVEZED_LV2_HELPER, library.getFullPathName() }, false);
    expectWitnessed (run);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.connections.isEmpty()) << run.connections.joinIntoString ("\n");
    for (const char* name : { "manifest.ttl", "ui.ttl" })
        EXPECT_EQ (bundle.getChildFile (name).loadFileAsString(), built.getChildFile (name).loadFileAsString()) << name;
    folder.getFile().deleteRecursively();
}

// The Standalone is a window: with no display named it says so and stops,
// opening none (it went on to ":0" before).
// DISPLAY may name a display that is gone (an ended remote session): the
// Standalone says it cannot open it and stops, where it crashed.
TEST (NoDisplay, StandaloneOnADisplayThatIsGoneSaysSoAndStops)
{
    const auto run = runWitnessed ({ "env", "DISPLAY=:54321", VUVEZED_STANDALONE }, false);
    expectWitnessed (run);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("tamsel-vuvezed: cannot open the display ':54321'")) << run.output;
}

TEST (NoDisplay, StandaloneSaysItHasNoDisplayAndStops)
{
    const auto run = runWitnessed ({ VUVEZED_STANDALONE }, false);
    expectWitnessed (run);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("tamsel-vuvezed: no display to open the window on")) << run.output;
    EXPECT_TRUE (run.connections.isEmpty()) << run.connections.joinIntoString ("\n");
}
