#include "../plugin/MessageLoop.h"
#include "../plugin/ProcessorFixture.h"
#include "ConsoleEditor.h"
#include "MouseGestures.h"

#include <map>
#include <memory>
#include <set>

// Undo and redo, the A/B slots and the user presets, driven through the
// editor's own controls: clicks, drags and keys as a user gives them.
namespace
{
using gestures::click;
using gestures::mouseAt;

void drag (juce::Slider& s, float up)
{
    gestures::drag (s, up, 4);
}

// A key as a window delivers it: to the focused component, then up through
// its parents until one takes it; then what it posted (a text field answers
// Return through the message loop) runs.
bool press (juce::Component& focused, const juce::KeyPress& key)
{
    bool taken = false;
    for (auto* c = &focused; c != nullptr && ! taken; c = c->getParentComponent())
        taken = c->keyPressed (key);
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
    return taken;
}

const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress ctrlShiftZ ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

// Types into a text field key by key.
void type (juce::TextEditor& field, const juce::String& text)
{
    field.selectAll();
    for (auto c : text)
        field.keyPressed (juce::KeyPress (0, 0, c));
}

// Remembers the last value the host was told of each parameter.
struct HostView : juce::AudioProcessorListener
{
    explicit HostView (juce::AudioProcessor& p) : processor (p) { p.addListener (this); }
    ~HostView() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    juce::AudioProcessor& processor;
    std::map<int, float> told;
    int gestures = 0;
};

struct SettingsEdits : ::testing::Test
{
    juce::TemporaryFile folderFile { "vuvezed-user-presets" };
    juce::File folder = folderFile.getFile();
    ConsoleProcessor processor;
    std::unique_ptr<ConsoleEditor> editor;

    SettingsEdits()
    {
        processor.bank.setUserFolder (folder);
        open();
    }
    ~SettingsEdits() override
    {
        editor.reset();
        folder.deleteRecursively();
    }
    void open() { editor = std::make_unique<ConsoleEditor> (processor); }

    float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    std::vector<float> values()
    {
        std::vector<float> v;
        for (auto* p : processor.getParameters())
            v.push_back (p->getValue());
        return v;
    }
    juce::Component& focus() { return editor->preamp.driveKnob.slider; }
    void tick()
    {
        processor.timerCallback();
        editor->timerCallback();
        editor->header.presetBar.timerCallback();
    }
    // Picks `item` in the preset bar's list, as a user does after opening it.
    void choose (int item)
    {
        auto& bar = editor->header.presetBar;
        bar.showMenu = [] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> done) { done (0); };
        bar.openList();
        bar.choose (item);
    }
};
} // namespace

TEST_F (SettingsEdits, UndoAndRedoWalkBackThroughGesturesDeskAndPresetAndTheHostFollows)
{
    const auto start = values();
    drag (editor->preamp.driveKnob.slider, 44.0f);
    const auto afterDrive = values();
    EXPECT_GT (value ("drive"), 0.0f);
    click (editor->eq.eqInButton);
    EXPECT_EQ (value ("eq_on"), 0.0f);
    // The desk through its own menu.
    editor->desk.deskMenu.showMenu = [] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> done)
    { done (4); };
    click (editor->desk.deskMenu);
    EXPECT_EQ (value ("desk"), 3.0f);
    const auto beforePreset = values();
    choose (9); // "Melbourn Warm Vocal"
    tick();
    EXPECT_EQ (editor->header.presetBar.mainLine(), "MELBOURN WARM VOCAL");
    const auto afterPreset = values();
    EXPECT_EQ (processor.undoName(), "Preset");

    HostView host (processor);
    EXPECT_TRUE (press (focus(), ctrlZ));
    EXPECT_EQ (values(), beforePreset) << "one step takes the whole preset back";
    tick();
    EXPECT_EQ (editor->header.presetBar.mainLine(), "PRESETS") << "and the bar shows what was current before";
    for (const auto& [index, told] : host.told)
        EXPECT_EQ (told, processor.getParameters()[index]->getValue()) << "the host was told every undone value";
    EXPECT_FALSE (host.told.empty());

    EXPECT_TRUE (press (focus(), ctrlZ));
    EXPECT_EQ (value ("desk"), 0.0f);
    EXPECT_TRUE (press (focus(), ctrlZ));
    EXPECT_EQ (value ("eq_on"), 1.0f);
    EXPECT_EQ (values(), afterDrive);
    click (editor->header.undoButton); // the faceplate's button does the same
    EXPECT_EQ (values(), start);
    tick();
    EXPECT_FALSE (editor->header.undoButton.isEnabled()) << "nothing left to undo";
    EXPECT_TRUE (editor->header.redoButton.isEnabled());

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (press (focus(), ctrlShiftZ));
    click (editor->header.redoButton);
    EXPECT_EQ (values(), afterPreset);
    EXPECT_EQ (processor.bank.current(), 8);
    EXPECT_FALSE (processor.bank.isEdited());

    // A new change drops what was undone.
    press (focus(), ctrlZ);
    click (editor->preamp.hissButton);
    EXPECT_EQ (processor.redoName(), "");
}

