// The processor's edits: undo and redo of what the editor changed, and the
// two A/B settings.
#include "ConsoleProcessor.h"

#include "PresetFile.h"
#include "StateNames.h"
#include "StoredValues.h"

#include <cmath>

const juce::Identifier ConsoleProcessor::abType { "AB" };

namespace
{
const juce::Identifier slotProperty { "slot" };
const juce::Identifier slotType { "SLOT" };
} // namespace

bool ConsoleProcessor::isSettingParameter (const juce::AudioProcessorParameter& p)
{
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&p);
    if (ranged == nullptr)
        return false;
    const auto id = ranged->getParameterID();
    return id != cs::parameterId ("compare") && id != cs::parameterId ("quality")
           && id != cs::parameterId ("render_quality");
}

std::vector<float> ConsoleProcessor::parameterValues() const
{
    std::vector<float> values;
    for (auto* p : getParameters())
        values.push_back (p->getValue());
    return values;
}

void ConsoleProcessor::setParameterValues (const std::vector<float>& values, const std::vector<float>* only)
{
    const auto& params = getParameters();
    for (size_t i = 0; i < values.size() && i < (size_t) params.size(); ++i)
        if ((only == nullptr || (*only)[i] != 0.0f) && params[(int) i]->getValue() != values[i])
            presets::setAsGesture (*params[(int) i], values[i]);
}

EditContext ConsoleProcessor::editContext() const
{
    const juce::ScopedLock lock (abLock);
    return { bank.choice(), ab };
}

void ConsoleProcessor::restoreContext (const EditContext& context)
{
    bank.choose (context.choice);
    const juce::ScopedLock lock (abLock);
    ab = context.ab;
}

// ---- recording ----------------------------------------------------------

void ConsoleProcessor::parameterGestureChanged (int index, bool starting)
{
    // The thread first: the counts below belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread() || unrecordedDepth > 0 || editorsOpen == 0)
        return;
    if (index < 0 || (size_t) index >= inGesture.size() || inGesture[(size_t) index] == starting)
        return; // an end without its start, or a start twice
    // Compare and the qualities are how one listens and works, not settings to step back through.
    if (! isSettingParameter (*getParameters()[index]))
        return;
    inGesture[(size_t) index] = starting;
    if (starting)
    {
        beginEdit ({});
        if (editDepth > 0)
            touched[(size_t) index] = true;
    }
    else
        endEdit();
}

void ConsoleProcessor::editorClosed()
{
    const auto& params = getParameters();
    for (size_t i = 0; i < inGesture.size() && i < (size_t) params.size(); ++i)
        if (inGesture[i])
            params[(int) i]->endChangeGesture();
    editorsOpen = std::max (0, editorsOpen - 1);
}

void ConsoleProcessor::beginEdit (const juce::String& what, bool jump)
{
    if (editorsOpen == 0 && editDepth == 0)
        return; // nothing the editor did: a renderer's or a test's own settings
    if (editDepth++ == 0)
    {
        editBefore = parameterValues();
        contextBefore = editContext();
        voicingBeforeEdit = soundVoicing.load();
        editWhat = what;
        editJumps = jump;
        touched.assign (editBefore.size(), false);
    }
}

void ConsoleProcessor::endEdit()
{
    if (editDepth == 0 || --editDepth > 0)
        return;
    EditStep step;
    step.what = editWhat;
    step.jump = editJumps;
    step.before = contextBefore;
    step.after = editContext();
    step.voicingBefore = voicingBeforeEdit;
    step.voicingAfter = soundVoicing.load();
    // Only what this edit's own gestures moved: automation or another
    // instance may move other parameters meanwhile, and those are no part of it.
    const auto now = parameterValues();
    const auto& params = getParameters();
    for (size_t i = 0; i < now.size() && i < editBefore.size() && i < touched.size(); ++i)
        if (touched[i] && now[i] != editBefore[i])
        {
            step.changes.push_back ({ (int) i, editBefore[i], now[i] });
            if (step.what.isEmpty())
                step.what = params[(int) i]->getName (64);
        }
    if (step.changes.empty() && step.before == step.after && step.voicingBefore == step.voicingAfter)
        return; // a click that changed nothing
    dropStepsOfAnotherSong();
    edits.push (std::move (step));
}

