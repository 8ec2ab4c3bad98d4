/*
 * Runs several ConsoleProcessor instances in one process and checks the registry they share
 * through `network`: how many instances it counts, and how a desk broadcast by one reaches the
 * others. The tests call timerCallback themselves through tick, so no message loop is needed and
 * the moment a broadcast is taken up is fixed.
 */
#include "GestureCounter.h"
#include "ProcessorFixture.h"

#include <memory>

namespace
{
// Gives each listed processor one timer callback, in list order.
void tick (std::initializer_list<ConsoleProcessor*> processors)
{
    for (auto* p : processors)
        p->timerCallback();
}
} // namespace

TEST (Network, EveryInstanceCountsTheOthers)
{
    auto a = std::make_unique<ConsoleProcessor>();
    auto b = std::make_unique<ConsoleProcessor>();
    auto c = std::make_unique<ConsoleProcessor>();
    EXPECT_EQ (&a->network.get(), &c->network.get()) << "one registry per process";
    for (auto* p : { a.get(), b.get(), c.get() })
        EXPECT_EQ (p->network->instances.load(), 3);
    b.reset();
    EXPECT_EQ (a->network->instances.load(), 2);
}

TEST (Network, ABroadcastMovesTheOthersWithAGesture)
{
    ConsoleProcessor a, b, c;
    setParam (a, "desk", 3.0f);
    setParam (c, "desk", 3.0f);
    // This tick comes before the counters are attached, so setting up the desks adds nothing to
    // their counts.
    tick ({ &a, &b, &c });
    GestureCounter hostB (b), hostC (c);

    a.network->broadcast (a.currentDesk.load());
    tick ({ &a, &b, &c });

    EXPECT_EQ (b.currentDesk.load(), 3);
    EXPECT_EQ (hostB.begins, 1);
    EXPECT_EQ (hostB.ends, 1);
    EXPECT_EQ (hostB.changesOutsideGestures, 0);
    EXPECT_EQ (hostC.changes, 0) << "already on that desk: nothing sent";
    EXPECT_EQ (hostC.begins, 0);

    // A second tick does not apply the same broadcast again.
    tick ({ &b });
    EXPECT_EQ (hostB.begins, 1);
}

TEST (Network, QuickBroadcastsCollapseIntoTheLatest)
{
    ConsoleProcessor a, b;
    GestureCounter hostB (b);
    a.network->broadcast (2);
    a.network->broadcast (4);
    // The sender is ticked too and ends on the last desk it broadcast.
    tick ({ &a, &b });
    EXPECT_EQ (b.currentDesk.load(), 4);
    EXPECT_EQ (a.currentDesk.load(), 4);
    EXPECT_EQ (hostB.begins, 1);
}

TEST (Network, ALaterInstanceKeepsItsOwnDesk)
{
    ConsoleProcessor a;
    a.network->broadcast (5);
    ConsoleProcessor late;
    tick ({ &late });
    EXPECT_EQ (late.currentDesk.load(), 0);
}

TEST (Network, TheRegistryStartsAgainWhenEveryInstanceHasGone)
{
    {
        // The inner scope destroys both instances before `fresh` is built.
        ConsoleProcessor a, b;
        a.network->broadcast (3);
    }
    ConsoleProcessor fresh;
    EXPECT_EQ (fresh.network->instances.load(), 1);
    EXPECT_EQ (fresh.network->broadcastCount.load(), 0);
}