TEST_F (SettingsEdits, HostAutomationHostProgramsAndOtherInstancesStayOutOfTheHistory)
{
    auto* drive = processor.apvts.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (9.0f)); // automation: no gesture
    processor.setCurrentProgram (5);
    ConsoleProcessor other;
    other.network->broadcastDesk = 4;
    other.network->broadcastCount.fetch_add (1);
    processor.timerCallback();
    EXPECT_EQ (value ("desk"), 4.0f) << "the broadcast arrived";
    EXPECT_EQ (processor.undoName(), "");
    EXPECT_FALSE (press (focus(), ctrlZ) && processor.undoName().isNotEmpty());
    EXPECT_EQ (value ("desk"), 4.0f);
}

TEST_F (SettingsEdits, AHundredAndFiftyStepsUndoAndOutliveTheWindow)
{
    const auto start = values();
    for (int i = 0; i < 150; ++i)
        click (i % 2 == 0 ? editor->preamp.hissButton : editor->eq.lfBellButton);
    editor.reset(); // the window closes; the history stays with the instance
    open();
    int undone = 0;
    while (processor.undoName().isNotEmpty() && undone < 1000)
    {
        click (editor->header.undoButton);
        ++undone;
    }
    EXPECT_EQ (undone, 150);
    EXPECT_EQ (values(), start);
}

TEST_F (SettingsEdits, ASwitchBetweenAAndBMovesOnlyWhatDiffersOneGestureEach)
{
    setParam (processor, "compare", 1.0f);
    drag (editor->preamp.driveKnob.slider, 44.0f);
    const auto a = values();
    tick();
    EXPECT_TRUE (editor->header.aButton.getToggleState());

    click (editor->header.bButton);
    EXPECT_EQ (processor.abSlot(), 1);
    EXPECT_EQ (values(), a) << "B starts as a copy of A";
    drag (editor->eq.lfGainKnob.slider, 30.0f);
    drag (editor->dynamics.compThreshKnob.slider, -30.0f);
    editor->desk.deskMenu.showMenu = [] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> done)
    { done (6); };
    click (editor->desk.deskMenu);
    const auto b = values();

    HostView host (processor);
    click (editor->header.aButton);
    EXPECT_EQ (values(), a);
    EXPECT_EQ (host.gestures, 3) << "lf_gain, comp_thresh and desk, each once";
    EXPECT_EQ (value ("compare"), 1.0f) << "Compare is a listening switch, not a setting";
    tick();
    EXPECT_TRUE (editor->header.aButton.getToggleState());
    EXPECT_FALSE (editor->header.bButton.getToggleState());
    click (editor->header.aButton); // already playing: nothing
    EXPECT_EQ (values(), a);

    click (editor->header.bButton);
    EXPECT_EQ (values(), b);
    // Undo takes the switch back, redo does it again.
    EXPECT_TRUE (press (focus(), ctrlZ));
    EXPECT_EQ (processor.abSlot(), 0);
    EXPECT_EQ (values(), a);
    EXPECT_TRUE (press (focus(), ctrlShiftZ));
    EXPECT_EQ (processor.abSlot(), 1);
    EXPECT_EQ (values(), b);

    // Copy B over A: switching then changes nothing.
    tick();
    EXPECT_EQ (editor->header.copyButton.getButtonText(), "B > A");
    click (editor->header.copyButton);
    click (editor->header.aButton);
    EXPECT_EQ (values(), b);
}

