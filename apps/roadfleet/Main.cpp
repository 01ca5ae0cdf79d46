#include "driver/Driver.h"

int main(int argc, char** argv) { return fleet::runDriver(argc, argv, fleet::roadfleetVariant()); }
