/*
 * Runs the driver with the roadfleet variant, after the loader has called the stop-handler
 * installer through the preinit entry.
 */
#include "driver/Driver.h"
#include "driver/Signals.h"

// Before any library's constructor runs.
[[gnu::section(".preinit_array"),
  gnu::used]] static void (*const takeSignalsFirst)(int, char**,
                                                    char**) = fleet::installStopHandlersEarly;

int main(int argc, char** argv) { return fleet::runDriver(argc, argv, fleet::roadfleetVariant()); }