TEST_F (SettingsEdits, BothSlotsAreKeptWithTheSong)
{
    setParam (processor, "drive", 5.0f);
    click (editor->header.bButton);
    setParam (processor, "drive", -3.0f);
    setParam (processor, "desk", 2.0f);
    choose (3); // B now plays a preset
    juce::MemoryBlock song;
    processor.getStateInformation (song);

    ConsoleProcessor reopened;
    reopened.setStateInformation (song.getData(), (int) song.getSize());
    EXPECT_EQ (reopened.abSlot(), 1);
    EXPECT_EQ (reopened.bank.current(), 2);
    reopened.switchAb();
    EXPECT_EQ (reopened.apvts.getRawParameterValue ("drive")->load(), 5.0f);
    EXPECT_EQ (reopened.apvts.getRawParameterValue ("desk")->load(), 0.0f);
    EXPECT_EQ (reopened.bank.current(), -1) << "A had no preset";
    reopened.switchAb();
    EXPECT_EQ (reopened.bank.current(), 2);
    EXPECT_EQ (reopened.apvts.getRawParameterValue ("desk")->load(), processor.apvts.getRawParameterValue ("desk")->load());

    // A song from before A/B (as an instance that never switched still
    // writes it) opens on A, with B a copy of it.
    ConsoleProcessor before;
    setParam (before, "drive", 4.0f);
    juce::MemoryBlock oldSong;
    before.getStateInformation (oldSong);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (oldSong.getData(), (int) oldSong.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("AB"), nullptr) << "the song is written as before A/B";
    ConsoleProcessor old;
    old.setStateInformation (oldSong.getData(), (int) oldSong.getSize());
    EXPECT_EQ (old.abSlot(), 0);
    old.switchAb();
    EXPECT_EQ (old.apvts.getRawParameterValue ("drive")->load(), 4.0f);
}

TEST_F (SettingsEdits, SaveRenameAndDeleteThroughTheBarAndItsDialog)
{
    auto& bar = editor->header.presetBar;
    auto& dialog = editor->dialog;
    drag (editor->preamp.driveKnob.slider, 44.0f);

    // Ctrl+Shift+S asks for a name, as the list's "Save As..." does.
    EXPECT_TRUE (press (focus(), juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_TRUE (dialog.isOpen());
    type (dialog.nameField, "a/b");
    press (dialog.nameField, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dialog.isOpen()) << "a name that cannot be a file name is refused in place";
    EXPECT_TRUE (dialog.problemText().contains ("cannot contain")) << dialog.problemText();
    type (dialog.nameField, "Lead Vocal");
    press (dialog.nameField, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (dialog.isOpen());
    EXPECT_TRUE (folder.getChildFile ("Lead Vocal.preset").existsAsFile());
    tick();
    EXPECT_EQ (bar.mainLine(), "LEAD VOCAL");
    EXPECT_EQ (bar.categoryLine(), "USER");

    // A name that differs only in case would be the same file elsewhere.
    choose (presets::PresetBar::saveAsItem);
    type (dialog.nameField, "lead vocal");
    click (dialog.confirmButton);
    EXPECT_TRUE (dialog.problemText().contains ("A preset named \"Lead Vocal\" exists")) << dialog.problemText();
    click (dialog.cancelButton);
    EXPECT_FALSE (dialog.isOpen());

    drag (editor->eq.hfGainKnob.slider, 20.0f);
    tick();
    EXPECT_EQ (bar.categoryLine(), "USER  -  EDITED");
    choose (presets::PresetBar::saveItem); // over itself: asked first
    ASSERT_TRUE (dialog.isOpen());
    EXPECT_TRUE (dialog.messageText().contains ("Replace the preset \"Lead Vocal\"")) << dialog.messageText();
    press (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    tick();
    EXPECT_EQ (bar.categoryLine(), "USER  -  EDITED") << "cancelled: nothing saved";
    choose (presets::PresetBar::saveItem);
    click (dialog.confirmButton);
    tick();
    EXPECT_EQ (bar.categoryLine(), "USER");

    // Another instance, in another host, sees it the next time its list opens.
    ConsoleProcessor other;
    other.bank.setUserFolder (folder);
    ConsoleEditor otherEditor (other);
    juce::StringArray shown;
    otherEditor.header.presetBar.showMenu = [&shown] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)>)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            shown.add (it.getItem().text);
    };
    otherEditor.header.presetBar.openList();
    EXPECT_TRUE (shown.contains ("Lead Vocal")) << shown.joinIntoString (", ");

    choose (presets::PresetBar::renameItem);
    type (dialog.nameField, "Lead Vox");
    click (dialog.confirmButton);
    EXPECT_FALSE (folder.getChildFile ("Lead Vocal.preset").exists());
    EXPECT_TRUE (folder.getChildFile ("Lead Vox.preset").existsAsFile());
    tick();
    EXPECT_EQ (bar.mainLine(), "LEAD VOX");

    choose (presets::PresetBar::deleteItem);
    EXPECT_TRUE (dialog.messageText().contains ("Delete the preset \"Lead Vox\""));
    press (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (folder.getChildFile ("Lead Vox.preset").exists());
    tick();
    EXPECT_EQ (bar.mainLine(), "PRESETS");
}

TEST_F (SettingsEdits, AnUnreadablePresetSaysWhyAndChangesNothing)
{
    folder.createDirectory();
    folder.getChildFile ("Broken.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 99\n");
    folder.getChildFile ("Fine.preset").replaceWithText ("tamsel-vuvezed-preset = 1\ndesk = 5\n");
    const auto before = values();
    juce::StringArray shown;
    auto& bar = editor->header.presetBar;
    bar.showMenu = [&shown] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)>)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            shown.add (it.getItem().text);
    };
    bar.openList();
    EXPECT_TRUE (shown.contains ("Broken  (unreadable)")) << shown.joinIntoString (", ");
    bar.choose (presets::PresetBar::userItems + 0); // sorted: Broken first
    EXPECT_EQ (values(), before);
    ASSERT_TRUE (editor->dialog.isOpen());
    EXPECT_TRUE (editor->dialog.messageText().contains ("drive = 99 is outside -12 .. 24")) << editor->dialog.messageText();
    click (editor->dialog.confirmButton);

    // The arrows step past the factory list into the readable user presets.
    processor.choosePreset (processor.bank.size() - 1);
    bar.step (1);
    EXPECT_EQ (processor.bank.currentUser(), "Fine");
    EXPECT_EQ (value ("desk"), 5.0f);
    bar.step (1);
    EXPECT_EQ (processor.bank.current(), 0) << "past the last user preset: back to the first factory one";
}

