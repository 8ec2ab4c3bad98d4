/*
 * Holds the text keys by which parameters are looked up, plus two tables that reach the four
 * equaliser bands by index. The C++ names may be changed freely, but the quoted strings may not.
 * Because these are plain character pointers, == between two of them compares addresses, so
 * compare the text instead.
 */
#pragma once

// The stored identifiers of the host parameters. Songs and presets refer to
// these strings, so they never change.
namespace pid
{
inline constexpr const char* desk = "desk";
inline constexpr const char* drive = "drive";
inline constexpr const char* noise = "noise";
inline constexpr const char* hpf = "hpf";
inline constexpr const char* lpf = "lpf";
inline constexpr const char* lfGain = "lf_gain";
inline constexpr const char* lfFreq = "lf_freq";
inline constexpr const char* lmfGain = "lmf_gain";
inline constexpr const char* lmfFreq = "lmf_freq";
inline constexpr const char* hmfGain = "hmf_gain";
inline constexpr const char* hmfFreq = "hmf_freq";
inline constexpr const char* hfGain = "hf_gain";
inline constexpr const char* hfFreq = "hf_freq";
// Only the two mid bands have a Q and only the two outer ones a bell switch, so neither has a
// table by band below.
inline constexpr const char* lmfQ = "lmf_q";
inline constexpr const char* hmfQ = "hmf_q";
inline constexpr const char* lfBell = "lf_bell";
inline constexpr const char* hfBell = "hf_bell";
inline constexpr const char* eqOn = "eq_on";
inline constexpr const char* dynFirst = "dyn_first";
inline constexpr const char* compOn = "comp_on";
inline constexpr const char* compThresh = "comp_thresh";
inline constexpr const char* compRatio = "comp_ratio";
inline constexpr const char* compRelease = "comp_release";
inline constexpr const char* compFast = "comp_fast";
inline constexpr const char* compMakeup = "comp_makeup";
inline constexpr const char* gateOn = "gate_on";
inline constexpr const char* gateThresh = "gate_thresh";
inline constexpr const char* gateRange = "gate_range";
inline constexpr const char* drift = "drift";
inline constexpr const char* crosstalk = "crosstalk";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* gainMatch = "gain_match";
inline constexpr const char* compare = "compare";
inline constexpr const char* polarity = "polarity";

// Both tables run from the lowest band to the highest and must keep the same order: index 2 gives
// "hmf_gain" here and "hmf_freq" in the next. Valid indices are 0 to 3.
inline constexpr const char* bandGain[4] = { lfGain, lmfGain, hmfGain, hfGain };
inline constexpr const char* bandFreq[4] = { lfFreq, lmfFreq, hmfFreq, hfFreq };
} // namespace pid
