#pragma once

#include "Channel.h"
#include "DryPath.h"
#include "GainMatch.h"
#include "OversamplingChain.h"
#include "LastResult.h"
#include "Params.h"
#include "PathChoice.h"
#include "Preamp.h"
#include "Ramp.h"
#include "SampleDelay.h"
#include "Tolerances.h"

#include <cstdint>
#include <vector>

namespace cs
{

// What a block leaves on the meters: peaks in dBFS (-100 for silence), the
// preamp's colour, the largest compressor and gate reductions, gain match,
// and the gate's attenuation as the block ended.
struct StripMeters
{
    float inputDb = -100.0f;
    float outputDb = -100.0f;
    float colourDb = -100.0f;
    float grDb = 0.0f;
    float gateDb = 0.0f;
    float matchDb = 0.0f;
};

// One whole channel strip at one rate: the input's safety check, the dry
// path, the preamp at twice the rate or finer, the channel (filters, EQ, dynamics),
// the desk's latency pad, Mix, gain match, Compare and Output, and the meters.
//
//   in ─┬─ safe copy ─ up ─ preamp ─ down ─ channel ─ pad ─┬─ Mix ─ match ─ Compare ─ Output ─ out
//       └─ dry path (the same up/down filters) ─ pad ───────┴───────────────┘
//
// Once a silent input has left every memory at rest, silent blocks are
// answered with silence without running the chain: the output is the same
// to the bit and so are the meters.
class ChannelStrip
{
public:
    ChannelStrip() noexcept;

    // Sizes the buffers for blocks of up to maxBlock frames (allocates),
    // clears every memory and starts the knobs' ramps at `p` with no glide.
    void prepare (double sampleRate, int maxBlock, const Params& p);

    // The strip as prepare () leaves it at the same rate, without allocating:
    // every memory cleared, every glide at its target, the quality and the
    // latency `p` asks for taken at once. What plays next owes nothing to what
    // played before (an offline render starts here).
    void restart (const Params& p) noexcept;

    // The delay of the slowest desk at the quality in use, in samples, which
    // every desk is padded to so that it never changes with the desk; where
    // the other mode's quality (Params::otherModeQuality) delays more, its delay.
    int latency() const noexcept { return latencySamples + extraPad; }

    // The latency a quality would give on a voicing at the rate prepare () was told.
    int latencyAt (Quality quality, int32_t voicing) const noexcept
    {
        return latencies[latencySlot (voicing)][(int) quality];
    }

    // The voicings whose fixed filters delay differently: before and from voicing 1.
    static constexpr int latencySlots = 2;
    static int latencySlot (int32_t voicing) noexcept { return voicing >= 1 ? 1 : 0; }

    // Processes n frames with the settings `p`. inLeft and inRight may be the
    // same side (a mono source) or both nullptr (a block the host marked
    // silent); the outputs may be the inputs. With outRight == nullptr outLeft
    // takes the mean of the two sides, and with both nullptr nothing is
    // written. Allocates only when n is larger than prepare() was told.
    // keyLeft and keyRight are the key input's sides (the same side for a
    // mono key; nullptr for none, which the detectors hear as silence).
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                  const Params& p, const float* keyLeft = nullptr, const float* keyRight = nullptr) noexcept;

    // What the last block left.
    const StripMeters& meters() const noexcept { return meterValues; }

    // What the gate took out since prepare(), sample by sample.
    const Dynamics::GateRecord& gateRecord() const noexcept { return channel.dynamics.gateRecord(); }
    void keepGateRecord (bool on) noexcept { channel.dynamics.keepGateRecord (on); }

    // True when the output has faded all the way to silence and rests there
    // (after blocks with `hushed` set): settings may then jump unheard.
    bool outputSilent() const noexcept { return passage.value() == 0.0f && ! passage.moving(); }

    // The forms of the arithmetic a test compares; playback keeps the defaults.
    void choosePaths (const PathChoice& choice) noexcept;

