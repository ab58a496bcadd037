/*
 * Hands the command line to runProgram and returns its exit status.
 */
#include "startup/Program.h"

int main(int argc, char** argv) {
    return velmora::runProgram(argc, argv);
}
