// QEBWaiting: the waiting window. The other programs of the system start it
// with the message as its one argument and end it when their step is done.
#include "waiting/Program.h"

int main(int argc, char **argv) { return waiting::runProgram(argc, argv); }
