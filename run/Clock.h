#pragma once

namespace fleet {

// Milliseconds on a steady clock: the time check must not jump when the wall
// clock is set. The start of a run and every later check read this clock.
long clockMilliseconds();

// A process-wide request to stop, set by the signal handlers of the programs
// (async-signal-safe) and read wherever a deadline is checked, so that a long
// search ends as if its time were up.
void requestStop();
bool stopRequested();
// Clears the request; for tests that run several stops in one process.
void clearStopRequest();
// The same request after an allocation failed, so that the run reports the
// memory limit with its best solution instead of losing it.
void requestStopOutOfMemory();
bool stopWasOutOfMemory();

// When a search must stop: `timeLimit` seconds after `startClock`, or as soon
// as a stop has been requested.
struct Deadline {
    long startClock = 0;      // clockMilliseconds() at the start of the run
    double timeLimit = 1e20;  // seconds

    double elapsedSeconds() const {
        return static_cast<double>(clockMilliseconds() - startClock) / 1000.0;
    }
    // Seconds until the limit; negative once it has passed.
    double secondsLeft() const { return timeLimit - elapsedSeconds(); }
    // Milliseconds, not whole seconds: a check that truncated the elapsed time
    // would let every search run up to a second past the limit.
    bool passed() const { return stopRequested() || secondsLeft() <= 0.0; }
};

}  // namespace fleet
