/*
 * Passes the command line to Kelvara_Main, whose result becomes the exit status.
 */
#include "shell/entry.h"

int main(int argc, char** argv) { return Kelvara_Main(argc, argv); }
