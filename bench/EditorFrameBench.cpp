// Cost of editor frames: a timer tick and painting what a window would.
//   make bench

#include "ConsoleEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Collects the areas the editor asks its window to repaint, as a window does.
struct WindowAreas : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    juce::Rectangle<int> all;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (all);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};

struct OpenEditor
{
    explicit OpenEditor (float zoom, int desk = 0)
    {
        processor.keepEditorZoom (zoom);
        if (auto* d = processor.apvts.getParameter ("desk"))
            d->setValueNotifyingHost (d->convertTo0to1 ((float) desk));
        if (auto* gain = processor.apvts.getParameter ("lf_gain"))
            gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f));
        processor.timerCallback();
        editor = std::make_unique<ConsoleEditor> (processor);
        editor->setVisible (true);
        window = new WindowAreas();
        window->all = editor->getLocalBounds();
        editor->setCachedComponentImage (window); // the editor owns it
        frame = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paint (editor->getLocalBounds()); // the window opens
    }

    // Paints the areas asked for since the last frame, as the window would.
    void paintAskedFor()
    {
        paint (window->areas);
        window->areas.clear();
    }

    void paint (const juce::RectangleList<int>& areas)
    {
        juce::Graphics g (frame);
        if (g.reduceClipRegion (areas))
            editor->paintEntireComponent (g, true);
    }

    // Meters moving as with music playing.
    void moveMeters()
    {
        phase += 0.7f;
        processor.showMeters ({ .inputDb = -18.0f + 9.0f * std::sin (phase),
                                .outputDb = -16.0f + 9.0f * std::sin (phase + 1.0f),
                                .grDb = 4.0f + 3.0f * std::sin (phase * 0.5f) });
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ConsoleProcessor processor;
    std::unique_ptr<ConsoleEditor> editor;
    WindowAreas* window = nullptr;
    juce::Image frame;
    float phase = 0.0f;
};

// A tick with moving meters, then a paint of the whole window (a host's
// full repaint, or the window uncovered). Arguments: the desk, the zoom in percent.
void editorFrame (benchmark::State& state)
{
    OpenEditor open ((float) state.range (1) / 100.0f, (int) state.range (0));
    for (auto _ : state)
    {
        open.moveMeters();
        open.editor->timerCallback();
        open.paint (open.editor->getLocalBounds());
        benchmark::DoNotOptimize (open.frame.getPixelAt (10, 10));
    }
}

// What a tick repaints while music plays: the meters move every tick, and the
// window repaints what they ask for. Argument: the zoom in percent.
void editorTickRepaints (benchmark::State& state)
{
    OpenEditor open ((float) state.range (0) / 100.0f);
    for (auto _ : state)
    {
        open.moveMeters();
        open.editor->timerCallback();
        open.paintAskedFor();
        benchmark::DoNotOptimize (open.frame.getPixelAt (10, 10));
    }
}

// The whole plate and every control drawn afresh (the faceplate itself kept),
// as every paint of the window was before the plate was kept. Argument: the zoom in percent.
void editorRedrawAll (benchmark::State& state)
{
    OpenEditor open ((float) state.range (0) / 100.0f);
    for (auto _ : state)
    {
        open.editor->plate.repaint();
        open.paintAskedFor();
        benchmark::DoNotOptimize (open.frame.getPixelAt (10, 10));
    }
}
} // namespace

BENCHMARK (editorFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 100 } })->Args ({ 0, 200 })->Unit (benchmark::kMillisecond);
BENCHMARK (editorTickRepaints)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (editorRedrawAll)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
