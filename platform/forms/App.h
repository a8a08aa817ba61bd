#pragma once
// The running program: its folder, name, title and version, its raw command
// line, and whether another instance of it runs.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace forms {

class App {
public:
    // The folder of the running executable, ending in "/".
    static QString Path();
    // The folder of the shared library that holds `address` (a function or
    // object of that library), ending in "/": a library's own App.Path.
    static QString LibraryPath(const void *address);
    // The file name of that library without its folder ("libQEBLXDom.so").
    static QString LibraryFileName(const void *address);

    // The executable's file name without folder.
    static QString EXEName();
    // The title messages use when a caller names none of its own; the
    // executable's name until a program sets one.
    static QString Title();
    static void setTitle(const QString &title);

    // The program's version; 1.0.0 until a program sets another.
    static int16_t Major();
    static int16_t Minor();
    static int16_t Revision();
    static void setVersion(int16_t major, int16_t minor, int16_t revision = 0);

    // The raw command line: the arguments after the program's name, joined
    // with single blanks ("" without arguments).
    static QString Command();
    static QString joinCommandLine(const QStringList &argumentsAfterProgram);

    // True when another instance of this program runs (see SingleInstance).
    // The first call takes the program's lock for the rest of the process.
    static bool PrevInstance();
};

}  // namespace forms
