#pragma once

#include <complex>
#include <functional>

namespace cs
{

// Doubles the rate of a stereo signal and halves it again with a pair of
// half-band low-passes, each built from two chains of first-order all-passes
// (the polyphase form: one chain makes the even samples, the other the odd
// ones). Both sides and both chains run in one four-lane float vector, so a
// sample costs one pass through the longer chain.
//
// The signal at twice the rate is kept interleaved: frame k of it is
// twice[2k] (left) and twice[2k + 1] (right).
class HalfBandOversampler
{
public:
    static constexpr int maxStages = 16;

    // All-pass coefficients of the up and down filters, the even chain's
    // first, then the odd chain's; the even chain has the extra one when the
    // count is odd. Counts above maxStages are cut. Clears the memories.
    void setCoefficients (const float* upCoefficients, int numUp, const float* downCoefficients, int numDown) noexcept;

    // Clears the memories.
    void reset() noexcept;

    // 2 n frames into `twice` (4 n floats) from n samples of each side.
    void up (const float* left, const float* right, int n, float* twice) noexcept;

    // n samples of each side from 2 n frames of `twice`.
    void down (const float* twice, int n, float* left, float* right) noexcept;

    // The same two steps between interleaved frames, for a stage that runs
    // between two raised rates: 2 n frames into `twice` from n frames, and n
    // frames from 2 n.
    void upFrames (const float* frames, int n, float* twice) noexcept;
    void downFrames (const float* twice, int n, float* frames) noexcept;

    // Up and straight down again with nothing between, in place: the same
    // samples as up() then down(), without the frames in memory. A signal
    // meant to line up with one that went through up, work, down takes this.
    void upDown (float* left, float* right, int n) noexcept;

    // True when every memory is silent: silence in plays exact silence.
    bool atRest() const noexcept;

    // True when both filters run in the unrolled form that keeps the chain
    // in registers; any other design still works, at the plain loop's cost.
    bool runsUnrolled() const noexcept { return upFilter.unrolled() && downFilter.unrolled(); }

    // Runs the plain loop even where the unrolled form exists (to compare them).
    void usePlainChain (bool on) noexcept { plain = on; }

    // Phase delay, in samples of the base rate, of up then down at `frequency`
    // (a fraction of the base rate, below one half). Without anything between
    // them the pair is time-invariant at the base rate, so this is exact.
    double delayAt (double frequency) const noexcept;

    // Response of up, then a filter at twice the rate whose response at a
    // fraction f of that rate is middle (f), then down, at `frequency` (a
    // fraction of the base rate): the signal's own path and the image's.
    std::complex<double> responseAt (double frequency,
                                     const std::function<std::complex<double> (double)>& middle) const;

private:
    typedef float Quad __attribute__ ((vector_size (16)));

    struct Filter
    {
        Quad alpha[maxStages / 2 + 1] = {};
        Quad memory[maxStages / 2 + 1] = {};
        int shared = 0;       // stages both chains have
        bool extra = false;   // the even chain's last, unpaired stage

        // The shapes the unrolled form is compiled for, those of the designs
        // in use: 7, 6, 8, 4 and 3 coefficients (three sections on every lane
        // and the even chain's extra one, three, four, two, one and the extra).
        bool unrolled() const noexcept
        {
            return (shared == 3) || (shared == 4 && ! extra) || (shared == 2 && ! extra) || (shared == 1 && extra);
        }

        void design (const float* coefficients, int count) noexcept;
        static Quad allPass (Quad alpha, Quad& memory, Quad x) noexcept;
        template <typename Count, typename Extra>
        static Quad step (const Quad* alpha, Quad* memory, Count shared, Extra extra, Quad x) noexcept;
        Quad run (Quad x) noexcept;
        // The coefficients and memories as locals for a block, so they stay
        // in registers from one sample to the next: the arithmetic of run()
        // with the counts known when compiling.
        template <int sharedStages, bool extraStage>
        struct Local;
        // Calls body (chain) with a chain (Quad) -> Quad that keeps the
        // memories in registers for the unrolled shape, and run() otherwise
        // or when `plain`.
        template <typename Body>
        void withChain (Body body, bool plain) noexcept;
        void snapToZero() noexcept;
        // The even (lane 0) or odd (lane 2) chain's response at e^{i w}.
        std::complex<double> chainResponse (int lane, double w) const noexcept;
    };

    template <typename Frames>
    void downFrom (Frames frames, int n, float* left, float* right) noexcept;

    Filter upFilter, downFilter;
    float delayed[2] = {};
    bool plain = false;
};

} // namespace cs