// ---- undo and redo ------------------------------------------------------

void ConsoleProcessor::dropStepsOfAnotherSong()
{
    if (songReplaced.exchange (false))
        edits.clear();
}

void ConsoleProcessor::applyStep (const EditStep& step, bool forward)
{
    const Unrecorded quiet (*this);
    const WholeChange whole (*this);
    if (step.jump)
        jumpsAsked.fetch_add (1);
    const auto& params = getParameters();
    for (const auto& c : step.changes)
        if (c.parameter < params.size())
            if (auto* p = params[c.parameter]; p->getValue() != (forward ? c.after : c.before))
                presets::setAsGesture (*p, forward ? c.after : c.before);
    // A knob's step leaves the preset and the slots as they are now (saved,
    // renamed, whatever came since); a preset's or a switch's brings back its own.
    if (! (step.before == step.after))
        restoreContext (forward ? step.after : step.before);
    // After the jump was asked for, so that the old voicing plays out the fade.
    if (step.voicingBefore != step.voicingAfter)
        setVoicing (forward ? step.voicingAfter : step.voicingBefore);
    tellHostOfProgram();
}

void ConsoleProcessor::tellHostOfProgram()
{
    // A host shows program 0 for anything else, and writes it as a change.
    if (bank.current() >= 0)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

bool ConsoleProcessor::undo()
{
    dropStepsOfAnotherSong();
    const auto* step = edits.toUndo();
    if (step == nullptr || editDepth > 0)
        return false;
    applyStep (*step, false);
    edits.undone();
    return true;
}

bool ConsoleProcessor::redo()
{
    dropStepsOfAnotherSong();
    const auto* step = edits.toRedo();
    if (step == nullptr || editDepth > 0)
        return false;
    applyStep (*step, true);
    edits.redone();
    return true;
}

juce::String ConsoleProcessor::undoName() const
{
    return ! songReplaced.load() && edits.toUndo() != nullptr ? edits.toUndo()->what : juce::String();
}

juce::String ConsoleProcessor::redoName() const
{
    return ! songReplaced.load() && edits.toRedo() != nullptr ? edits.toRedo()->what : juce::String();
}

void ConsoleProcessor::useLatestVoicing()
{
    if (soundVoicing.load() >= cs::latestVoicing)
        return;
    // The group asks for the jump first: a block that reads the new voicing
    // has already seen the request, and plays it only out of silence.
    const EditGroup step (*this, "Voicing", true);
    setVoicing (cs::latestVoicing);
}

// ---- user presets -------------------------------------------------------

juce::String ConsoleProcessor::userPresetText() const
{
    const int desk = cs::deskIndexFromValue (raw[(size_t) cs::parameterIndex ("desk")]->load());
    return presets::presetFileText (bank.settings(), [desk] (const presets::Value& v)
                                    { return valueText (v.id, desk, v.value); });
}

bool ConsoleProcessor::saveUserPreset (const juce::String& name, juce::String& error, bool replace)
{
    if (! bank.users().save (name, userPresetText(), error, replace))
        return false;
    bank.choose ({ INT_MIN, name, bank.values() });
    return true;
}

void ConsoleProcessor::userPresetRenamed (const juce::String& from, const juce::String& to)
{
    // Every mention follows: the bank's, the other slot's, and the undo list's.
    bank.userPresetRenamed (from, to);
    auto follow = [&] (presets::Bank::Choice& c)
    {
        if (c.user.isEmpty() || c.user != from)
            return;
        c.user = to;
        if (to.isEmpty())
            c.loaded.clear();
    };
    {
        const juce::ScopedLock lock (abLock);
        follow (ab.otherChoice);
    }
    edits.forEachContext ([&] (EditContext& context)
                          {
                              follow (context.choice);
                              follow (context.ab.otherChoice);
                          });
}

// ---- A/B ----------------------------------------------------------------

int ConsoleProcessor::abSlot() const
{
    const juce::ScopedLock lock (abLock);
    return ab.active;
}

void ConsoleProcessor::switchAb()
{
    const auto playing = parameterValues();
    const auto playingChoice = bank.choice();
    AbSlots next;
    {
        const juce::ScopedLock lock (abLock);
        next = ab;
    }
    // The other slot starts as a copy of the one playing.
    if (next.other.size() != playing.size())
    {
        next.other = playing;
        next.otherChoice = playingChoice;
    }
    std::vector<float> mask;
    bool differs = false;
    for (size_t i = 0; i < playing.size(); ++i)
    {
        mask.push_back (isSettingParameter (*getParameters()[(int) i]) ? 1.0f : 0.0f);
        differs = differs || (mask[i] != 0.0f && next.other[i] != playing[i]);
    }

    const WholeChange whole (*this);
    const EditGroup group (*this, next.active == 0 ? "Switch to B" : "Switch to A", differs);
    setParameterValues (next.other, &mask);
    bank.choose (next.otherChoice);
    {
        const juce::ScopedLock lock (abLock);
        ab.active = 1 - next.active;
        ab.other = playing;
        ab.otherChoice = playingChoice;
    }
    tellHostOfProgram();
}

void ConsoleProcessor::copyAbToOther()
{
    const EditGroup group (*this, abSlot() == 0 ? "Copy A to B" : "Copy B to A");
    const auto playing = parameterValues();
    const auto playingChoice = bank.choice();
    const juce::ScopedLock lock (abLock);
    ab.other = playing;
    ab.otherChoice = playingChoice;
}

// ---- the song -----------------------------------------------------------

// <AB slot="B"> names the slot playing; its SLOT child holds the other one,
// in the state's own form: plain values by ID, and the preset it came from.
void ConsoleProcessor::storeAb (juce::ValueTree& state) const
{
    const juce::ScopedLock lock (abLock);
    if (ab.active == 0 && ab.other.empty())
        return; // as songs were before A/B
    juce::ValueTree tree (abType);
    tree.setProperty (slotProperty, ab.active == 0 ? "A" : "B", nullptr);
    if (! ab.other.empty())
    {
        juce::ValueTree slot (slotType);
        const auto& params = getParameters();
        for (size_t i = 0; i < ab.other.size() && i < (size_t) params.size(); ++i)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]); ranged != nullptr && isSettingParameter (*ranged))
            {
                juce::ValueTree param (stateNames::param);
                param.setProperty (stateNames::id, ranged->getParameterID(), nullptr);
                param.setProperty (stateNames::value, ranged->convertFrom0to1 (ab.other[i]), nullptr);
                slot.appendChild (param, nullptr);
            }
        presets::Bank::storeChoice (slot, ab.otherChoice);
        tree.appendChild (slot, nullptr);
    }
    state.appendChild (tree, nullptr);
}

