#pragma once

// Counts heap allocations made by the current thread between start() and
// stop(), whether they come through operator new or straight from malloc.
namespace alloccount
{
void start();
int stop();
} // namespace alloccount
