#include "Report.h"

#include <cmath>

namespace
{
juce::String lufsText (double lufs)
{
    return std::isfinite (lufs) ? juce::String (lufs, 1) : juce::String ("-inf");
}

juce::var lufsValue (double lufs)
{
    return std::isfinite (lufs) ? juce::var (std::round (lufs * 100.0) / 100.0) : juce::var();
}

double hundredths (double v)
{
    return std::round (v * 100.0) / 100.0;
}

// How deep the gate typically went before it opened again, after its deepest:
// one stretch where it closed for long says little of what it takes out between hits.
juce::String gateBetweenOpenings (const GateSummary& gate)
{
    const auto depth = gate.beforeReopeningDb();
    return depth ? " (" + juce::String (*depth, 1) + " dB between openings)" : juce::String();
}

// "comp_on=on at 1.000 s (48000smp)": where the change played, in both units.
juce::String changeText (const ScheduledChange& c, double rate)
{
    return c.point.id + "=" + c.point.value + " at " + juce::String ((double) c.sample / rate, 3) + " s ("
           + juce::String (c.sample) + "smp)";
}
} // namespace

juce::String reportLine (const RenderReport& r)
{
    juce::String line;
    line << r.output.getFileName() << ": " << juce::String (r.seconds, 2) << " s, " << juce::String (r.sampleRate, 0)
         << " Hz, peak " << juce::String (r.inputPeakDb, 1) << " -> " << juce::String (r.outputPeakDb, 1)
         << " dBFS, loudness " << lufsText (r.inputLufs) << " -> " << lufsText (r.outputLufs) << " LUFS, GR max "
         << juce::String (r.maxGrDb, 1) << " dB, gate max " << juce::String (r.gate.deepestDb(), 1) << " dB"
         << gateBetweenOpenings (r.gate) << ", colour max "
         << juce::String (r.colourDb, 1) << " dB, match " << (r.matchDb >= 0.0f ? "+" : "")
         << juce::String (r.matchDb, 1) << " dB, voicing " << r.voicing << ", seed " << r.seed;
    if (r.key != juce::File())
        line << ", key " << r.key.getFileName();
    if (! r.script.empty())
    {
        juce::StringArray changes;
        for (const auto& c : r.script)
            changes.add (changeText (c, r.sampleRate));
        line << ", scripted " << changes.joinIntoString (", ");
    }
    return line;
}

juce::String reportJson (const RenderReport& r)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("input", r.input.getFullPathName());
    o->setProperty ("output", r.output.getFullPathName());
    o->setProperty ("seconds", hundredths (r.seconds));
    o->setProperty ("sample_rate", r.sampleRate);
    o->setProperty ("input_peak_dbfs", hundredths (r.inputPeakDb));
    o->setProperty ("output_peak_dbfs", hundredths (r.outputPeakDb));
    o->setProperty ("input_lufs", lufsValue (r.inputLufs));
    o->setProperty ("output_lufs", lufsValue (r.outputLufs));
    o->setProperty ("max_gain_reduction_db", hundredths (r.maxGrDb));
    o->setProperty ("max_gate_db", hundredths (r.gate.deepestDb()));
    const auto between = r.gate.beforeReopeningDb();
    o->setProperty ("gate_between_openings_db", between ? juce::var (hundredths (*between)) : juce::var());
    o->setProperty ("colour_db", hundredths (r.colourDb));
    o->setProperty ("match_db", hundredths (r.matchDb));
    o->setProperty ("voicing", (int) r.voicing);
    o->setProperty ("seed", (int) r.seed);
    o->setProperty ("clipped_samples", r.clippedSamples);
    if (r.key != juce::File())
        o->setProperty ("key", r.key.getFullPathName());
    if (! r.script.empty())
    {
        juce::Array<juce::var> changes;
        for (const auto& c : r.script)
        {
            auto* change = new juce::DynamicObject();
            change->setProperty ("sample", c.sample);
            change->setProperty ("seconds", (double) c.sample / r.sampleRate);
            change->setProperty ("id", c.point.id);
            change->setProperty ("value", c.point.value);
            change->setProperty ("plain_value", juce::String (c.plain).getDoubleValue()); // as --list-params shows it
            changes.add (juce::var (change));
        }
        o->setProperty ("scripted", changes);
    }
    return juce::JSON::toString (juce::var (o), true);
}

juce::String clippingWarning (const RenderReport& r)
{
    if (r.clippedSamples == 0)
        return {};
    return "warning: '" + r.output.getFullPathName() + "': " + juce::String (r.clippedSamples)
           + " samples clipped at full scale (peak " + juce::String (r.outputPeakDb, 1) + " dBFS); "
           + (r.format == "flac" ? "FLAC cannot hold them: use WAV with --bits 32f to keep them"
                                 : "--bits 32f keeps them");
}

juce::StringArray keylessWarnings (const cs::Params& p)
{
    juce::StringArray lines;
    const auto line = [] (const char* what, const char* id, const char* result)
    {
        return juce::String ("warning: ") + what + " listens to the key input (" + id
               + "=on) but no --key was given: it hears silence, " + result;
    };
    if (p.gateOn && p.gateKey)
        lines.add (line ("the gate", "gate_key", "so it stays shut and turns the channel down by its range"));
    if (p.compOn && p.compKey)
        lines.add (line ("the compressor", "comp_key", "so it never compresses"));
    if (p.keyListen && (p.listensToGate() ? p.gateKey : p.compKey))
        lines.add ("warning: key_listen=on plays what the "
                   + juce::String (p.listensToGate() ? "gate" : "compressor")
                   + " hears, and it listens to the missing key: the output is silent");
    return lines;
}
