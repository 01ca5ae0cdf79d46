#pragma once

namespace fleet {

// Milliseconds on a steady clock: the time check must not jump when the wall
// clock is set. The start of a run and every later check read this clock.
long clockMilliseconds();

// When a search must stop: `timeLimit` seconds after `startClock`.
struct Deadline {
    long startClock = 0;      // clockMilliseconds() at the start of the run
    double timeLimit = 1e20;  // seconds

    // Whole seconds since the start, truncated, compared with the limit.
    bool passed() const {
        const long elapsed = (clockMilliseconds() - startClock) / 1000;
        return static_cast<double>(elapsed) > timeLimit;
    }
};

}  // namespace fleet
