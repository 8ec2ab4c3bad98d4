#include "FreshRender.h"

#include "ConsoleProcessor.h"
#include "FileRenderer.h"
#include "Report.h"

BatchResult renderWithFreshInstance (const RenderOptions& options, const juce::MemoryBlock& settings, const juce::File& input,
                                     const std::function<void (double)>& progress, const std::atomic<bool>* cancel)
{
    // A used instance would carry its hiss generator on from the file before.
    ConsoleProcessor processor;
    processor.setStateInformation (settings.getData(), (int) settings.getSize());
    auto measure = [&processor] (RenderReport& r)
    {
        r.maxGrDb = juce::jmax (r.maxGrDb, processor.grDb.load());
        r.maxGateDb = juce::jmax (r.maxGateDb, processor.gateDb.load());
        // The largest, as for gain reduction: the last block alone may be a quiet tail.
        r.colourDb = juce::jmax (r.colourDb, processor.colourDb.load());
        r.matchDb = processor.matchDb.load();
        r.seed = processor.seed.load();
    };
    BatchResult result;
    RenderReport report;
    result.ok = renderFile (processor, options, input, outputFor (options, input), report, result.error, measure, progress,
                            cancel);
    if (result.ok)
    {
        result.line = options.json ? reportJson (report) : reportLine (report);
        result.warning = clippingWarning (report);
    }
    return result;
}
