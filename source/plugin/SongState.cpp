#include "ConsoleProcessor.h"

#include "PresetFile.h"
#include "StateBounds.h"
#include "StateNames.h"
#include "StoredValues.h"
#include "StrictUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

// The song: what a host saves and restores. A song is read without trusting
// it and saved from the parameters themselves, never from the framework's
// parameter tree, whose copy writes back into the parameters.
namespace
{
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

// Table rows in the order a fresh instance's parameter tree lists them (by ID).
const std::array<size_t, cs::numParameters>& rowsById()
{
    static const auto rows = []
    {
        std::array<size_t, cs::numParameters> r {};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = i;
        std::sort (r.begin(), r.end(),
                   [] (size_t a, size_t b) { return std::strcmp (cs::parameterTable[a].id, cs::parameterTable[b].id) < 0; });
        return r;
    }();
    return rows;
}

juce::ValueTree parameterElement (const juce::String& id, const juce::var& value)
{
    juce::ValueTree element (stateNames::param);
    element.setProperty (stateNames::id, id, nullptr);
    element.setProperty (stateNames::value, value, nullptr);
    return element;
}
} // namespace

// Hosts save and restore on threads of their own while the editor and the
// tree's timer run; a save reads the parameters' values, never the tree.
ConsoleProcessor::WholeChange::WholeChange (ConsoleProcessor& p) : proc (p)
{
    // A save under way is let finish first (a fraction of a millisecond);
    // the next one waits for this change, however often a host saves.
    proc.wholeChangesWaiting.fetch_add (1);
    proc.wholeChangeLock.lock();
    proc.wholeChangesWaiting.fetch_sub (1);
    proc.wholeChanges.fetch_add (1);
}

ConsoleProcessor::WholeChange::~WholeChange()
{
    proc.wholeChanges.fetch_add (1);
    proc.wholeChangeLock.unlock();
}

juce::ValueTree ConsoleProcessor::savedParameters() const
{
    juce::ValueTree state (stateNames::root);
    std::array<bool, cs::numParameters> written {};
    auto writeOurs = [&] (size_t row)
    {
        written[row] = true;
        state.appendChild (parameterElement (cs::parameterTable[row].id, (double) raw[row]->load()), nullptr);
    };
    const std::lock_guard<std::mutex> lock (layoutLock);
    for (const auto& entry : songLayout.entries)
    {
        if (entry.foreignValue.isNotEmpty())
            state.appendChild (parameterElement (entry.id, entry.foreignValue), nullptr);
        else if (const int row = cs::parameterIndex (entry.id.toStdString()); row >= 0 && ! written[(size_t) row])
            writeOurs ((size_t) row);
    }
    for (const size_t row : rowsById())
        if (! written[row])
            writeOurs (row);
    return state;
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
    while (mayWait && (wholeChangesWaiting.load() > 0 || ! noChange.try_lock())
           && juce::Time::getMillisecondCounter() < giveUp)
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
        state = savedParameters();
        state.setProperty (stateNames::seed, static_cast<int> (channelSeed.load()), nullptr);
        if (const float zoom = keptZoom.load(); zoom > 0.0f)
            state.setProperty (stateNames::zoom, zoom, nullptr);
        // Voicing 0 is written as before voicings existed: not at all.
        if (const int32_t v = soundVoicing.load(); v > 0)
            state.setProperty (stateNames::voicing, v, nullptr);
        bank.storeInto (state);
        storeAb (state);
        if (lastTry || wholeChanges.load() == before)
            break;
    }
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> ConsoleProcessor::readStateBlock (const void* data, int sizeInBytes, juce::String* why)
{
    auto refuse = [why] (const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    };
    // The block is: magic, text length, the XML text, a zero byte. A length
    // that claims more text than the block holds means the block was cut short.
    if (data == nullptr || sizeInBytes < 9)
        return refuse ("it is too short to hold a song");
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return refuse ("it does not start as a saved song does");
    auto declared = (int64_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared > sizeInBytes - 8)
        return refuse ("it is cut short");
    // Some writers count the zero that ends the text; the text ends there all the same.
    while (declared > 0 && bytes[8 + declared - 1] == '\0')
        --declared;

    // JUCE's XML reader runs past the end of text that is not UTF-8 (a byte
    // 0xff, or an overlong form); every block this plug-in writes is UTF-8.
    if (! presets::isStrictUtf8 (bytes + 8, (size_t) declared))
        return refuse ("its text is not UTF-8");
    if (const char* problem = stateTextProblem (bytes + 8, (size_t) declared))
        return refuse (problem);

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return refuse ("its text is not XML");
    if (! xml->getTagName().equalsIgnoreCase (stateNames::root.toString()))
        return refuse ("it is another program's (its root is '" + xml->getTagName() + "')");
    // Every song holds its parameters. A root with none is a block cut short
    // or damaged just after its name, and would reset every setting.
    if (xml->getChildByName (stateNames::param) == nullptr)
        return refuse ("it holds no parameters");
    return xml;
}

bool ConsoleProcessor::isStateBlock (const void* data, int sizeInBytes)
{
    return readStateBlock (data, sizeInBytes) != nullptr;
}

void ConsoleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

