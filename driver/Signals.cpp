#include "driver/Signals.h"

#include <csignal>

#include "run/Clock.h"

namespace fleet {
namespace {

void setDisposition(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: a lock-free store and sigaction.
extern "C" void onStopSignal(int) {
    requestStop();
    for (int signal : kStopSignals)
        setDisposition(signal, SIG_DFL);
}

}  // namespace

void installStopHandlers() {
    setDisposition(SIGPIPE, SIG_IGN);
    setDisposition(SIGXFSZ, SIG_IGN);
    // After a first stop, a second signal must still end the process.
    if (stopRequested())
        return;
    for (int signal : kStopSignals)
        setDisposition(signal, onStopSignal);
}

void installStopHandlersEarly(int, char**, char**) { installStopHandlers(); }

}  // namespace fleet
