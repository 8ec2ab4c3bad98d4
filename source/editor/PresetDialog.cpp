#include "PresetDialog.h"

#include "Fonts.h"
#include "Palette.h"

PresetDialog::PresetDialog()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    setTitle ("Preset dialog");

    nameField.setFont (ui::uiFont (15.0f, false));
    nameField.setColour (juce::TextEditor::backgroundColourId, ui::colours::well);
    nameField.setColour (juce::TextEditor::textColourId, ui::colours::text);
    nameField.setColour (juce::TextEditor::outlineColourId, ui::colours::border);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, ui::colours::lamp);
    nameField.setColour (juce::CaretComponent::caretColourId, ui::colours::lamp);
    nameField.setIndents (8, 6);
    nameField.setTitle ("Preset name");
    nameField.onReturnKey = [this] { accept(); };
    nameField.onEscapeKey = [this] { cancel(); };
    nameField.onTextChange = [this]
    {
        if (problem.isNotEmpty())
        {
            problem.clear();
            resized();
            repaint();
        }
    };

    for (auto* b : { &confirmButton, &cancelButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1d20));
        b->setColour (juce::TextButton::textColourOffId, ui::colours::text);
        b->setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
        addChildComponent (*b);
    }
    addChildComponent (nameField);
    cancelButton.setButtonText ("CANCEL");
    confirmButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { cancel(); };
}

void PresetDialog::open (const juce::String& newTitle, const juce::String& newMessage, const juce::String& confirmText,
                         bool withName, bool withCancel)
{
    title = newTitle;
    message = newMessage;
    problem.clear();
    confirmButton.setButtonText (confirmText);
    nameField.setVisible (withName);
    cancelButton.setVisible (withCancel);
    confirmButton.setVisible (true);
    setVisible (true);
    toFront (false);
    resized();
    repaint();
    if (withName)
    {
        nameField.grabKeyboardFocus();
        nameField.selectAll();
    }
    else
        grabKeyboardFocus();
}

void PresetDialog::askName (const juce::String& newTitle, const juce::String& initial, const juce::String& hint,
                            const juce::String& confirmText, NameCheck nameCheck,
                            std::function<void (const juce::String&)> done)
{
    check = std::move (nameCheck);
    onName = std::move (done);
    onConfirm = nullptr;
    nameField.setText (initial, false);
    open (newTitle, hint, confirmText, true, true);
}

void PresetDialog::confirm (const juce::String& newTitle, const juce::String& newMessage, const juce::String& confirmText,
                            std::function<void()> done)
{
    check = nullptr;
    onName = nullptr;
    onConfirm = std::move (done);
    open (newTitle, newMessage, confirmText, false, true);
}

void PresetDialog::tell (const juce::String& newTitle, const juce::String& newMessage)
{
    check = nullptr;
    onName = nullptr;
    onConfirm = nullptr;
    open (newTitle, newMessage, "OK", false, false);
}

void PresetDialog::cancel()
{
    check = nullptr;
    onName = nullptr;
    onConfirm = nullptr;
    const bool wasOpen = isVisible();
    setVisible (false);
    if (wasOpen && onClose)
        onClose();
}

void PresetDialog::accept()
{
    if (! isOpen())
        return;
    if (nameField.isVisible())
    {
        const auto name = nameField.getText();
        if (check)
            if (auto why = check (name); why.isNotEmpty())
            {
                problem = why;
                resized(); // the box grows to the text
                repaint();
                return;
            }
        // Taken before closing: what it runs may open this dialog again.
        auto done = std::move (onName);
        cancel();
        if (done)
            done (name);
        return;
    }
    auto done = std::move (onConfirm);
    cancel();
    if (done)
        done();
}

bool PresetDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        cancel();
    else if (key == juce::KeyPress::returnKey)
        accept();
    // Nothing reaches the faceplate's keys meanwhile.
    return true;
}

namespace
{
constexpr int boxWidth = 460, margin = 24, titleHeight = 26, gap = 8, fieldHeight = 34, buttonHeight = 32;
// Room for the text below which the box does not shrink: a hint's two lines
// under the name field, a question's four.
constexpr float leastTextUnderField = 36.0f, leastText = 58.0f;
} // namespace

// Wrapped word by word to the box's width, each line as full as it goes.
juce::TextLayout PresetDialog::textLayout() const
{
    const bool withName = nameField.isVisible();
    const auto colour = ! withName ? ui::colours::text : problem.isNotEmpty() ? juce::Colour (0xffff6b5b) : ui::colours::dim;
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    text.append (withName && problem.isNotEmpty() ? problem : message, ui::uiFont (withName ? 12.0f : 14.0f, false), colour);
    juce::TextLayout layout;
    layout.createLayout (text, (float) (boxWidth - 2 * margin));
    return layout;
}

juce::Rectangle<int> PresetDialog::box() const
{
    // As tall as the text needs, within the faceplate: a longer text is cut at the buttons.
    const bool withName = nameField.isVisible();
    const float text = juce::jmax (textLayout().getHeight(), withName ? leastTextUnderField : leastText);
    const int height = 2 * margin + titleHeight + gap + (withName ? fieldHeight + gap : 0) + (int) std::ceil (text) + gap
                       + buttonHeight;
    return getLocalBounds().withSizeKeepingCentre (boxWidth, juce::jmin (height, getHeight() - 16));
}

void PresetDialog::resized()
{
    auto area = box().reduced (margin);
    area.removeFromTop (titleHeight + gap);
    auto buttons = area.removeFromBottom (buttonHeight);
    confirmButton.setBounds (buttons.removeFromRight (130));
    buttons.removeFromRight (10);
    cancelButton.setBounds (buttons.removeFromRight (110));
    if (nameField.isVisible())
        nameField.setBounds (area.removeFromTop (fieldHeight));
}

void PresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    const auto b = box().toFloat();
    g.setColour (ui::colours::panelTop);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (ui::colours::lamp.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (b.reduced (0.5f), 8.0f, 1.0f);

    auto area = box().reduced (margin);
    g.setColour (ui::colours::lamp);
    g.setFont (ui::uiFont (13.0f, true).withExtraKerningFactor (0.08f));
    g.drawText (title.toUpperCase(), area.removeFromTop (titleHeight), juce::Justification::centredLeft, true);
    area.removeFromTop (gap);
    area.removeFromBottom (buttonHeight + gap);
    if (nameField.isVisible())
        area.removeFromTop (fieldHeight + gap);
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (area);
    textLayout().draw (g, area.toFloat());
}
