#pragma once

#include <atomic>
#include <cstdint>

namespace cs
{

// What every instance of the plug-in in one process shares: how many there are,
// and the latest "set all copies to this desk" broadcast. Instances never call
// each other; they poll these counters on their own timers.
struct Network
{
    std::atomic<int32_t> broadcastCount { 0 }; // only ever grows
    std::atomic<int32_t> broadcastDesk { 0 };
    std::atomic<int32_t> instances { 0 };

    // The desk is written before the count, so whoever sees the new count reads the new desk.
    void broadcast (int32_t desk) noexcept
    {
        broadcastDesk.store (desk);
        broadcastCount.fetch_add (1);
    }
};

} // namespace cs
