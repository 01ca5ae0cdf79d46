/*
 * Passes the command line to the checker and returns its exit status.
 */
#include "solution/Checker.h"

int main(int argc, char** argv) { return fleet::runChecker(argc, argv); }
