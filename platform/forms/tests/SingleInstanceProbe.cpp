// A second process for the single-instance tests: takes the guard of a
// program in a folder, prints "held" or "refused" on one line, and keeps the
// guard until its standard input closes (or until it is killed).
//   qeb_single_instance_probe <folder> <program>
#include "platform/forms/SingleInstance.h"
#include <QString>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    forms::SingleInstance guard(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    std::puts(guard.PrevInstance() ? "refused" : "held");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
