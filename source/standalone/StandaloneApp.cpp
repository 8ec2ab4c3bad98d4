// The Standalone program: the framework's window and audio holder, plus a
// command line (--help, --version), an about box in the Options menu, and a
// word on which audio system it ended up on.

#include "NamedDisplay.h"
#include "ProgramText.h"
#include "SettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
// The framework's window and audio holder, which need the modules above first.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <dlfcn.h>
#include <cstdlib>
#include <iostream>

namespace
{
const juce::String programVersion = JucePlugin_VersionString;

class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

private:
    enum
    {
        aboutItem = 100 // after the framework's own items
    };

    // The framework's menu, with the about box at the end.
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu m;
        m.addItem (1, TRANS ("Audio/MIDI Settings..."));
        m.addSeparator();
        m.addItem (2, TRANS ("Save current state..."));
        m.addItem (3, TRANS ("Load a saved state..."));
        m.addSeparator();
        m.addItem (4, TRANS ("Reset to default state"));
        m.addSeparator();
        m.addItem (aboutItem, TRANS ("About TAMSEL Vuvezed..."));

        juce::Component::SafePointer<StandaloneWindow> self (this);
        m.showMenuAsync (juce::PopupMenu::Options(), [self] (int result) {
            if (self == nullptr || result == 0)
                return;
            if (result == aboutItem)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon,
                                                        "About TAMSEL Vuvezed",
                                                        standalone::aboutText (programVersion.toStdString()),
                                                        "OK", self.getComponent());
            else
                self->handleMenuResult (result);
        });
    }
};

juce::String savedDeviceType (juce::PropertySet& settings)
{
    if (auto xml = settings.getXmlValue ("audioSetup"))
        return xml->getStringAttribute ("deviceType");
    return {};
}

// Which audio system and device the program opened, and why not the one the
// settings ask for: a JACK user who starts it without a server hears nothing
// from JACK and should know at once.
void reportAudioDevice (juce::AudioDeviceManager& devices, const juce::String& wantedType)
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
    {
        const juce::String text = "No audio device could be opened, so the channel strip is silent. "
                                  "Start JACK or connect a sound card, then choose the device under "
                                  "Options > Audio/MIDI Settings.";
        std::cerr << "tamsel-vuvezed: " << text << std::endl;
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "No audio device", text);
        return;
    }

    const auto type = device->getTypeName();
    std::cerr << "tamsel-vuvezed: audio through " << type << " (" << device->getName() << "), "
              << juce::roundToInt (device->getCurrentSampleRate()) << " Hz, "
              << device->getCurrentBufferSizeSamples() << " samples";
    if (wantedType.isNotEmpty() && wantedType != type)
        std::cerr << "; " << wantedType << " as chosen before could not be opened"
                  << (wantedType == "JACK" ? " (is the JACK server running?)" : "");
    std::cerr << std::endl;
}

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return programVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // DISPLAY may name a display that is gone (an ended remote session, a wrong number).
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "tamsel-vuvezed: cannot open the display '" << std::getenv ("DISPLAY")
                      << "' to show the window on\n";
            setApplicationReturnValue (1);
            quit();
            return;
        }
        auto* settings = chooseSettings();
        const auto wantedType = savedDeviceType (*settings);
        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<StandaloneWindow> (getApplicationName(), background, settings, false);
        mainWindow->setVisible (true);
        if (settingsNotice.isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Settings not read",
                                                    settingsNotice);
        reportAudioDevice (mainWindow->getDeviceManager(), wantedType);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    // The user's settings file, unless it is one the framework must not read
    // (it would read it whole, now): then this session's settings stay in
    // memory, and nothing is written over that file at exit.
    juce::PropertySet* chooseSettings()
    {
        const auto path = appProperties.getStorageParameters().getDefaultFile().getFullPathName().toStdString();
        const auto problem = standalone::settingsFileProblem (path);
        if (problem.empty())
            return appProperties.getUserSettings();
        settingsNotice = standalone::settingsNotice (path, problem);
        std::cerr << "tamsel-vuvezed: " << settingsNotice << std::endl;
        return &sessionSettings;
    }

    juce::ApplicationProperties appProperties;
    juce::PropertySet sessionSettings;
    juce::String settingsNotice;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}

// libjack reports every failed attempt to reach a server on stderr, a dozen
// lines before the one in which the program says what it opened. Silenced
// before the framework opens the same library, which then keeps it so.
static void quietenJack()
{
    if (auto* jack = dlopen ("libjack.so.0", RTLD_LAZY))
    {
        using SetReporter = void (*) (void (*) (const char*));
        for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto set = reinterpret_cast<SetReporter> (dlsym (jack, name)))
                set ([] (const char*) {});
    }
}

// What --help and --version print; a full disk behind standard output fails.
static int printed (const std::string& text)
{
    std::cout << text << std::flush;
    if (std::cout)
        return 0;
    std::cerr << "tamsel-vuvezed: cannot write to standard output\n";
    return 1;
}

// --help and --version answer before anything needs a display.
int main (int argc, char* argv[])
{
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto invocation = standalone::readCommandLine (arguments);
    switch (invocation.action)
    {
        case standalone::Invocation::Action::help:
            return printed (standalone::usageText());
        case standalone::Invocation::Action::version:
            return printed (standalone::versionLine (programVersion.toStdString()));
        case standalone::Invocation::Action::refuse:
            std::cerr << invocation.message << "\n";
            return 2;
        case standalone::Invocation::Action::run:
            break;
    }
    // As any X program: the window goes on the display DISPLAY names, or nowhere.
    if (! displayNamed())
    {
        std::cerr << "tamsel-vuvezed: no display to open the window on (DISPLAY is not set)\n";
        return 1;
    }
    quietenJack();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
