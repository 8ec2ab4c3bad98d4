#include "../plugin/MessageLoop.h"
#include "../plugin/ProcessorFixture.h"

#include <atomic>
#include <thread>

// A host drives one instance from three threads at once: the audio thread
// processes, this (message) thread runs the timers and opens, paints and
// closes the editor, and a third thread saves and restores state, changes
// programs and automates parameters. Run under ThreadSanitizer this shows any
// unguarded sharing; in every build the output must stay finite and the
// instance must still answer at the end.
TEST (ThreadStress, AudioMessageAndHostThreadsTogether)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badSamples { 0 }, stateRounds { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (running.load())
        {
            const int n = 1 + random.nextInt (512);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 1000.0f)
                        badSamples.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    std::thread host ([&]
    {
        juce::Random random (4);
        juce::MemoryBlock saved;
        const auto& params = processor.getParameters();
        while (running.load())
        {
            processor.getStateInformation (saved);
            processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
            auto* param = params[random.nextInt (params.size())];
            param->beginChangeGesture();
            param->setValueNotifyingHost (random.nextFloat());
            param->endChangeGesture();
            (void) processor.getCurrentProgram();
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            stateRounds.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 8; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        for (int frame = 0; frame < 4; ++frame)
        {
            runMessageLoopFor (40); // the editor's and the processor's timers
            (void) editor->createComponentSnapshot (editor->getLocalBounds());
        }
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        runMessageLoopFor (20);
    }

    running = false;
    audio.join();
    host.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (stateRounds.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    // Still a working instance: a saved state comes back exactly.
    setParam (processor, "drive", 7.5f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ConsoleProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (other.apvts.getRawParameterValue ("drive")->load(), 7.5f);
    EXPECT_EQ (other.seed(), processor.seed());
}
