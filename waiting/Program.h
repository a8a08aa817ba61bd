#pragma once
// The waiting-window program as a whole: makes the application, loads the
// window with the message of the command line and runs until the window is
// unloaded. The program's main calls it; message boxes go through the
// message service in place when it is called.
namespace waiting {

int runProgram(int argc, char **argv);

}  // namespace waiting
