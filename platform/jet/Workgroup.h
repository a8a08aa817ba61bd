#pragma once
// The workgroup file ("varnoke.img" in the program folder): the user that may
// open the databases and a salted hash of its password (PBKDF2 with SHA-256).
// The password itself is never stored, logged or shown.
//
// File format (UTF-8 text, one record a line):
//   QEB-WORKGROUP 1
//   user<TAB>name<TAB>pbkdf2-sha256<TAB>iterations<TAB>salt (hex)<TAB>hash (hex)
#include <QString>

namespace jet {

// Writes a new workgroup file for one user (replacing the file). The user
// name must not be empty nor hold tabs or line breaks.
void writeWorkgroupFile(const QString &path, const QString &user, const QString &password);

// Checks a login against a workgroup file. Raises WorkgroupNotFound when the
// file is missing, BadWorkgroupFile when it is not one, LoginFailed when the
// user is unknown (names compare without case) or the password does not match.
//
// The password hash is slow on purpose (milliseconds). A login that
// passed is remembered for the process, keyed by the file's content, so every
// later open with the same file, user and password skips the hash, and a file
// rewritten with another password is checked afresh. What is remembered is a
// keyed digest, never the password.
void checkLogin(const QString &workgroupFile, const QString &user, const QString &password);

// How many password hashes this process has computed (each login that is not
// remembered costs one).
long long passwordHashCount();

}  // namespace jet
