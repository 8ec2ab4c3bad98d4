#include "ConsoleProcessor.h"

#include "ConsoleEditor.h"

#include "StateNames.h"

#include <cmath>

namespace
{
constexpr size_t deskRow = (size_t) cs::parameterIndex ("desk");
} // namespace

ConsoleProcessor::ConsoleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                // Optional, so a host that offers no side-chain sees today's layouts.
                                .withInput ("Key", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, nullptr, stateNames::root, createLayout()),
      bank (apvts, presets::factoryPresets()),
      raw (findRawValues (apvts))
{
    // A preset keeps the listening switches, the polarity the microphones were
    // lined up with, how finely this machine is to work and what the track's
    // key input was routed for.
    bank.ignored = { cs::parameterId ("compare"),    cs::parameterId ("gain_match"), cs::parameterId ("polarity"),
                     cs::parameterId ("quality"),    cs::parameterId ("render_quality"),
                     cs::parameterId ("comp_key"),   cs::parameterId ("gate_key"),
                     cs::parameterId ("key_listen") };

    for (auto* p : getParameters())
        p->addListener (this);
    inGesture.assign ((size_t) getParameters().size(), false);

    network->instances.fetch_add (1);
    // A broadcast made before this instance existed is not for it.
    seenBroadcast = network->broadcastCount.load();

    channelSeed = drawSeed();
    refreshCurrentDesk();
    keepLatencies();
    setLatencySamples (heardLatency (currentParams()));
    startTimer (100);
}

ConsoleProcessor::~ConsoleProcessor()
{
    cancelPendingUpdate();
    stopTimer();
    for (auto* p : getParameters())
        p->removeListener (this);
    network->instances.fetch_sub (1);
}

int32_t ConsoleProcessor::drawSeed()
{
    // Instances may be made on several threads at once (the renderer's batch
    // does so), and the shared generator is not safe for that.
    static juce::SpinLock lock;
    const juce::SpinLock::ScopedLockType hold (lock);
    return juce::Random::getSystemRandom().nextInt (maxSeed) + 1;
}

void ConsoleProcessor::setVoicing (int32_t newVoicing) noexcept
{
    soundVoicing = std::clamp (newVoicing, 0, cs::latestVoicing);
}

void ConsoleProcessor::setSeed (int32_t newSeed) noexcept
{
    if (newSeed >= 1 && newSeed <= maxSeed)
        channelSeed = newSeed;
}

ConsoleProcessor::RawValues ConsoleProcessor::findRawValues (juce::AudioProcessorValueTreeState& tree)
{
    RawValues r {};
    for (size_t i = 0; i < r.size(); ++i)
    {
        r[i] = tree.getRawParameterValue (cs::parameterTable[i].id);
        jassert (r[i] != nullptr);
    }
    return r;
}

cs::Params ConsoleProcessor::currentParams() const
{
    return currentParams (isNonRealtime());
}

cs::Params ConsoleProcessor::currentParams (bool offline) const
{
    auto p = cs::snapshotFrom ([this] (size_t row) { return raw[row]->load(); });
    p.seed = static_cast<uint32_t> (channelSeed.load());
    p.voicing = soundVoicing.load();
    // The offline choice while the host renders offline.
    p = cs::asPlayed (p, offline);
    if (offlineOnly.load (std::memory_order_relaxed))
        p.otherModeQuality = 0;
    return p;
}

juce::AudioProcessorEditor* ConsoleProcessor::createEditor()
{
    return new ConsoleEditor (*this);
}

bool ConsoleProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();

    if (out != juce::AudioChannelSet::stereo() && out != juce::AudioChannelSet::mono())
        return false;
    if (layouts.inputBuses.size() > 1)
    {
        const auto key = layouts.getChannelSet (true, 1);
        if (! key.isDisabled() && key != juce::AudioChannelSet::mono() && key != juce::AudioChannelSet::stereo())
            return false;
    }
    if (in == out)
        return true;
    return in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
}

int ConsoleProcessor::getNumPrograms()
{
    return juce::jmax (1, bank.size());
}

int ConsoleProcessor::getCurrentProgram()
{
    // current() is -1 for no preset and for an index this list does not have.
    return juce::jmax (0, bank.current());
}

void ConsoleProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= bank.size())
        return;
    const Unrecorded quiet (*this);
    bank.load (index);
    triggerAsyncUpdate();
}

void ConsoleProcessor::choosePreset (int index)
{
    if (index < 0 || index >= bank.size())
        return;
    {
        // Faded through silence when it changes what plays.
        const EditGroup step (*this, "Preset", bank.valuesOf (index) != bank.values());
        bank.load (index);
    }
    tellHostOfProgram();
}

void ConsoleProcessor::chooseUserPreset (const presets::Preset& preset)
{
    {
        const EditGroup step (*this, "Preset", bank.valuesOf (preset) != bank.values());
        bank.loadUser (preset);
    }
}

void ConsoleProcessor::handleAsyncUpdate()
{
    // Only what the preset set: a host writing automation would otherwise
    // record points for Compare and Gain Match too.
    const Unrecorded quiet (*this);
    const int index = bank.current();
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && bank.sets (index, *ranged))
        {
            p->beginChangeGesture();
            p->sendValueChangedMessageToListeners (p->getValue());
            p->endChangeGesture();
        }
}

const juce::String ConsoleProcessor::getProgramName (int index)
{
    if (index < 0 || index >= bank.size())
        return {};
    const auto& preset = bank.list()[(size_t) index];
    return preset.category + ": " + preset.name;
}

void ConsoleProcessor::timerCallback()
{
    followBroadcast();
    refreshCurrentDesk();
    tellLatency();
}

void ConsoleProcessor::keepLatencies()
{
    for (int v = 0; v < cs::ChannelStrip::latencySlots; ++v)
        for (int q = 0; q < cs::qualityCount; ++q)
            latencies[(size_t) (v * cs::qualityCount + q)].store (strip.latencyAt ((cs::Quality) q, v));
}

int ConsoleProcessor::heardLatency (const cs::Params& p) const
{
    // The slower of the real-time and offline qualities': the strip pads the
    // other to it, so an export lines up as playback does.
    const size_t slot = (size_t) cs::ChannelStrip::latencySlot (p.voicing) * cs::qualityCount;
    int latency = latencies[slot + (size_t) p.quality].load();
    if (p.otherModeQuality >= 1 && p.otherModeQuality <= cs::qualityCount)
        latency = std::max (latency, latencies[slot + (size_t) (p.otherModeQuality - 1)].load());
    return latency;
}

void ConsoleProcessor::tellLatency()
{
    // From the message thread: a host hears of the change at once, and the
    // audio thread never waits on it. The strip changes its quality at a
    // block's start, fading through silence.
    const int latency = heardLatency (currentParams());
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void ConsoleProcessor::followBroadcast()
{
    const int32_t count = network->broadcastCount.load();
    if (count == seenBroadcast)
        return;
    seenBroadcast = count;

    // Several broadcasts between two ticks collapse into the latest.
    const int32_t desk = network->broadcastDesk.load();
    auto* param = apvts.getParameter (cs::parameterId ("desk"));
    if (param == nullptr || cs::deskIndexFromValue (raw[deskRow]->load()) == desk)
        return;

    const Unrecorded quiet (*this);
    presets::setAsGesture (*param, param->convertTo0to1 ((float) desk));
}

void ConsoleProcessor::refreshCurrentDesk()
{
    currentDesk = cs::deskIndexFromValue (raw[deskRow]->load());
}

// The entry point every plug-in format wrapper calls.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ConsoleProcessor();
}
