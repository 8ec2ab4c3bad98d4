// Reading a folder of user presets: what opening the preset bar's list (and
// each of its arrow steps) costs, as every file is read and checked.
//   make bench

#include "ConsoleProcessor.h"
#include "UserPresets.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
// A folder of `count` presets as the plug-in writes them, made once per size
// for the whole run and removed at exit.
struct PresetFolder
{
    juce::TemporaryFile folder;

    explicit PresetFolder (int count)
    {
        folder.getFile().createDirectory();
        ConsoleProcessor p;
        const auto text = p.userPresetText();
        for (int i = 0; i < count; ++i)
            folder.getFile().getChildFile ("Take " + juce::String (i) + ".preset").replaceWithText (text);
    }
    ~PresetFolder() { folder.getFile().deleteRecursively(); }
};

const juce::File& folderOf (int count)
{
    static std::map<int, std::unique_ptr<PresetFolder>> made;
    auto& f = made[count];
    if (f == nullptr)
        f = std::make_unique<PresetFolder> (count);
    return f->folder.getFile();
}

void scanUserPresets (benchmark::State& state)
{
    const presets::UserPresets users (folderOf ((int) state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (users.scan (presets::UserPresets::Scope::everyFile));
}

// What a save or a rename reads while it holds the folder: names only.
void namesOfUserPresets (benchmark::State& state)
{
    const presets::UserPresets users (folderOf ((int) state.range (0)));
    for (auto _ : state)
        benchmark::DoNotOptimize (users.caseClash ("no such preset"));
}
} // namespace

BENCHMARK (scanUserPresets)->ArgName ("presets")->Arg (1000)->Arg (5000)->Unit (benchmark::kMillisecond);
BENCHMARK (namesOfUserPresets)->ArgName ("presets")->Arg (1000)->Arg (5000)->Unit (benchmark::kMillisecond);