ConsoleProcessor::StateLoad ConsoleProcessor::loadState (const void* data, int sizeInBytes)
{
    StateLoad result;
    auto xml = readStateBlock (data, sizeInBytes, &result.refused);
    if (xml == nullptr)
        return result;

    const auto state = withEachNameOnce (juce::ValueTree::fromXml (*xml));
    // What plays instead is said with each, as the user will want to know.
    auto damaged = [&result, &state] (const juce::Identifier& name, const char* instead)
    { result.damaged.add (storedValues::described (name.toString(), state.getProperty (name)) + ": " + instead); };

    // A seed outside the range instances draw from is ignored, so that the
    // seed the instance reports can always be given back to it.
    const auto storedSeed = storedValues::wholeNumber (state.getProperty (stateNames::seed), 1, maxSeed);
    if (state.hasProperty (stateNames::seed) && ! storedSeed)
        damaged (stateNames::seed, "the instance keeps a seed of its own");
    const auto zoomText = state.getProperty (stateNames::zoom).toString();
    const auto zoom = presets::readNumber (zoomText);
    const bool zoomInRange = zoom && *zoom >= minEditorZoom && *zoom <= maxEditorZoom;
    if (state.hasProperty (stateNames::zoom) && ! zoomInRange)
        damaged (stateNames::zoom, "the editor opens at the size that fits the screen");
    // A song without one was made before voicings existed; a later build's
    // voicing plays as the latest this build knows.
    const auto storedVoicing = storedValues::wholeNumber (state.getProperty (stateNames::voicing), 0, 999);
    if (state.hasProperty (stateNames::voicing) && ! storedVoicing)
        damaged (stateNames::voicing, "it plays voicing 0, as a song made before voicings");
    if (state.hasProperty (presets::Bank::presetProperty)
        && ! storedValues::wholeNumber (state.getProperty (presets::Bank::presetProperty), INT32_MIN, INT32_MAX))
        damaged (presets::Bank::presetProperty, "it names no preset");

    // The parameters: the first element naming each. Ours are read here; a
    // later version's are kept as text, up to a bound; anything else in the
    // song (other elements and properties) is left behind.
    SongLayout listed;
    std::map<juce::String, juce::ValueTree> ours;
    std::set<juce::String> seen;
    int foreign = 0;
    for (const auto& child : state)
    {
        // Names are read as the root's is, in any case.
        if (! child.getType().toString().equalsIgnoreCase (stateNames::param.toString()))
            continue;
        const auto id = child.getProperty (stateNames::id).toString();
        if (! seen.insert (id).second)
            continue;
        if (cs::findParameter (id.toStdString()) != nullptr)
        {
            ours.emplace (id, child);
            listed.entries.push_back ({ id, {} });
            continue;
        }
        const auto value = child.getProperty (stateNames::value).toString();
        if (storedValues::isParameterIdShape (id) && value.length() <= 64 && presets::readNumber (value)
            && foreign < SongLayout::maxForeign)
        {
            listed.entries.push_back ({ id, value });
            ++foreign;
        }
        else
            ++result.foreignDropped;
    }

    // The tree sets a parameter only when the stored value differs from the
    // plain value it holds, and a switch a host left at 0.3 already "holds"
    // 0: so every parameter is set to exactly what the song stored, and the
    // host is told every value, as its own view may hold something else. The
    // values are read before the tree goes live: after that only its timer
    // may touch it. A song made before a parameter existed takes what it
    // played then; a damaged value takes the default.
    juce::ValueTree live (stateNames::root);
    std::vector<std::pair<juce::RangedAudioParameter*, float>> stored;
    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto* row = cs::findParameter (param->getParameterID().toStdString());
            if (row == nullptr)
                continue;
            const auto found = ours.find (param->getParameterID());
            float plain = row->absentValue;
            if (found != ours.end())
            {
                const auto reading = storedValues::read (found->second, *row);
                if (reading.kind == storedValues::Reading::damaged)
                    result.damaged.add (storedValues::described (row->id, found->second.getProperty (stateNames::value))
                                        + ": its default plays instead");
                plain = reading.kind == storedValues::Reading::usable ? reading.plain : row->defaultValue;
            }
            live.appendChild (parameterElement (row->id, (double) plain), nullptr);
            stored.emplace_back (param, param->convertTo0to1 (plain));
        }

    // A host saving on another thread meanwhile saves the song before or after, never half of each.
    const WholeChange whole (*this);
    bank.restoreFrom (state);
    result.damaged.addArray (restoreAb (state.getChildWithName (abType), result.foreignDropped));
    {
        const std::lock_guard<std::mutex> lock (layoutLock);
        songLayout = std::move (listed);
    }
    apvts.replaceState (live);
    for (const auto& [param, value] : stored)
        if (param->getValue() != value)
            param->setValueNotifyingHost (value);
        else
            param->sendValueChangedMessageToListeners (value);

    if (storedSeed)
        channelSeed = (int32_t) *storedSeed;
    soundVoicing = storedVoicing ? (int32_t) std::min<int64_t> (*storedVoicing, cs::latestVoicing) : 0;
    // A song from before zooms, or with a zoom out of range, opens at the screen's fit.
    keptZoom = zoomInRange ? (float) *zoom : 0.0f;

    refreshCurrentDesk();
    songReplaced = true;
    return result;
}
