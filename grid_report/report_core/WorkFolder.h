#pragma once
// The library's private work folder: where the hand-over grid files, the
// picture files of a load and the pages of the e-mail file are written when
// the host names no folder of its own. It lies under $XDG_RUNTIME_DIR (else
// the user's cache folder), "QEBGReport/<process id>", both levels readable
// by their owner only, so neither other users nor a second copy of the
// program read or replace this process's files. The program folder is never
// used: users cannot write it and every user shares it.
//
// The folder holds business data (report pages, the mail), so it does not
// outlive the process: it is removed when the library unloads. The first use
// in a process also removes the folders that processes which ended without
// unloading left (named by a process id, the user's own, and no process of
// that id runs); a folder whose id a running process has is left alone.
#include <QString>

namespace greport {

// The folder, made when missing, without a trailing separator. Raises
// vb::Error 75 when it cannot be made or is not the owner's alone.
QString privateWorkFolder();

}  // namespace greport
