#pragma once
// Writes a text file line by line in the narrow code page, each line ended by
// CR LF, as the product's text files were written. Opening creates the file or
// empties an existing one. Failures raise vb::Error with a description that
// names the file: 76 (folder missing), 70 (no permission), 75 (not a file),
// 61 (disk full), 52 (a name too long; writing after close), 57 (other
// input/output errors).
#include <QString>
#include <QStringList>

namespace text {

class TextFileWriter {
public:
    explicit TextFileWriter(const QString &path);
    ~TextFileWriter();  // closes; an error at that point is dropped, call close() to see it
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    void writeLine(const QString &line);
    // Writes what is buffered and closes the file. Safe to call twice.
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const QString &path() const { return path_; }

private:
    void flush();
    [[noreturn]] void fail(int errnoValue, bool opening);

    QString path_;
    int fd_ = -1;
    QByteArray buffer_;
};

// The run-time error number for a failed file operation's errno, by the rule
// above (76, 70, 75, 61, 52, 57), for other layers that write files.
int fileErrorNumber(int errnoValue);

// Raises that error for `path`: "<what> <path>：<the number's standard
// description>", e.g. "无法写入文件 /a/b.pdf：磁盘已满".
[[noreturn]] void raiseFileError(int errnoValue, const QString &what, const QString &path);

// Creates (or empties) the file and writes the lines, each ended by CR LF.
void writeTextFile(const QString &path, const QStringList &lines);

}  // namespace text
