#include "ConsoleProcessor.h"

#include "ConsoleEditor.h"

#include "StateBounds.h"
#include "StateNames.h"

#include <cmath>

namespace
{
const juce::Identifier stateType { "TAMSELConsoleState" };
const juce::Identifier seedProperty { "seed" };
const juce::Identifier zoomProperty { "zoom" };
// Absent from every song saved before voicings existed: those play voicing 0.
const juce::Identifier voicingProperty { "voicing" };
constexpr size_t deskRow = (size_t) cs::parameterIndex ("desk");

// A damaged song may name an attribute twice. The tree would keep both, the
// parameter read the first and a later save write the last; keep the first.
juce::ValueTree withEachNameOnce (const juce::ValueTree& tree)
{
    juce::ValueTree clean (tree.getType());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (! clean.hasProperty (name))
            clean.setProperty (name, tree.getProperty (name), nullptr);
    }
    for (const auto& child : tree)
        clean.appendChild (withEachNameOnce (child), nullptr);
    return clean;
}
} // namespace

ConsoleProcessor::ConsoleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                // Optional, so a host that offers no side-chain sees today's layouts.
                                .withInput ("Key", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, nullptr, stateType, createLayout()),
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

// Hosts save and restore on threads of their own while the editor and the
// tree's timer run, so the live tree is only ever touched through the
// state's own locked copy and replace; seed and preset travel beside it.
ConsoleProcessor::WholeChange::WholeChange (ConsoleProcessor& p) : proc (p)
{
    // A copy under way is let finish first (a fraction of a millisecond).
    proc.wholeChangeLock.lock();
    proc.wholeChanges.fetch_add (1);
}

ConsoleProcessor::WholeChange::~WholeChange()
{
    proc.wholeChanges.fetch_add (1);
    proc.wholeChangeLock.unlock();
}

void ConsoleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host saving on its own thread takes the settings between, never
    // during, an A/B switch or an undo on the message thread (each done in
    // well under a millisecond); on the message thread there is none to wait
    // for. Should a switch hold the lock for long, the save waits a second
    // and then goes by the change count as best it can.
    const bool mayWait = ! juce::MessageManager::existsAndIsCurrentThread();
    std::unique_lock<std::recursive_mutex> noChange (wholeChangeLock, std::defer_lock);
    const auto giveUp = juce::Time::getMillisecondCounter() + 1000u;
    while (mayWait && ! noChange.try_lock() && juce::Time::getMillisecondCounter() < giveUp)
        juce::Thread::sleep (0);
    juce::ValueTree state;
    for (int attempt = 0;; ++attempt)
    {
        const bool lastTry = ! mayWait || noChange.owns_lock() || attempt >= 200;
        const uint32_t before = wholeChanges.load();
        if (! lastTry && (before & 1) != 0)
        {
            juce::Thread::sleep (1);
            continue;
        }
        state = apvts.copyState();
        state.setProperty (seedProperty, static_cast<int> (channelSeed.load()), nullptr);
        if (const float zoom = keptZoom.load(); zoom > 0.0f)
            state.setProperty (zoomProperty, zoom, nullptr);
        // Voicing 0 is written as before voicings existed: not at all.
        if (const int32_t v = soundVoicing.load(); v > 0)
            state.setProperty (voicingProperty, v, nullptr);
        bank.storeInto (state);
        storeAb (state);
        if (lastTry || wholeChanges.load() == before)
            break;
    }
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> ConsoleProcessor::readStateBlock (const void* data, int sizeInBytes)
{
    // The block is: magic, text length, the XML text, a zero byte. A length
    // that claims more text than the block holds means the block was cut short.
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;
    const auto declared = (int64_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (declared > sizeInBytes - 8)
        return nullptr;

    // JUCE's XML reader runs past the end of text that is not UTF-8 (a byte
    // 0xff, say); every block this plug-in writes is UTF-8.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + 8, (int) declared))
        return nullptr;
    if (! isWithinStateBounds (static_cast<const char*> (data) + 8, (size_t) declared))
        return nullptr;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return nullptr;
    // Every song holds its parameters. A root with none is a block cut short
    // or damaged just after its name, and would reset every setting.
    if (xml->getChildByName ("PARAM") == nullptr)
        return nullptr;
    return xml;
}

bool ConsoleProcessor::isStateBlock (const void* data, int sizeInBytes)
{
    return readStateBlock (data, sizeInBytes) != nullptr;
}

void ConsoleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = withEachNameOnce (juce::ValueTree::fromXml (*xml));
    // A seed outside the range instances draw from is ignored, so that the
    // seed the instance reports can always be given back to it.
    const auto seedText = state.getProperty (seedProperty).toString().trim();
    const auto seedValue = seedText.containsOnly ("0123456789") && seedText.length() <= 10 ? seedText.getLargeIntValue() : 0;
    const int32_t storedSeed = seedValue >= 1 && seedValue <= maxSeed ? (int32_t) seedValue : 0;
    const float storedZoom = state.getProperty (zoomProperty, 0.0f);
    // A song without one was made before voicings existed; a later build's
    // voicing plays as the latest this build knows.
    const auto voicingText = state.getProperty (voicingProperty).toString().trim();
    const int32_t storedVoicing = voicingText.containsOnly ("0123456789") && voicingText.length() <= 3
                                      ? std::min (voicingText.getIntValue(), cs::latestVoicing)
                                      : 0;
    bank.restoreFrom (state);
    const auto abTree = state.getChildWithName (abType);
    state.removeChild (abTree, nullptr);
    restoreAb (abTree);
    state.removeProperty (seedProperty, nullptr);
    state.removeProperty (zoomProperty, nullptr);
    state.removeProperty (voicingProperty, nullptr);
    state.removeProperty (presets::Bank::presetProperty, nullptr);
    state.removeProperty (presets::Bank::userPresetProperty, nullptr);
    // A damaged song may say "nan" or "inf"; without a value a parameter takes its default.
    for (auto child : state)
        if (child.hasProperty (stateNames::value) && ! std::isfinite ((double) child.getProperty (stateNames::value)))
            child.removeProperty (stateNames::value, nullptr);
    // The tree sets a parameter only when the stored value differs from the
    // plain value it holds, and a switch a host left at 0.3 already "holds"
    // 0: so every parameter is set to exactly what the song stored, and the
    // host is told every value, as its own view may hold something else. The
    // values are read before the tree goes live: after that only its timer
    // may touch it.
    // A song made before a parameter existed takes what it played then.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> stored;
    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto child = state.getChildWithProperty (stateNames::id, param->getParameterID());
            const auto* row = cs::findParameter (param->getParameterID().toStdString());
            stored.emplace_back (param, child.hasProperty (stateNames::value)
                                            ? param->convertTo0to1 ((float) child.getProperty (stateNames::value))
                                        : ! child.isValid() && row != nullptr ? param->convertTo0to1 (row->absentValue)
                                                                              : param->getDefaultValue());
        }
    apvts.replaceState (state);
    for (const auto& [param, value] : stored)
        if (param->getValue() != value)
            param->setValueNotifyingHost (value);
        else
            param->sendValueChangedMessageToListeners (value);

    if (storedSeed > 0)
        channelSeed = storedSeed;
    soundVoicing = storedVoicing;
    // A song from before zooms, or with a zoom out of range, opens at the screen's fit.
    keptZoom = storedZoom >= minEditorZoom && storedZoom <= maxEditorZoom ? storedZoom : 0.0f;

    refreshCurrentDesk();
    songReplaced = true;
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
