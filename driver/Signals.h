#pragma once

namespace fleet {

// SIGINT and SIGTERM ask the run to stop: the handler only records the request
// (stopRequested, labelling/Clock.h), which the search, the pricer and the
// heuristics read, and puts both signals back to their default, so that a
// second one ends the process at once. The run then writes its results line
// with the best solution found, as for an interrupted solve.
void installStopHandlers();

}  // namespace fleet
