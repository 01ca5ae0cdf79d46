#pragma once

#include <memory>
#include <string>

#include <scip/scip.h>

namespace fleet {

// What became of a run's SCIP log file; shared with the message handler, which
// SCIP frees with itself.
struct ScipLogState {
    std::string fileName;
    int fd = -1;
    std::string fault;  // why the file is not complete; empty while it is
};

// SCIP's messages to standard output go there and into the log file `fileName`
// (appended to, as another run of the same minute may have begun it); those
// to another stream go to that stream only. Every write to the log file is
// checked: the first that fails (a full disk, the file size limit) is named on
// standard error once, the log stops there and the run goes on. Standard
// output is the user's: a write there that fails (a closed pipe) loses nothing
// else.
// `head` goes into the log file first, and nowhere else.
SCIP_RETCODE installScipLog(SCIP* scip, const std::string& fileName, const std::string& head,
                            std::shared_ptr<ScipLogState>& state);

}  // namespace fleet
