#pragma once

// Counts what the current thread does that an audio callback must not: heap
// allocations (through operator new or straight from malloc) and mutex locks,
// between start() and stop().
namespace realtime
{
struct Counts
{
    int allocations = 0;
    int locks = 0;
};

void start();
Counts stop();
} // namespace realtime