    // Silent blocks answered without running the chain; the answer is on
    // unless a comparison turns it off.
    void skipSilence (bool on) noexcept { skipping = on; }
    int64_t silentBlocksSkipped() const noexcept { return skipped; }

private:
    void measureLatency (double rate) noexcept;
    void useQuality (Quality quality) noexcept;
    // The desks' pads and the filters' latency for a quality, on the slot in use.
    void takePadding (Quality quality) noexcept;
    // Whether p asks for filters whose latency the strip does not have yet:
    // another quality, or a voicing or other mode's quality that pads the desks otherwise.
    bool latencyChangeWaits (const Params& p) const noexcept;
    // The samples the quality p runs is padded by to the other mode's latency.
    int extraPadFor (const Params& p) const noexcept;
    bool everyMemoryAtRest() const noexcept;
    bool answerSilence (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                        const Params& p) noexcept;
    // Copies the input into dry and work, made safe; returns its peak.
    float safeCopyOfInput (const float* inLeft, const float* inRight, int n) noexcept;
    void colourMeter (int n) noexcept;
    void mix (float target, int n) noexcept;
    void setMatchAndCompare (const Params& p) noexcept;
    void matchCompareOutput (int n) noexcept;
    void fadeThroughSilence (int n) noexcept;
    // The settings that play: another desk or a turn of polarity waits for
    // the output to fade through silence.
    Params played (const Params& asked) noexcept;
    float outputTarget (const Params& p) noexcept;
    float writeOutput (float* outLeft, float* outRight, int n) const noexcept;
    KeyFeed takeKey (const float* keyLeft, const float* keyRight, int n, const Params& p) noexcept;
    Params listenedThrough (const Params& p) noexcept;
    void listen (int n, int desk) noexcept;

    double sampleRate = 48000.0;
    int latencySamples = 0;

    // The delay of a 1 kHz tone differs a little from desk to desk; each desk
    // is padded to the slowest one's. Both the processed and the dry signal
    // take the pad.
    int deskPadding[6] = {};
    int paddings[latencySlots][qualityCount][6] = {};
    int latencies[latencySlots][qualityCount] = {};
    int slotInUse = 0;
    SampleDelay wetPad, dryPad;
    // The lighter of the real-time and offline qualities is padded to the
    // heavier's latency, so that a host's export lines up as playback does:
    // at the very end, so that everything before (gain match's windows, the
    // key's delay) keeps its time line and a render's bits but for the delay.
    int extraPad = 0;
    SampleDelay outputPad;

    // The preamp runs at twice the host rate or finer to keep its harmonics
    // from folding back.
    OversamplingChain oversampler;
    // The dry signal takes the same pair of filters without the preamp, so Mix
    // and Compare sum and switch in phase with the processed signal.
    DryPath dryPath;
    std::vector<float> dry[2], work[2];
    // The key input, made safe and delayed as the main signal is on its way
    // to the dynamics, so that a keyed gate opens on the key's first sample;
    // afterwards it holds what the detector heard, for listening.
    std::vector<float> key[2];
    SampleDelay keyDelay;
    bool keyWasHeard = false;
    // LISTEN fades the output over to what the detector hears, padded to the
    // strip's latency; when what it hears changes (a key switch, a section
    // in or out) that part fades through silence first, the switches held
    // meanwhile.
    Ramp<RampShape::linear> listenAmount, heardLevel;
    SampleDelay heardPad;
    bool heardPadded = false;
    struct Listened
    {
        bool compOn = false, gateOn = false, compKey = false, gateKey = false;
        bool hearsAs (const Listened& other) const noexcept;
    };
    Listened listened;
    Preamp preamp;
    // From voicing 1 the level the curve takes at the calibration level is
    // put back after it, gliding as the drive does.
    void keepDriveLevel (float* left, float* right, int n, const Params& p) noexcept;
    Ramp<RampShape::ratio> driveLevel[2];
    LastResult driveLevelGain[2];
    bool driveLevelFresh = true; // the first block takes its gain at once
    Channel channel;
    Tolerances tolerances;
    uint32_t tolSeed = 0;
    float tolDrift = -1.0f; // forces the first build
    GainMatch gainMatch;

    Ramp<RampShape::linear> outputGain, compareAmount, mixAmount;
    Ramp<RampShape::ratio> matchGain;
    // Compare plays the dry signal as loud as the processed one plays.
    Ramp<RampShape::ratio> compareLevel;
    // From voicing 2 gain match starts from its first measurement.
    bool matchStarted = false;
    // A change that would step (another quality or desk, a jump between
    // whole settings) waits while the output fades
    // out and back in on this S-shaped passage: 1 open, 0 silent.
    Ramp<RampShape::linear> passage { 1.0f };
    int playingDesk = 0;
    bool playingPolarity = false, turnedOver = false;
    bool nothingPlayedYet = true;
    LastResult outputLevel, colourFallOver; // the output knob's gain; the meter's fall over a block length
    float colourBlockDb = -100.0f;
    float colourSmoothDb = -100.0f;
    StripMeters meterValues;

    // A rest holds only for the same settings: what the last block ran with,
    // whether every memory was at rest when it ended, and whether it was
    // silent and at rest from its start.
    Params lastSettings {};
    bool restingAfterLast = false;
    bool lastBlockAtRest = false;
    bool skipping = true;
    int64_t skipped = 0;
};

} // namespace cs
