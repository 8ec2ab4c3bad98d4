#pragma once

#include "Bank.h"
#include "ChannelStrip.h"
#include "EditHistory.h"
#include "NamedDisplay.h"
#include "Network.h"
#include "ParameterTable.h"
#include "Params.h"
#include "SongLayout.h"
#include "Voicing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

// One channel strip of an emulated console: the object a host creates for
// each instance of the plug-in.
class ConsoleProcessor : public juce::AudioProcessor,
                         public juce::Timer,
                         private juce::AsyncUpdater,
                         private juce::AudioProcessorParameter::Listener
{
public:
    ConsoleProcessor();
    ~ConsoleProcessor() override;

    const juce::String getName() const override { return "TAMSEL Vuvezed"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // A VST3 host asks for this only to show the editor, which needs a display.
    // LV2 hosts read it from the bundle's description, written once at build
    // time, often where no display is named, so it stays true there.
    bool hasEditor() const override { return wrapperType != wrapperType_VST3 || displayNamed(); }
    juce::AudioProcessorEditor* createEditor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    // The host's own program change: loads the preset, then shows the host its values.
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // What loading a song found. A song refused changes nothing; one loaded
    // plays every damaged value at its parameter's default.
    struct StateLoad
    {
        juce::String refused;      // why the song was not loaded; empty when it was
        juce::StringArray damaged; // what held a value no build writes, what it held and what plays instead:
                                   // "drive (\"1e30\"): its default plays instead"
        int foreignDropped = 0;    // elements naming no parameter it can keep, left out of the song
        bool loaded() const noexcept { return refused.isEmpty(); }
    };
    // setStateInformation, saying what it found.
    StateLoad loadState (const void* data, int sizeInBytes);

    // A preset chosen in the plug-in's own window: loads it and moves the
    // host's current program to it.
    void choosePreset (int index);
    // The same for a user preset, as read from its file.
    void chooseUserPreset (const presets::Preset& preset);

    // A/B: two settings of every parameter but Compare and the two qualities
    // (listening and machine settings, not the sound's), switched with one
    // host gesture per parameter that differs; both kept with the song.
    int abSlot() const;
    void switchAb();
    // The slot playing copied into the other one.
    void copyAbToOther();
    // What A/B keeps and undo steps through: every parameter but Compare and the qualities.
    static bool isSettingParameter (const juce::AudioProcessorParameter& p);

    // A user preset's file was renamed (or deleted: `to` empty); every mention
    // of it (current preset, the other slot, undo steps) follows.
    void userPresetRenamed (const juce::String& from, const juce::String& to);

    // Undo and redo of what was changed in the editor (knob gestures,
    // switches, desk, presets, A/B, the voicing): host automation and the
    // host's own program changes never enter. Each moves the parameters as gestures.
    bool undo();
    bool redo();
    // What the next undo or redo would change ("Drive", "Preset"); empty for nothing.
    juce::String undoName() const;
    juce::String redoName() const;
    const EditHistory& editHistory() const noexcept { return edits; }
    // Steps are recorded while an editor is open (message thread); a closing
    // editor ends the gestures its controls left open (a drag cut short),
    // for the host and for the undo list alike.
    void editorOpened() noexcept { ++editorsOpen; }
    void editorClosed();

    // Several gestures recorded as one undo step, named `what`.
    class EditGroup
    {
    public:
        // A `jump` (whole settings at once) is faded through silence, now and when undone or redone.
        EditGroup (ConsoleProcessor& p, const juce::String& what, bool jump = false) : proc (p)
        {
            if (jump)
                proc.jumpsAsked.fetch_add (1);
            proc.beginEdit (what, jump);
        }
        ~EditGroup() { proc.endEdit(); }

    private:
        ConsoleProcessor& proc;
    };

    // Keeps currentDesk in step with the "desk" parameter and the host's
    // latency with the quality; runs every 100 ms.
    void timerCallback() override;

    // The channel's parameters, read in one go with one atomic load each,
    // as a block plays them now (the offline quality while the host renders offline).
    cs::Params currentParams() const;

    // Declared before apvts: the parameter texts hold a pointer to it.
    std::atomic<int> currentDesk { 0 };

    juce::AudioProcessorValueTreeState apvts;
    presets::Bank bank;

    // Shared by every instance in this process; the last one out frees it.
    juce::SharedResourcePointer<cs::Network> network;

    // What the last block left on the meters, as the audio thread published it.
    cs::StripMeters meters() const noexcept;
    // What the gate took out since prepareToPlay, sample by sample; read it
    // only while no block is being processed (the renderer, after a file).
    const cs::Dynamics::GateRecord& gateRecord() const noexcept { return strip.gateRecord(); }
    // Kept only when asked for, before prepareToPlay: it costs a little per sample.
    void keepGateRecord (bool on) noexcept { strip.keepGateRecord (on); }
    // Puts values on the meters as a block does (tests and benchmarks move the editor's meters with it).
    void showMeters (const cs::StripMeters& m) noexcept;

    // For a host that only ever renders offline (the command-line renderer):
    // with no real-time playback to line up with, the offline quality plays
    // at its own latency, unpadded, as renders always did.
    void setOfflineOnly (bool only) noexcept { offlineOnly.store (only); }

    // Once a silent input has left every memory at rest, silent blocks are
    // answered with silence without running the channel: the output is the
    // same to the bit, the meters read the same. Off only for comparisons.
    void setSkipsSilence (bool skip) noexcept { skipSilence.store (skip); }
    // Blocks answered that way since construction (for tests and benchmarks).
    int64_t silentBlocksSkipped() const noexcept { return blocksSkipped.load(); }

    // This instance's tolerance seed, 1 .. maxSeed: which channel of the desk it is.
    static constexpr int32_t maxSeed = 2147483632;
    int32_t seed() const noexcept { return channelSeed.load(); }
    // A seed outside 1 .. maxSeed is ignored. Saved with the song from then on.
    void setSeed (int32_t newSeed) noexcept;
    // A different channel: a freshly drawn seed.
    void newChannel() { setSeed (drawSeed()); }

    // The version of the sound this instance plays (cs::Voicing.h), kept with
    // the song: a song plays with the voicing it was made with.
    int32_t voicing() const noexcept { return soundVoicing.load(); }
    // Clamped to the voicings this build knows.
    void setVoicing (int32_t newVoicing) noexcept;
    // The editor's way for a song to take the newest sound: faded through
    // silence, and one undo step ("Voicing"). Nothing when it has it already.
    void useLatestVoicing();

    // The editor's zoom as the user last chose it, kept with the song; 0 until
    // then (an editor then opens at a zoom that fits the screen).
    float editorZoom() const noexcept { return keptZoom.load(); }
    void keepEditorZoom (float zoom) noexcept { keptZoom.store (zoom); }
    static constexpr float minEditorZoom = 0.5f, maxEditorZoom = 2.0f;

    // Draws a seed as a new instance does: every instance a different channel.
    static int32_t drawSeed();

    // The plain value that `text` stands for on `desk` ("2 kHz", "Off", "4:1",
    // "-6 dB"), the inverse of the parameter's value text; nothing when the ID
    // is unknown or the text cannot be read.
    static std::optional<float> readValueText (const juce::String& id, int desk, const juce::String& text);
    // What the parameter `id` shows for the plain value `value` on `desk`; empty for an unknown ID.
    static juce::String valueText (const juce::String& id, int desk, float value);

    // The settings a preset holds (every parameter a preset sets), as the
    // text of a user preset file.
    juce::String userPresetText() const;
    // Writes them as the user preset `name` (replacing one of that name only
    // with `replace`) and makes it the current preset; on failure `error`
    // says why, in a sentence.
    bool saveUserPreset (const juce::String& name, juce::String& error, bool replace = true);

    // True when `data` is a state block this processor would accept.
    static bool isStateBlock (const void* data, int sizeInBytes);

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    // The song's XML when the block holds one this processor accepts; otherwise nothing, and `why` says why.
    static std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, juce::String* why = nullptr);
    // Every parameter as a song lists it: in the loaded song's order, with the
    // values they hold now, read from the parameters (lock-free) and never
    // from the framework's tree.
    juce::ValueTree savedParameters() const;
    SongLayout songLayout;
    mutable std::mutex layoutLock; // the song's layout, between a host's load and a save on another thread
    void followBroadcast();
    cs::Params currentParams (bool offline) const;
    // Tells the host the latency of the qualities now chosen.
    void tellLatency();
    // The latency the host hears for p: the same in real time and offline.
    int heardLatency (const cs::Params& p) const;
    // What each quality's latency is at the rate the strip was prepared for.
    void keepLatencies();
    // Per voicing's latency slot, then per quality.
    std::array<std::atomic<int>, cs::ChannelStrip::latencySlots * cs::qualityCount> latencies {};

    // Tells the host again the value of every parameter the current preset
    // sets, each as a gesture, from the message loop: a VST3 host does not
    // hear changes made inside its own program-change call.
    void handleAsyncUpdate() override;

    int32_t seenBroadcast = 0;

    // Undo steps come from gestures on the message thread; the program's
    // own changes on behalf of the host or another instance are left out.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;
    void beginEdit (const juce::String& what, bool jump = false);
    void endEdit();
    // Changes the program makes on behalf of the host, another instance or
    // the history itself are no steps of their own.
    struct Unrecorded
    {
        // Gestures on other threads are never recorded, so only the message thread counts.
        explicit Unrecorded (ConsoleProcessor& p) : proc (p), counts (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (counts)
                ++proc.unrecordedDepth;
        }
        ~Unrecorded()
        {
            if (counts)
                --proc.unrecordedDepth;
        }
        ConsoleProcessor& proc;
        const bool counts;
    };
    // A song restored on a host's thread leaves the steps of the one before
    // to be dropped on the message thread.
    std::atomic<bool> songReplaced { false };
    void dropStepsOfAnotherSong();
    std::vector<float> parameterValues() const;
    void setParameterValues (const std::vector<float>& values, const std::vector<float>* only = nullptr);
    EditContext editContext() const;
    void restoreContext (const EditContext& context);
    void applyStep (const EditStep& step, bool forward);
    EditHistory edits;
    int editDepth = 0, unrecordedDepth = 0, editorsOpen = 0;
    std::vector<bool> inGesture; // by parameter index, as the message thread saw them
    std::vector<bool> touched;   // what the open edit's own gestures moved
    void tellHostOfProgram();

    // Held by an A/B switch or an undo while it moves the parameters one by
    // one, and by a host saving the song on its own thread while it reads
    // them, so that no song holds half of one slot. Each side holds it for
    // well under a millisecond.
    std::recursive_mutex wholeChangeLock;
    // Odd while a whole change is under way: what a save that could not take
    // the lock in time goes by.
    std::atomic<uint32_t> wholeChanges { 0 };
    // Whole changes waiting for the lock: a save lets them go first.
    std::atomic<int> wholeChangesWaiting { 0 };
    struct WholeChange
    {
        explicit WholeChange (ConsoleProcessor& p);
        ~WholeChange();
        ConsoleProcessor& proc;
    };
    std::vector<float> editBefore;
    EditContext contextBefore;
    int32_t voicingBeforeEdit = 0;
    juce::String editWhat;
    bool editJumps = false;

    // The slot not playing; read by state saves on the host's threads.
    AbSlots ab;
    mutable juce::CriticalSection abLock;
    void storeAb (juce::ValueTree& state) const;
    // What the song held that it could not use, as loadState says it.
    // (`leftOut` counts what it held that this build does not know.)
    juce::StringArray restoreAb (const juce::ValueTree& abTree, int& leftOut);
    static const juce::Identifier abType;

    // Raw parameter values by table row, looked up once so the audio thread
    // never searches by ID.
    using RawValues = std::array<std::atomic<float>*, cs::numParameters>;
    RawValues raw;

    static RawValues findRawValues (juce::AudioProcessorValueTreeState& tree);
    void refreshCurrentDesk();

    // The whole chain; this class hands it the host's channels and one
    // snapshot of the parameters per block, and publishes what it reports.
    cs::ChannelStrip strip;

    // A jump between whole settings (A/B, a preset from the editor, undo of
    // one) is heard as a short fade through silence: the audio thread keeps
    // playing the settings from before while the output fades out, takes
    // the new ones in silence, and fades in.
    std::atomic<uint32_t> jumpsAsked { 0 };
    uint32_t jumpsMet = 0; // audio thread only, as are the two below
    bool holding = false;
    cs::Params lastPlayed;
    // Whether the last block was played offline: the strip starts afresh
    // whenever that changes.
    bool playedOffline = false;
    cs::Params settingsToPlay (const cs::Params& live) noexcept;

    // Published by the audio callback, read by the editor's timer.
    struct PublishedMeters
    {
        std::atomic<float> inputDb { -100.0f }, outputDb { -100.0f }, colourDb { -100.0f };
        std::atomic<float> grDb { 0.0f }, gateDb { 0.0f }, matchDb { 0.0f };
    } published;
    std::atomic<int64_t> blocksSkipped { 0 };
    std::atomic<bool> skipSilence { true };
    std::atomic<bool> offlineOnly { false };
    std::atomic<int32_t> channelSeed { 1 };
    std::atomic<int32_t> soundVoicing { cs::voicingForNewInstances };
    std::atomic<float> keptZoom { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleProcessor)
};
