#include "FreshRender.h"

#include "ConsoleProcessor.h"
#include "FileRenderer.h"
#include "Report.h"

BatchResult renderWithFreshInstance (const RenderOptions& options, const juce::MemoryBlock& settings, const juce::File& input,
                                     const std::function<void (double)>& progress, const std::atomic<bool>* cancel)
{
    // A used instance would carry its hiss generator on from the file before.
    ConsoleProcessor processor;
    BatchResult result;
    // The settings come from an instance of this build: a refusal is a fault, never a render of defaults.
    if (const auto found = processor.loadState (settings.getData(), (int) settings.getSize()); ! found.loaded())
    {
        result.error = "the settings could not be handed to the instance rendering '" + input.getFullPathName()
                       + "': " + found.refused;
        return result;
    }
    // Offline from the first block to the last: the offline quality's own
    // latency, which the render takes out, as renders always did.
    processor.setOfflineOnly (true);
    processor.keepGateRecord (true); // for the report's gate figures
    auto measure = [&processor] (RenderReport& r)
    {
        const auto meters = processor.meters();
        r.maxGrDb = juce::jmax (r.maxGrDb, meters.grDb);
        // The largest, as for gain reduction: the last block alone may be a quiet tail.
        r.colourDb = juce::jmax (r.colourDb, meters.colourDb);
        r.matchDb = meters.matchDb;
        r.seed = processor.seed();
    };
    RenderReport report;
    result.ok = renderFile (processor, options, input, outputFor (options, input), report, result.error, measure, progress,
                            cancel);
    report.voicing = processor.voicing();
    report.gate = GateSummary (processor.gateRecord());
    // A key that no switch listens to changes nothing: say so rather than report it used.
    const bool keyUnheard = report.key != juce::File() && ! processor.currentParams().keyHeard();
    if (keyUnheard)
        report.key = juce::File();
    if (result.ok)
    {
        result.line = options.json ? reportJson (report) : reportLine (report);
        result.warning = clippingWarning (report);
        for (const auto& line : report.warnings)
            result.warning << (result.warning.isEmpty() ? "" : "\nvuvezed-render: ") << line;
        if (keyUnheard)
            result.warning << (result.warning.isEmpty() ? "" : "\nvuvezed-render: ") << "warning: the key '"
                           << options.key.getFullPathName()
                           << "' was not heard: give comp_key=on or gate_key=on (key_listen=on plays it)";
    }
    return result;
}
