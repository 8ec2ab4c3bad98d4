#include "DeskTable.h"

#include <cstddef>

namespace cs
{
namespace
{
// Small builders so that the table below reads like the desks' data sheets.

template <std::size_t N>
constexpr StepTable steps (const float (&values)[N])
{
    return { values, static_cast<int32_t> (N) };
}

constexpr StepTable noSteps {};

constexpr KnobRange swept (float lo, float hi)
{
    KnobRange r;
    r.min = lo;
    r.max = hi;
    return r;
}

template <std::size_t N>
constexpr KnobRange stepped (const float (&values)[N])
{
    KnobRange r;
    r.steps = steps (values);
    return r;
}

constexpr CutSpec cut (KnobRange freq, int32_t order)
{
    CutSpec c;
    c.present = true;
    c.freq = freq;
    c.order = order;
    return c;
}

constexpr CutSpec noCut {};

enum class Shape
{
    shelf,
    shelfWithBell,
    bell
};

struct Width
{
    bool knob = false;
    bool proportional = false;
    float minQ = 0, maxQ = 0, fixedQ = 0;
};

constexpr Width fixedQ (float q) { return { false, false, 0, 0, q }; }
constexpr Width widthKnob (float lo, float hi) { return { true, false, lo, hi, 0 }; }
constexpr Width proportionalQ() { return { false, true, 0, 0, 0 }; }

constexpr BandSpec band (Shape shape, KnobRange freq, Width width, float maxGainDb, StepTable gainSteps,
                         float shelfSlope, float shelfDip)
{
    BandSpec b;
    b.present = true;
    b.shelf = shape != Shape::bell;
    b.bellSwitch = shape == Shape::shelfWithBell;
    b.freq = freq;
    b.qKnob = width.knob;
    b.minQ = width.minQ;
    b.maxQ = width.maxQ;
    b.fixedQ = width.fixedQ;
    b.proportionalQ = width.proportional;
    b.maxGainDb = maxGainDb;
    b.gainSteps = gainSteps;
    b.shelfSlope = shelfSlope;
    b.shelfDip = shelfDip;
    return b;
}

constexpr BandSpec noBand {};

enum class Detector
{
    peak,
    rms
};

enum class Topology
{
    feedForward,
    feedback
};

constexpr CompSpec comp (Detector detector, Topology topology, float kneeDb, float attackFastMs, float attackMs,
                         KnobRange ratio, KnobRange releaseS, bool autoRelease, float sidechainHpfHz,
                         float saturation)
{
    CompSpec c;
    c.rmsDetector = detector == Detector::rms;
    c.kneeDb = kneeDb;
    c.attackFastMs = attackFastMs;
    c.attackMs = attackMs;
    c.ratio = ratio;
    c.releaseS = releaseS;
    c.autoRelease = autoRelease;
    c.feedback = topology == Topology::feedback;
    c.sidechainHpfHz = sidechainHpfHz;
    c.saturation = saturation;
    return c;
}

constexpr PreampSpec preamp (float driveScale, float curveKnee, float bias, float lowEmphasis, float highEmphasis,
                             float bandwidthHz)
{
    PreampSpec p;
    p.driveScale = driveScale;
    p.curveKnee = curveKnee;
    p.bias = bias;
    p.lowEmphasis = lowEmphasis;
    p.highEmphasis = highEmphasis;
    p.bandwidthHz = bandwidthHz;
    return p;
}

// Tone filter cells read type, frequency, gain, Q, as on the data sheets.
constexpr ToneFilter tone (int32_t type, float freqHz, float gainDb, float q)
{
    ToneFilter t;
    t.freqHz = freqHz;
    t.gainDb = gainDb;
    t.q = q;
    t.type = type;
    return t;
}

constexpr DeskDef makeDesk (const char* name, const char* subtitle, const char* blurb, uint32_t colour, CutSpec hpf,
                            CutSpec lpf, BandSpec lf, BandSpec lmf, BandSpec hmf, BandSpec hf, CompSpec compressor,
                            PreampSpec pre, float noiseFloorDb, ToneFilter t0, ToneFilter t1, ToneFilter t2)
{
    DeskDef d;
    d.name = name;
    d.subtitle = subtitle;
    d.blurb = blurb;
    d.colour = colour;
    d.hpf = hpf;
    d.lpf = lpf;
    d.bands[0] = lf;
    d.bands[1] = lmf;
    d.bands[2] = hmf;
    d.bands[3] = hf;
    d.comp = compressor;
    d.pre = pre;
    d.noiseFloorDb = noiseFloorDb;
    d.toneFilters[0] = t0;
    d.toneFilters[1] = t1;
    d.toneFilters[2] = t2;
    return d;
}

using S = Shape;
using D = Detector;
using T = Topology;

constexpr DeskDef desks[kNumDesks] = {
    makeDesk ("Solid 4E", "big British E-series desk",
              "Punchy and clean. Four bands with bell switches, a snappy channel compressor and a gate.",
              0xFFE0564F, cut (swept (16, 350), 3), cut (swept (3000, 22000), 2),
              band (S::shelfWithBell, swept (40, 600), fixedQ (0.8f), 15, noSteps, 1, 0.18f),
              band (S::bell, swept (200, 2500), widthKnob (0.5f, 2.5f), 15, noSteps, 1, 0),
              band (S::bell, swept (600, 7000), widthKnob (0.5f, 2.5f), 15, noSteps, 1, 0),
              band (S::shelfWithBell, swept (1500, 16000), fixedQ (0.8f), 15, noSteps, 1, 0.12f),
              comp (D::peak, T::feedForward, 0, 0.1f, 3, swept (1, 20), swept (0.1f, 4), false, 0, 0),
              preamp (1.05f, 1.6f, 0.02f, 0, 0.15f, 0), -88,
              tone (2, 12000, 0.35f, 0.7f), tone (0, 90, 0.2f, 0.8f), tone (0, 1000, 0, 1)),

    makeDesk ("Melbourn 80", "classic 80-series class-A modules",
              "Thick and warm. Transformer color, stepped inductor EQ with broad musical curves, a slow smooth "
              "compressor.",
              0xFF6F9FE0, cut (stepped (tbl::mHpf), 3), noCut,
              band (S::shelf, stepped (tbl::mLf), fixedQ (0.7f), 16, noSteps, 0.8f, 0.3f),
              band (S::bell, stepped (tbl::mMid), fixedQ (0.75f), 18, noSteps, 1, 0),
              noBand,
              band (S::shelf, stepped (tbl::mHf), fixedQ (0.7f), 16, noSteps, 0.7f, 0),
              comp (D::rms, T::feedback, 10, 2, 6, stepped (tbl::mRatio), stepped (tbl::mRel), true, 0, 0.35f),
              preamp (0.8f, 1, 0.035f, 1.2f, 0, 26000), -86,
              tone (1, 70, 0.6f, 0.8f), tone (2, 16000, -0.5f, 0.7f), tone (0, 250, 0.25f, 0.7f)),

    makeDesk ("AutoPro 550", "American discrete op-amp console",
              "Punchy and forward. Stepped three-band EQ that narrows as you boost, an aggressive feed-forward "
              "compressor.",
              0xFFF0C24A, noCut, noCut,
              band (S::shelfWithBell, stepped (tbl::aLf), proportionalQ(), 12, steps (tbl::aGain), 1, 0),
              band (S::bell, stepped (tbl::aMf), proportionalQ(), 12, steps (tbl::aGain), 1, 0),
              noBand,
              band (S::shelfWithBell, stepped (tbl::aHf), proportionalQ(), 12, steps (tbl::aGain), 1, 0),
              comp (D::peak, T::feedForward, 3, 0.3f, 10, swept (1, 10), swept (0.05f, 3), false, 120, 0),
              preamp (0.78f, 3, 0.04f, 0.4f, 0, 0), -87,
              tone (0, 100, 0.45f, 0.9f), tone (0, 3000, 0.3f, 0.6f), tone (0, 1000, 0, 1)),

    makeDesk ("Triton A", "70s British rock desk",
              "Bright and edgy. Stepped bands with sweet, wide mids, steep high and low cuts, a quick bright "
              "limiter.",
              0xFFE58F45, cut (stepped (tbl::tHpf), 3), cut (stepped (tbl::tLpf), 3),
              band (S::shelf, stepped (tbl::tLf), fixedQ (0.7f), 15, noSteps, 1, 0.1f),
              band (S::bell, stepped (tbl::tLmf), fixedQ (0.9f), 15, noSteps, 1, 0),
              band (S::bell, stepped (tbl::tHmf), fixedQ (1.1f), 15, noSteps, 1, 0),
              band (S::shelf, stepped (tbl::tHf), fixedQ (0.7f), 15, noSteps, 1.1f, 0.15f),
              comp (D::peak, T::feedback, 4, 0.5f, 5, swept (1, 20), swept (0.05f, 2.5f), false, 0, 0.1f),
              preamp (0.6f, 1.4f, 0.035f, 0, 0.8f, 0), -85,
              tone (0, 4500, 0.8f, 0.8f), tone (0, 200, -0.3f, 0.7f), tone (0, 1000, 0, 1)),

    makeDesk ("Nashville 32", "wide American 32-series desk",
              "Smooth, wide and clean with big headroom. Fully sweepable gentle EQ and a soft, program-dependent "
              "compressor.",
              0xFF49C6C0, cut (swept (20, 500), 2), cut (swept (2000, 22000), 2),
              band (S::shelfWithBell, swept (30, 500), fixedQ (0.6f), 15, noSteps, 0.6f, 0),
              band (S::bell, swept (100, 3000), widthKnob (0.4f, 3), 15, noSteps, 1, 0),
              band (S::bell, swept (800, 12000), widthKnob (0.4f, 3), 15, noSteps, 1, 0),
              band (S::shelfWithBell, swept (2000, 20000), fixedQ (0.6f), 15, noSteps, 0.6f, 0),
              comp (D::rms, T::feedForward, 8, 3, 15, swept (1, 10), swept (0.1f, 3), true, 0, 0),
              preamp (1.5f, 1, 0.02f, 0.2f, 0, 0), -92,
              tone (1, 40, 0.3f, 0.7f), tone (2, 14000, 0.3f, 0.7f), tone (0, 1000, 0, 1)),

    makeDesk ("Sol 69", "60s British studio desk",
              "Gritty and fat. Bass, presence and treble with big colorful curves, heavy saturation when pushed, a "
              "fast limiter.",
              0xFFA9C46E, cut (stepped (tbl::sHpf), 2), noCut,
              band (S::shelf, stepped (tbl::sLf), fixedQ (0.7f), 12, noSteps, 0.7f, 0.25f),
              noBand,
              band (S::bell, stepped (tbl::sMid), fixedQ (1.3f), 10, noSteps, 1, 0),
              band (S::shelf, stepped (tbl::sHf), fixedQ (0.7f), 12, noSteps, 0.6f, 0),
              comp (D::peak, T::feedForward, 2, 0.2f, 2, stepped (tbl::sRatio), swept (0.05f, 2), false, 0, 0.5f),
              preamp (0.5f, 1, 0.05f, 0.7f, 0, 18000), -84,
              tone (0, 120, 0.7f, 0.8f), tone (2, 14000, -1, 0.7f), tone (0, 2500, 0.3f, 0.8f)),
};

} // namespace

const DeskDef& desk (int index) noexcept
{
    if (index < 0)
        index = 0;
    if (index > kNumDesks - 1)
        index = kNumDesks - 1;
    return desks[index];
}

} // namespace cs
