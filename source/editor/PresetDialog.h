#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A question over the faceplate: a name to type, a yes or no, or a notice.
// It is drawn inside the editor rather than as a window of its own, so that
// it scales with the faceplate and works in every host. While it is open the
// faceplate under it takes no clicks; Return confirms and Escape cancels.
class PresetDialog : public juce::Component
{
public:
    PresetDialog();

    // Says what is wrong with a typed name; empty when nothing is.
    using NameCheck = std::function<juce::String (const juce::String&)>;

    // Asks for a name, with `hint` under the field. `check` runs on
    // confirming: a problem is shown in the hint's place and the dialog stays
    // open; otherwise it closes and `done` gets the name.
    void askName (const juce::String& title, const juce::String& initial, const juce::String& hint,
                  const juce::String& confirmText, NameCheck check, std::function<void (const juce::String&)> done);
    // A question with a confirming and a cancelling button.
    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                  std::function<void()> done);
    // A notice with one button.
    void tell (const juce::String& title, const juce::String& message);

    bool isOpen() const noexcept { return isVisible(); }
    void cancel();
    void accept();

    juce::String titleText() const { return title; }
    juce::String messageText() const { return message; }
    juce::String problemText() const { return problem; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent&) override {} // the faceplate under it takes no clicks

    // Runs when the dialog closes, however it closes.
    std::function<void()> onClose;

    juce::TextEditor nameField;
    juce::TextButton confirmButton, cancelButton;

private:
    void open (const juce::String& newTitle, const juce::String& newMessage, const juce::String& confirmText, bool withName,
               bool withCancel);
    juce::Rectangle<int> box() const;
    juce::TextLayout textLayout() const;

    juce::String title, message, problem;
    NameCheck check;
    std::function<void (const juce::String&)> onName;
    std::function<void()> onConfirm;
};
