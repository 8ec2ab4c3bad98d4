/*
 * Raises a stereo block through a cascade of rate doublers and brings it back down through the
 * same stages in reverse. The frames at each raised rate live in the chain's own buffers, so the
 * caller works in place on the pointer it gets from the way up, and the way down reads that same
 * storage. Both ways must be given the same n, no larger than the prepared block. The split calls
 * stop at twice the rate, so work can be done there as well as at the top.
 */
#include "OversamplingChain.h"

#include "OversamplerDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cs
{

namespace
{
// The Thiran all-pass (a + z^-1) / (1 + a z^-1) for a delay of one half:
// a = (1 - 1/2) / (1 + 1/2).
constexpr float halfFrameCoefficient = 1.0f / 3.0f;
} // namespace

OversamplingChain::OversamplingChain()
{
    prepare (64);
    choose (Quality::twice);
}

void OversamplingChain::prepare (int maxBlock)
{
    capacity = std::max (1, maxBlock);
    // Stage s puts out n << (s + 1) stereo frames, hence 4 n << s floats: 256, 512 and 1024 for a
    // block of 64. Buffers grow but never shrink, and growing may allocate.
    for (int s = 0; s < mostStages; ++s)
        if (frames[s].size() < (size_t) (capacity * 4 << s))
            frames[s].resize ((size_t) (capacity * 4 << s));
}

// Works on the array it is handed, so delayAt can design a scratch set without disturbing the
// stages in play.
void OversamplingChain::design (HalfBandOversampler (&s)[mostStages], Quality q) noexcept
{
    if (q == Quality::twice)
        designOversampler (s[0]);
    else
        designOversampler (s[0], oversamplingUp, oversamplingDownFine);
    designOversampler (s[1], oversamplingFour, oversamplingFour);
    designOversampler (s[2], oversamplingEight, oversamplingEight);
}

void OversamplingChain::choose (Quality q) noexcept
{
    chosen = q;
    design (stages, q);
    reset();
}

void OversamplingChain::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    halfFrameMemory[0] = halfFrameMemory[1] = 0.0f;
}

float* OversamplingChain::up (const float* left, const float* right, int n) noexcept
{
    upToTwice (left, right, n);
    return upFromTwice (n);
}

void OversamplingChain::down (int n, float* left, float* right) noexcept
{
    downToTwice (n);
    downFromTwice (n, left, right);
}

float* OversamplingChain::upToTwice (const float* left, const float* right, int n) noexcept
{
    stages[0].up (left, right, n, frames[0].data());
    return frames[0].data();
}

float* OversamplingChain::upFromTwice (int n) noexcept
{
    // Stage s takes frames at 2^s times the base rate: stage 1 turns 2 n into 4 n. With one stage
    // in use the loop is skipped and the twice-rate buffer is itself the top.
    for (int s = 1; s < stagesInUse(); ++s)
        stages[s].upFrames (frames[s - 1].data(), n << s, frames[s].data());
    return frames[stagesInUse() - 1].data();
}

float* OversamplingChain::downToTwice (int n) noexcept
{
    for (int s = stagesInUse() - 1; s > 0; --s)
        stages[s].downFrames (frames[s].data(), n << s, frames[s - 1].data());
    return frames[0].data();
}

void OversamplingChain::downFromTwice (int n, float* left, float* right) noexcept
{
    stages[0].down (frames[0].data(), n, left, right);
}

void OversamplingChain::upDown (float* left, float* right, int n) noexcept
{
    if (chosen == Quality::twice)
    {
        stages[0].upDown (left, right, n); // no frames in memory
        return;
    }
    // Longer blocks are cut to what the buffers hold; the filter memories carry over, so the cuts
    // leave no seam.
    for (int done = 0; done < n;)
    {
        const int chunk = std::min (n - done, capacity);
        float* top = up (left + done, right + done, chunk);
        if (smoothsCurve (chosen))
            halfFrameLater (top, chunk * factor());
        down (chunk, left + done, right + done);
        done += chunk;
    }
}

// The impulse response starts 1/3, 8/9, -8/27. The delay is half a frame at low frequencies and
// shrinks towards the top of the band.
void OversamplingChain::halfFrameLater (float* f, int numFrames) noexcept
{
    constexpr float a = halfFrameCoefficient;
    float ml = halfFrameMemory[0], mr = halfFrameMemory[1];
    for (int i = 0; i < numFrames; ++i)
    {
        const float l = f[2 * i], r = f[2 * i + 1];
        const float yl = a * l + ml, yr = a * r + mr;
        ml = l - a * yl;
        mr = r - a * yr;
        f[2 * i] = yl;
        f[2 * i + 1] = yr;
    }
    // A decayed memory becomes silence, as in the stages.
    halfFrameMemory[0] = std::fabs (ml) < 1.0e-8f ? 0.0f : ml;
    halfFrameMemory[1] = std::fabs (mr) < 1.0e-8f ? 0.0f : mr;
}

bool OversamplingChain::atRest() const noexcept
{
    for (int s = 0; s < stagesInUse(); ++s)
        if (! stages[s].atRest())
            return false;
    return halfFrameMemory[0] == 0.0f && halfFrameMemory[1] == 0.0f;
}

void OversamplingChain::usePlainChain (bool on) noexcept
{
    for (auto& stage : stages)
        stage.usePlainChain (on);
}

int OversamplingChain::lagAtTwice (double frequency) const noexcept
{
    double frames = 0.0;
    // The frequency is a fraction of the base rate, so it's halved per stage; it must be above
    // zero, as the stage's delay divides by it. Stage 1 already counts in twice-rate frames, stage
    // 2 in halves of them.
    for (int s = 1; s < stagesInUse(); ++s)
        frames += stages[s].delayAt (frequency / (1 << s)) / (1 << (s - 1));
    // Half a top-rate frame, in twice-rate frames: 1/8 at eight times the rate.
    if (smoothsCurve (chosen))
        frames += 1.0 / factor();
    return (int) std::lround (frames);
}

double OversamplingChain::delayAt (Quality quality, double frequency) noexcept
{
    // Each stage's pair delays by its own phase delay at its own rate; the
    // smoothing adds half a frame at the top rate.
    HalfBandOversampler s[mostStages];
    design (s, quality);
    double delay = 0.0;
    // The quality's numeric value is the index of its last stage. Dividing by 2^k turns that
    // stage's delay into base-rate samples.
    for (int k = 0; k <= (int) quality; ++k)
        delay += s[k].delayAt (frequency / (1 << k)) / (1 << k);
    if (smoothsCurve (quality))
        delay += 0.5 / factorOf (quality);
    return delay;
}

} // namespace cs
