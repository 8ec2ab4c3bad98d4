// Every way the renderer can be stopped leaves whole files only: no
// temporary file, no half-written picture, and the exit status a shell
// expects of the signal.

#include "RenderFixture.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace
{
// The renderer started with its standard output on a pipe; `readEnd` is ours.
pid_t spawnRenderer (const juce::StringArray& args, int& readEnd)
{
    std::vector<std::string> strings { VUVEZED_RENDER_PATH };
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& text : strings)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    int ends[2];
    if (pipe (ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, ends[0]);
    pid_t pid = -1;
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    close (ends[1]);
    readEnd = ends[0];
    return pid;
}

int exitStatusOf (pid_t pid)
{
    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 1000 + WTERMSIG (status);
}

juce::Array<juce::File> hiddenIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*");
}

// What the renderer printed up to the end of its first report line.
std::string firstLine (int readEnd)
{
    std::string line;
    char c = 0;
    while (line.find ('\n') == std::string::npos && read (readEnd, &c, 1) == 1)
        line += c;
    return line;
}

// Each output left in a folder is as long as the input of its name in `inputs`.
void expectWholeOutputs (const juce::Array<juce::File>& left, const juce::File& inputs)
{
    for (const auto& f : left)
        EXPECT_EQ (readAudio (f).samples.getNumSamples(),
                   readAudio (inputs.getChildFile (f.getFileName())).samples.getNumSamples())
            << f.getFileName();
}
} // namespace

// Ctrl-C in the middle of a batch: the files already done stay whole, the
// ones in flight are removed, nothing half-written is left. Ctrl-C, kill and
// a closed terminal stop a batch alike, with the exit status a shell expects
// of that signal.
TEST_F (Renderer, AnInterruptedBatchLeavesOnlyWholeFiles)
{
    writeTone (wav, file ("first.wav"), 2, 48000.0, 16, 4800);
    for (const char* name : { "long1.wav", "long2.wav", "long3.wav" })
        writeTone (wav, file (name), 2, 48000.0, 16, 48000 * 240);

    const std::pair<int, int> signals[] = { { SIGINT, 130 }, { SIGTERM, 143 }, { SIGHUP, 129 } };
    for (const auto& [signal, exitCode] : signals)
    {
        SCOPED_TRACE (signal);
        const juce::String outName = "out" + juce::String (signal);
        int readEnd = -1;
        const pid_t pid = spawnRenderer ({ "--jobs", "2", "--out-dir", path (outName.toRawUTF8()), path ("first.wav"),
                                           path ("long1.wav"), path ("long2.wav"), path ("long3.wav") },
                                         readEnd);
        ASSERT_GT (pid, 0);

        // As soon as the short file's report arrives, the long ones are under way.
        std::string printed = firstLine (readEnd);
        kill (pid, signal);
        char c = 0;
        while (read (readEnd, &c, 1) == 1)
            printed += c;
        close (readEnd);
        EXPECT_EQ (exitStatusOf (pid), exitCode) << printed;
        EXPECT_NE (printed.find ("first.wav:"), std::string::npos) << printed;

        const auto out = file (outName.toRawUTF8());
        EXPECT_TRUE (hiddenIn (out).isEmpty()) << "a hidden partial file is left";
        EXPECT_TRUE (out.getChildFile ("first.wav").existsAsFile());
        const auto left = out.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        EXPECT_LT (left.size(), 4) << "the long files should still have been running";
        expectWholeOutputs (left, dir);
    }
}

// `vuvezed-render ... | head -n1`: once the reader is gone, the next report
// line stops the run as Ctrl-C does.
TEST_F (Renderer, AClosedPipeStopsTheRunAndLeavesOnlyWholeFiles)
{
    writeTone (wav, file ("first.wav"), 2, 48000.0, 16, 4800);
    for (const char* name : { "long1.wav", "long2.wav", "long3.wav" })
        writeTone (wav, file (name), 2, 48000.0, 16, 48000 * 60);

    int readEnd = -1;
    const pid_t pid = spawnRenderer ({ "--jobs", "1", "--out-dir", path ("out"), path ("first.wav"), path ("long1.wav"),
                                       path ("long2.wav"), path ("long3.wav") },
                                     readEnd);
    ASSERT_GT (pid, 0);
    const std::string line = firstLine (readEnd);
    close (readEnd); // as head does after its line
    EXPECT_EQ (exitStatusOf (pid), 128 + SIGPIPE);
    EXPECT_NE (line.find ("first.wav:"), std::string::npos) << line;

    const auto out = file ("out");
    EXPECT_TRUE (hiddenIn (out).isEmpty()) << "a temporary file is left";
    const auto left = out.findChildFiles (juce::File::findFiles, false, "*");
    EXPECT_LT (left.size(), 4) << "the run went on to the end";
    expectWholeOutputs (left, dir);
}

// Ctrl-C while a large snapshot is being written: no picture, whole or half.
TEST_F (Renderer, CtrlCWhileASnapshotIsWrittenLeavesNoPicture)
{
    int readEnd = -1;
    const pid_t pid = spawnRenderer ({ "--snapshot", path ("big.png"), "--zoom", "2", "--scale", "2" }, readEnd);
    ASSERT_GT (pid, 0);

    // The picture is being written once its temporary file is there.
    bool writing = false, exited = false;
    int status = -1;
    for (int i = 0; i < 30000 && ! writing && ! exited; ++i)
    {
        writing = ! hiddenIn (dir).isEmpty();
        int raw = 0;
        if (! writing && waitpid (pid, &raw, WNOHANG) == pid)
            exited = true, status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 1000 + WTERMSIG (raw);
        else if (! writing)
            usleep (1000);
    }
    if (! exited)
    {
        kill (pid, SIGINT);
        status = exitStatusOf (pid);
    }
    close (readEnd);
    ASSERT_TRUE (writing) << "the snapshot was finished before it could be interrupted";
    EXPECT_EQ (status, 130);
    EXPECT_FALSE (file ("big.png").exists());
    EXPECT_TRUE (hiddenIn (dir).isEmpty()) << "a temporary file is left";
}