juce::StringArray ConsoleProcessor::restoreAb (const juce::ValueTree& tree, int& leftOut)
{
    AbSlots restored;
    juce::StringArray damaged;
    if (tree.isValid())
    {
        restored.active = tree.getProperty (slotProperty).toString() == "B" ? 1 : 0;
        const auto slot = tree.getChildWithName (slotType);
        if (slot.isValid())
        {
            for (auto* p : getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                float value = p->getDefaultValue();
                if (const auto* row = ranged != nullptr ? cs::findParameter (ranged->getParameterID().toStdString()) : nullptr)
                {
                    const auto child = slot.getChildWithProperty (stateNames::id, ranged->getParameterID());
                    const auto reading = storedValues::read (child, *row);
                    if (reading.kind == storedValues::Reading::usable)
                        value = ranged->convertTo0to1 (reading.plain);
                    else if (reading.kind == storedValues::Reading::damaged)
                        damaged.add (storedValues::described ("the other A/B slot's " + juce::String (row->id),
                                                              child.getProperty (stateNames::value))
                                     + ": that slot holds its default");
                }
                restored.other.push_back (value);
            }
            restored.otherChoice = bank.choiceIn (slot);
            // The slot keeps what this build plays; a later version's parameters in it are left out.
            for (const auto& child : slot)
                if (cs::findParameter (child.getProperty (stateNames::id).toString().toStdString()) == nullptr)
                    ++leftOut;
        }
    }
    const juce::ScopedLock lock (abLock);
    ab = std::move (restored);
    return damaged;
}
