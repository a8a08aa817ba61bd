#pragma once
// The library's private work folder: where the hand-over grid files, the
// picture files of a load and the pages of the e-mail file are written when
// the host names no folder of its own. It lies under $XDG_RUNTIME_DIR (else
// the user's cache folder), "QEBGReport/<process id>-<16 hex digits>", both
// levels readable by their owner only, so neither other users nor a second
// copy of the program read or replace this process's files. The program
// folder is never used: users cannot write it and every user shares it.
//
// A folder is alive while its process holds an exclusive lock (flock) on the
// folder's ".lock" file; the lock goes with the process, however it ends. A
// process id says nothing here: a process in another PID namespace, or on
// another machine sharing the home, has ids this one cannot see, and an id
// comes back for a new process. Each process makes a folder of its own under
// a new name and never takes over one it did not make.
//
// The folder holds business data (report pages, the mail), so it does not
// outlive the process: it is removed when the library unloads, but for the
// files handed to another program (keepHandedFile), which that program may
// read after this process ended. The first use in a process sweeps the
// library folder: a folder whose lock it takes without waiting has no live
// owner, and loses everything but handed files younger than the grace
// period; a folder left with nothing goes. Folders of older versions, named
// by the process id alone and without a lock file, go too once no process
// of that id runs here.
#include <QString>

namespace greport {

// How long a file handed to another program stays after its process ended:
// a day, time enough for the mail or web program to read it, however late
// it was started.
constexpr int kHandedFileGraceSeconds = 24 * 60 * 60;

// The folder, made when missing, without a trailing separator. Raises
// vb::Error 75 when it cannot be made or is not the owner's alone.
QString privateWorkFolder();

// Marks a file of this process's work folder as handed to another program
// (the opener of a page or of the mail): the unload leaves it, and a later
// sweep removes it once it is older than the grace period. A file elsewhere
// is the user's and is left alone anyway.
void keepHandedFile(const QString &path);

}  // namespace greport