// A file that no preset's name reaches is listed too, unreadable, and says
// why when chosen; nothing is read from it, and the arrows pass it by.
TEST_F (SettingsEdits, AFileNoNameReachesIsListedAsUnreadableAndSaysWhy)
{
    folder.createDirectory();
    for (const char* name : { ".Vox.preset", "Vox\x1b[2J.preset" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("tamsel-vuvezed-preset = 1\ndesk = 5\n"));
    const auto before = values();
    std::map<juce::String, int> items;
    auto& bar = editor->header.presetBar;
    bar.showMenu = [&items] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)>)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            items[it.getItem().text] = it.getItem().itemID;
    };
    bar.openList();
    ASSERT_EQ (items.count (".Vox  (unreadable)"), 1u);
    EXPECT_EQ (items.count ("Vox?[2J  (unreadable)"), 1u) << "a name's control characters are not drawn";
    bar.choose (items[".Vox  (unreadable)"]);
    EXPECT_EQ (values(), before);
    ASSERT_TRUE (editor->dialog.isOpen());
    const auto said = editor->dialog.messageText();
    EXPECT_TRUE (said.contains (folder.getChildFile (".Vox.preset").getFullPathName()
                                + " cannot be used: no preset may be named so: a preset name cannot start with a dot."
                                  " Nothing was changed."))
        << said;
    click (editor->dialog.confirmButton);

    processor.choosePreset (processor.bank.size() - 1);
    bar.step (1);
    EXPECT_EQ (processor.bank.current(), 0) << "no user preset to step to";
    EXPECT_EQ (processor.bank.currentUser(), "");
}

// A folder of thousands of presets is listed whole, and the list's own
// items still do what they say past them.
TEST_F (SettingsEdits, TheListShowsEveryPresetOfALargeFolderAndItsItemsStillWork)
{
    folder.createDirectory();
    constexpr int count = 4100;
    for (int i = 1; i <= count; ++i)
        ASSERT_TRUE (folder.getChildFile ("Take " + juce::String (i).paddedLeft ('0', 4) + ".preset")
                         .replaceWithText ("tamsel-vuvezed-preset = 1\ndrive = 2\n"));
    std::map<juce::String, int> items;
    std::set<int> ids;
    auto& bar = editor->header.presetBar;
    bar.showMenu = [&] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)>)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (const auto& item = it.getItem(); item.itemID != 0 && item.isEnabled)
            {
                items[item.text] = item.itemID;
                EXPECT_TRUE (ids.insert (item.itemID).second) << item.text << " has another item's number";
            }
    };
    bar.openList();
    int takes = 0;
    for (const auto& [text, id] : items)
        takes += text.startsWith ("Take ");
    EXPECT_EQ (takes, count);

    bar.choose (items["Take 4100"]);
    EXPECT_EQ (processor.bank.currentUser(), "Take 4100");
    EXPECT_EQ (value ("drive"), 2.0f);
    bar.choose (items["Save As..."]);
    ASSERT_TRUE (editor->dialog.isOpen()) << "it asks for a name, however many presets come before it";
    EXPECT_EQ (processor.bank.currentUser(), "Take 4100");
    click (editor->dialog.cancelButton);
}

