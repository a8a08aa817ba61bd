#pragma once
// File services as the system uses them: copying (database files through the
// engine), forced deletion, the "ordinary file exists" test and name lookups
// without case where names were compared so on Windows.
//
// Failures raise vb::Error with the numbers below and a description that
// names the file.
#include "platform/vb/Error.h"
#include <QString>
#include <QStringList>

namespace files {

namespace err {
constexpr int FileNotFound = 53;        // the source (or the file to delete) does not exist
constexpr int FileExists = 58;          // the target exists and overwriting was not asked for
constexpr int PermissionDenied = 70;    // a read-only file deleted without force
constexpr int PathNotFound = 76;        // the target's folder does not exist
constexpr int SameFile = 3601;          // source and target are the same file
constexpr int InUse = 3602;             // the target database is locked by another user
constexpr int CopyFailed = 3603;        // reading or writing failed during the copy
constexpr int DeleteFailed = 3604;      // the file could not be removed
}  // namespace err

// Copies `source` to `target`, replacing an existing target when `overwrite`
// is set. A database file is copied by the database layer (jet::copyDatabaseFile,
// which owns every engine handle) through the engine's backup: a consistent
// copy even while the source is open and in use. Every copy is written whole
// into a new file beside the target and then renamed over the target's name,
// so a link there is replaced (never written through) and a copy that fails
// leaves the old target as it was; a database target that another connection
// holds is not replaced (InUse). Copying a file onto itself (also through
// another path, or from a link to it) is refused with SameFile and leaves the
// file as it was. A target whose name (or, for a database, whose journal's
// name) is longer than the file system takes fails with CopyFailed, naming
// that cause.
void copyFile(const QString &source, const QString &target, bool overwrite = true);

// Deletes a file; with `force`, also a read-only one. A database's leftover
// journal beside it ("-journal", "-wal", "-shm") goes with it, so that a new
// file of the same name never picks up the old file's journal.
void deleteFile(const QString &path, bool force = true);

// True when an ordinary file exists at the path: not a folder, not a hidden
// or system file (a name beginning with "."), and a path without the
// wildcard characters "*" and "?" (which name no single file).
bool ordinaryFileExists(const QString &path);

// The full path of the file in `folder` whose name equals `name` without
// regard to case (an exact match first), or an empty string.
QString findFileNoCase(const QString &folder, const QString &name);

// Names of the ordinary files of `folder` matching a wildcard pattern ("*.kvb")
// without regard to case, sorted by name: regular files and links to them,
// never a dot file. Folders, devices, FIFOs and sockets (and links to them or
// to nothing) are left out, and so is a name that is not valid UTF-8 (no path
// built from it would name the file); `skipped`, when given, receives one
// line for each entry matching the pattern that was left out, naming it and
// why.
QStringList ordinaryFiles(const QString &folder, const QString &pattern, QStringList *skipped = nullptr);

// Writes what the system still holds of a finished file to the disk. Every
// file written under a new name and renamed over its target is synced first,
// so that after a crash the target's name holds the old file or the new one
// whole, never an empty or cut one. Returns 0, else the errno of the failure.
int syncToDisk(const QString &path);

// True when both paths name the same existing file.
bool isSameFile(const QString &a, const QString &b);
// True when the name `name` itself (a link there not followed) is the file
// that `file` names (followed).
bool isSameFileAsName(const QString &file, const QString &name);

}  // namespace files
