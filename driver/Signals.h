#pragma once

namespace fleet {

// SIGINT, SIGTERM and SIGHUP ask the run to stop: the handler only records the
// request (stopRequested, run/Clock.h), which the search, the pricer and the
// heuristics read, and puts the three back to their default, so that a second
// one ends the process at once. The run then writes its results line with the
// best solution found, as for an interrupted solve.
//
// SIGPIPE and SIGXFSZ are ignored: a closed standard output or a file past the
// file size limit makes that write fail, which the writer reports, instead of
// ending the run before its results line and files are written.
//
// Installed once a stop has not been requested yet; again at the start of the
// driver, since the libraries' start-up may have put handlers of their own.
void installStopHandlers();

// installStopHandlers() in the form of a .preinit_array entry of a program:
// it runs before the constructors of the shared libraries, and those start the
// MPI runtime that Debian's SCIP links in (a tenth of a second or more), so
// that a stop asked for meanwhile is not lost.
void installStopHandlersEarly(int argc, char** argv, char** environment);

}  // namespace fleet
