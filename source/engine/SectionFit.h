#pragma once

#include "Biquad.h"

// How the matched designs find a section from conditions on its squared
// magnitude, which for any second-order section is a ratio of two quadratics
// in phi = sin^2 (w / 2).
namespace cs::matched
{

double phiOf (double frequency, double sampleRate) noexcept;

// |H|^2 of one section at `frequency`.
double squaredMagnitude (const Biquad& s, double frequency, double sampleRate) noexcept;

// The same where sin^2 (w / 2) = phi, without a trigonometric function.
double squaredAt (const Biquad& s, double phi) noexcept;

bool stable (const Biquad& s) noexcept;

// Zeros inside the unit circle, so that the inverse section is stable too.
bool minimumPhase (const Biquad& s) noexcept;

Biquad inverse (const Biquad& h) noexcept;

// The analogue pole pair of natural frequency w (radians per sample) and
// damping zeta, by impulse invariance.
void polesOf (double w, double zeta, double& a1, double& a2) noexcept;

// A numerator from its squared magnitude at DC (m0), at half the rate (m1)
// and m2 = -4 b0 b2. False, with the nearest numerator, when none has them.
bool numeratorOf (double m0, double m1, double m2, Biquad& b) noexcept;

// Keeps poles a1, a2 and matches the squared magnitude t0 at DC, tn at half
// the rate and tm where phi = pm.
Biquad matchThree (double a1, double a2, double t0, double tn, double pm, double tm) noexcept;

// One condition on the squared magnitude: its value t at phi, or with
// `slope`, also its derivative dt by phi there.
struct Condition
{
    double phi, t, dt = 0.0;
    bool slope = false;
};

// The section whose squared magnitude (n0 + n1 phi + n2 phi^2) / (1 + d1 phi + d2 phi^2)
// meets five conditions, the first its value at DC (which is n0). False when
// none does, or it is not a stable section.
bool fitFive (const Condition (&c)[5], Biquad& out) noexcept;

} // namespace cs::matched
