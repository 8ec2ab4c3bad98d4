#include "EditHistory.h"

void EditHistory::push (EditStep step)
{
    steps.erase (steps.begin() + (std::ptrdiff_t) done, steps.end());
    steps.push_back (std::move (step));
    // The oldest steps go first once the list is full.
    while (steps.size() > maxSteps)
        steps.pop_front();
    done = steps.size();
}

void EditHistory::clear()
{
    steps.clear();
    done = 0;
}