// A window closed in the middle of a drag ends the drag's gesture: the host
// is not left with a gesture open, and the drag is one step like any other.
TEST_F (SettingsEdits, AWindowClosedMidDragEndsTheGestureAndTheStepStands)
{
    struct OpenGestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++open; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { --open; }
        int open = 0;
    } host;
    processor.addListener (&host);
    auto& drive = editor->preamp.driveKnob.slider;
    const auto start = drive.getLocalBounds().getCentre().toFloat();
    drive.mouseDown (mouseAt (drive, start, juce::ModifierKeys::leftButtonModifier));
    drive.mouseDrag (mouseAt (drive, start - juce::Point<float> (0.0f, 40.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (host.open, 1);
    editor.reset();
    EXPECT_EQ (host.open, 0);
    processor.removeListener (&host);
    EXPECT_GT (value ("drive"), 0.0f);
    EXPECT_TRUE (processor.undo());
    EXPECT_EQ (value ("drive"), 0.0f);
    open();
}

// A step is what the user's own gesture moved: automation playing meanwhile
// is no part of it, and the listening switches are no steps at all.
TEST_F (SettingsEdits, AStepHoldsOnlyWhatTheGestureMoved)
{
    auto& drive = editor->preamp.driveKnob.slider;
    const auto start = drive.getLocalBounds().getCentre().toFloat();
    const auto held = juce::ModifierKeys::leftButtonModifier;
    drive.mouseDown (mouseAt (drive, start, held));
    drive.mouseDrag (mouseAt (drive, start - juce::Point<float> (0.0f, 20.0f), held));
    setParam (processor, "output", 5.0f); // the host's automation, mid-drag
    drive.mouseDrag (mouseAt (drive, start - juce::Point<float> (0.0f, 40.0f), held));
    drive.mouseUp (mouseAt (drive, start - juce::Point<float> (0.0f, 40.0f), {}));
    EXPECT_EQ (processor.undoName(), "Drive");
    click (editor->header.compareButton);
    click (editor->header.gainMatchButton);
    EXPECT_EQ (processor.undoName(), "Gain Match") << "Gain Match is a setting; Compare is listening";
    press (focus(), ctrlZ);
    EXPECT_EQ (processor.undoName(), "Drive");
    press (focus(), ctrlZ);
    EXPECT_EQ (value ("drive"), 0.0f);
    EXPECT_EQ (value ("output"), 5.0f) << "the automated value stays";
    EXPECT_EQ (value ("compare"), 1.0f);
}

// Saving, renaming and deleting a preset are no steps, but the steps follow them.
TEST_F (SettingsEdits, StepsFollowASavedOrRenamedPreset)
{
    auto& bar = editor->header.presetBar;
    auto& dialog = editor->dialog;
    drag (editor->preamp.driveKnob.slider, 44.0f);
    choose (presets::PresetBar::saveAsItem);
    type (dialog.nameField, "Vox");
    press (dialog.nameField, juce::KeyPress (juce::KeyPress::returnKey));
    press (focus(), ctrlZ);
    tick();
    EXPECT_EQ (bar.mainLine(), "VOX") << "the drive goes back; the preset saved since stays";
    EXPECT_EQ (bar.categoryLine(), "USER  -  EDITED");
    press (focus(), ctrlShiftZ);
    tick();
    EXPECT_EQ (bar.categoryLine(), "USER");

    // A load, then a rename: undoing and redoing the load names the file as it is now.
    choose (1); // a factory preset
    choose (presets::PresetBar::userItems + 0); // Vox again
    choose (presets::PresetBar::renameItem);
    type (dialog.nameField, "Vox Lead");
    press (dialog.nameField, juce::KeyPress (juce::KeyPress::returnKey));
    press (focus(), ctrlZ);
    tick();
    EXPECT_EQ (bar.mainLine(), "DEFAULT (SOLID 4E, CLEAN)");
    press (focus(), ctrlShiftZ);
    tick();
    EXPECT_EQ (bar.mainLine(), "VOX LEAD");
    choose (presets::PresetBar::deleteItem);
    click (dialog.confirmButton);
    press (focus(), ctrlZ);
    press (focus(), ctrlShiftZ);
    tick();
    EXPECT_EQ (bar.mainLine(), "PRESETS") << "a deleted preset is named nowhere any more";
}
