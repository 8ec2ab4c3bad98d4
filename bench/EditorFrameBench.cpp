// Cost of one editor frame: a timer tick and painting the whole editor into
// an image, as a repaint of everything would.
//   make bench

#include "ConsoleEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Arguments: the desk, and the zoom in percent.
void editorFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ConsoleProcessor processor;
    processor.keepEditorZoom ((float) state.range (1) / 100.0f);
    if (auto* desk = processor.apvts.getParameter ("desk"))
        desk->setValueNotifyingHost (desk->convertTo0to1 ((float) state.range (0)));
    if (auto* drift = processor.apvts.getParameter ("lf_gain"))
        drift->setValueNotifyingHost (drift->convertTo0to1 (6.0f));
    processor.timerCallback();

    ConsoleEditor editor (processor);
    juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        editor.timerCallback();
        juce::Graphics g (frame);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
    }
}
// What a tick repaints while music plays: the three meters move every tick;
// the curve (kept as a picture) is painted too, as it would be under a meter.
// Argument: the zoom in percent.
void editorTickRepaints (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ConsoleProcessor processor;
    processor.keepEditorZoom ((float) state.range (0) / 100.0f);
    processor.timerCallback();
    ConsoleEditor editor (processor);
    juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    float phase = 0.0f;
    for (auto _ : state)
    {
        phase += 0.7f;
        processor.showMeters ({ .inputDb = -18.0f + 9.0f * std::sin (phase),
                                .outputDb = -16.0f + 9.0f * std::sin (phase + 1.0f),
                                .grDb = 4.0f + 3.0f * std::sin (phase * 0.5f) });
        editor.timerCallback();
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (editor.zoom()));
        for (juce::Component* c : { (juce::Component*) &editor.desk.curve, (juce::Component*) &editor.meters.grMeter,
                                    (juce::Component*) &editor.master.inMeter, (juce::Component*) &editor.master.outMeter })
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (c->getPosition());
            c->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (frame.getPixelAt (10, 10));
    }
}
} // namespace

BENCHMARK (editorFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 100 } })->Args ({ 0, 200 })->Unit (benchmark::kMillisecond);
BENCHMARK (editorTickRepaints)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
