/*
 * Sends SCIP's messages to the screen and appends those meant for the screen to a log file.
 * installScipLog opens the file, writes the head and hands SCIP a message handler, whose callbacks
 * all go through print. The log state is shared by the handler and the caller, so the caller can
 * still read the fault after SCIP has freed the handler. A log that fails ends, but the run goes
 * on.
 */
#include "run/scip/ScipLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

namespace fleet {
namespace {

struct HandlerData {
    std::shared_ptr<ScipLogState> state;
};

ScipLogState& stateOf(SCIP_MESSAGEHDLR* handler) {
    return *reinterpret_cast<HandlerData*>(SCIPmessagehdlrGetData(handler))->state;
}

// Setting fd to -1 turns later writeToLog calls into no-ops, so a fault is reported once.
void stopLog(ScipLogState& log, int error) {
    log.fault = std::generic_category().message(error);
    std::cerr << "SCIP log file " << log.fileName << ": " << log.fault
              << "; the log stops here, the run goes on\n"
              << std::flush;
    ::close(log.fd);
    log.fd = -1;
}

void writeToLog(ScipLogState& log, const char* text) {
    std::size_t left = std::strlen(text);
    while (log.fd >= 0 && left > 0) {
        const ssize_t written = ::write(log.fd, text, left);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            stopLog(log, errno);
            return;
        }
        // write may take only part of the text: if 60 of 100 bytes went out, the loop sends the
        // other 40.
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Messages for standard output (or standard error, for warnings) go to the
// log as well; those for a stream of their own (a file SCIP writes) do not.
void print(SCIP_MESSAGEHDLR* handler, FILE* file, const char* message, FILE* screen) {
    if (message == nullptr)
        return;
    FILE* out = file != nullptr ? file : screen;
    std::fputs(message, out);
    std::fflush(out);
    if (out == screen)
        writeToLog(stateOf(handler), message);
}

SCIP_DECL_MESSAGEWARNING(printWarning) { print(messagehdlr, file, msg, stderr); }
SCIP_DECL_MESSAGEDIALOG(printDialog) { print(messagehdlr, file, msg, stdout); }
SCIP_DECL_MESSAGEINFO(printInfo) { print(messagehdlr, file, msg, stdout); }

SCIP_DECL_MESSAGEHDLRFREE(freeHandler) {
    auto* data = reinterpret_cast<HandlerData*>(SCIPmessagehdlrGetData(messagehdlr));
    // close can report a write error that came late. An earlier fault is kept, as it is the cause.
    if (data->state->fd >= 0 && ::close(data->state->fd) != 0 && data->state->fault.empty())
        data->state->fault = std::generic_category().message(errno);
    data->state->fd = -1;
    delete data;
    return SCIP_OKAY;
}

}  // namespace

SCIP_RETCODE installScipLog(SCIP* scip, const std::string& fileName, const std::string& head,
                            std::shared_ptr<ScipLogState>& state) {
    state = std::make_shared<ScipLogState>();
    state->fileName = fileName;
    state->fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (state->fd < 0) {
        state->fault = std::generic_category().message(errno);
        std::cerr << "SCIP log file " << fileName << ": " << state->fault
                  << "; the run goes on without it\n";
    }
    // Written before the handler exists, so the head comes before SCIP's messages; does nothing
    // when the file did not open.
    writeToLog(*state, head.c_str());
    auto* data = new HandlerData{state};
    SCIP_MESSAGEHDLR* handler = nullptr;
    const SCIP_RETCODE created =
        SCIPmessagehdlrCreate(&handler, TRUE, nullptr, FALSE, printWarning, printDialog, printInfo,
                              freeHandler, reinterpret_cast<SCIP_MESSAGEHDLRDATA*>(data));
    if (created != SCIP_OKAY) {
        delete data;
        return created;
    }
    const SCIP_RETCODE set = SCIPsetMessagehdlr(scip, handler);
    // SCIP holds its own capture now; on failure this one frees the handler.
    SCIP_CALL(SCIPmessagehdlrRelease(&handler));
    return set;
}

}  // namespace fleet
