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

// Async-signal-safe: a lock-free store and sigaction.
extern "C" void onStopSignal(int) {
    requestStop();
    setDisposition(SIGINT, SIG_DFL);
    setDisposition(SIGTERM, SIG_DFL);
}

}  // namespace

void installStopHandlers() {
    setDisposition(SIGINT, onStopSignal);
    setDisposition(SIGTERM, onStopSignal);
}

}  // namespace fleet
