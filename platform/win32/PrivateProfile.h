#pragma once
// The private-profile (INI file) functions with the platform's rules, the one
// engine under every INI class of the system.
//
// Rules kept from the platform:
// - Section and key names are compared without case and with surrounding
//   blanks (space, tab) ignored; the first matching section, and in it the
//   first matching key, counts.
// - Values are trimmed of surrounding blanks; a value enclosed in a pair of
//   equal quotes ("..." or '...') comes back without them. A default value
//   loses its trailing blanks.
// - A missing file, section or key gives the default.
// - The buffer size counts bytes of the narrow code page (936): the text
//   that comes back is at most size - 1 bytes in that code page, cut before
//   the first character that does not fit whole; the result is the byte count
//   of the text, or size - 1 when it was cut (what the platform returns).
//   A character the code page lacks counts as one byte (its "?").
//
// Our own choices:
// - Lines that begin with ";" are comments: never keys, kept on rewrite, as
//   are blank lines and lines that are no "key=value". Lines before the first
//   section header belong to the section with the empty name.
// - A file is in the narrow code page (936), as on Windows, unless it starts
//   with a UTF-8 byte-order mark (then it is UTF-8 and keeps its mark) or,
//   without the mark, its bytes show UTF-8, as editors on Linux save it: all
//   valid UTF-8 and not all ASCII, or damaged (a file cut inside its last
//   character) with more valid sequences of three or four bytes (the Chinese
//   characters) than bytes outside any sequence. Code-page text that happens
//   to be valid UTF-8 too is taken for UTF-8. One function decides this for
//   every read and every write.
// - A write keeps the file's encoding and changes only its own lines, unless
//   the new bytes of a file without a mark would be decided otherwise than
//   the file was read (a code-page file whose only line that is no UTF-8 is
//   replaced or deleted; a new or all-ASCII file taking a value whose
//   code-page bytes are valid UTF-8): then the whole file is written in
//   UTF-8 with a mark, each line from the text it was read as, so that no
//   other line reads differently and no file mixes two encodings. In a
//   code-page file every name and value goes through the code page as the
//   narrow functions pass it: a character it lacks is written (and looked
//   for) as "?", and the write succeeds, as WritePrivateProfileStringA does.
//   A file that starts with a UTF-16 mark (little or big endian, Notepad's
//   "Unicode") is read and written in UTF-16 with its mark, as the platform
//   did.
// - A line ends with CR LF, LF or CR alone. A write changes only the lines it
//   writes (but for the conversion above): every other line keeps its bytes
//   and its own line end (a new line gets the file's first line end, CR LF in
//   a new file).
// - A write holds an exclusive lock (flock) on the file itself from its read
//   to its rename, so writers in several processes never lose each other's
//   changes; the new file is written beside the old one and renamed over it
//   (in place only when the folder cannot take a new file). Readers take a
//   shared lock. Nothing is left next to the file. Files larger than 64 MiB
//   and anything that is no regular file read as unreadable: the defaults
//   come back and writes fail.
// - A file is parsed once for each time it changes, not once a call: its
//   lines are kept with its identity (ParsedFileCache.h) and taken again
//   while it is the file they were parsed from, so a change by any other
//   hand shows at the next read. A write keeps the lines it leaves.
// - A file name without a folder is looked for in the program folder (the
//   platform looked in the Windows folder); the empty file name reads
//   nothing and gives the defaults, and writes to it fail.
// - A write that would change the file's structure (a line break anywhere; a
//   key that is empty, holds "=" or begins with "[" or ";"; an empty section
//   name) is refused and returns false.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace win32 {

// Reads the value of `key` in `section` into `returned`, cut to the buffer
// `size`, and returns its byte count. With no key (std::nullopt) or an empty
// key, `returned` holds the section's key names in file order, each followed
// by a NUL character; when the list does not fit, the last name is cut and the
// count is size - 2. A missing or empty section gives the default.
uint32_t GetPrivateProfileString(const QString &section, const std::optional<QString> &key,
                                 const QString &defaultValue, QString &returned, uint32_t size,
                                 const QString &fileName);

// Writes `value` under `key` in `section`, creating the file, the section or the
// key as needed and replacing an existing value. No value (std::nullopt)
// deletes the key; no key deletes the whole section. Returns true on success
// (also when there was nothing to delete).
bool WritePrivateProfileString(const QString &section, const std::optional<QString> &key,
                               const std::optional<QString> &value, const QString &fileName);

// The two functions above on a file's bytes held in memory, for tests that go
// through many files (a write to disk waits for the disk): the text a read of `file` returns
// (whole, with no buffer to cut it), and the bytes the write leaves
// (std::nullopt when the write is refused; `file` itself when nothing
// changes).
QString profileStringIn(const QByteArray &file, const QString &section, const std::optional<QString> &key,
                        const QString &defaultValue);
std::optional<QByteArray> profileBytesAfterWrite(const QByteArray &file, const QString &section,
                                                 const std::optional<QString> &key,
                                                 const std::optional<QString> &value);

// A file's bytes in memory with its lines held from write to write, as the
// functions above keep a file they wrote for the reads and writes after it
// (for tests: its reads and the bytes its writes leave are those of the
// functions on bytes above, which parse the file afresh every time).
class HeldProfile {
public:
    explicit HeldProfile(const QByteArray &file);
    ~HeldProfile();
    HeldProfile(HeldProfile &&) noexcept;
    HeldProfile &operator=(HeldProfile &&) noexcept;

    const QByteArray &bytes() const { return bytes_; }
    QString read(const QString &section, const std::optional<QString> &key, const QString &defaultValue) const;
    // False when the write is refused.
    bool write(const QString &section, const std::optional<QString> &key, const std::optional<QString> &value);
    // Whether the last write that changed the file kept its lines (else they
    // were parsed from its bytes again).
    bool keptLines() const { return kept_; }

private:
    struct Lines;
    std::unique_ptr<Lines> lines_;
    QByteArray bytes_;
    bool kept_ = true;
};

// The path that a profile file name stands for (see the rules above); empty
// for the empty name.
QString privateProfilePath(const QString &fileName);

}  // namespace win32
