/*
 * Writes text files as code-page lines ended by CR LF through a raw descriptor. The constructor
 * creates or truncates the file, writeLine converts each line into a buffer and writes it out once
 * it reaches 64 KiB, and close writes the rest and closes. Every failure becomes a vb::Error
 * through fileErrorNumber. After a failed write the descriptor is already closed, so later
 * writeLine calls raise 52 and close does nothing.
 */
#include "platform/text/TextFileWriter.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace text {

namespace {

constexpr qsizetype kFlushAt = 64 * 1024;

}  // namespace

int fileErrorNumber(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT: case ENOTDIR: return vb::err::PathNotFound;
    case EACCES: case EPERM: case EROFS: return vb::err::PermissionDenied;
    case EISDIR: return vb::err::PathFileAccess;
    case ENAMETOOLONG: return vb::err::BadFileNameOrNumber;
    case ENOSPC: case EDQUOT: return vb::err::DiskFull;
    default: return vb::err::DeviceIO;
    }
}

TextFileWriter::TextFileWriter(const QString &path) : path_(path)
{
    const QByteArray name = QFile::encodeName(path);
    // fail throws, so an empty path never reaches open.
    if (path.isEmpty()) fail(ENOENT, true);
    do {
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail(errno, true);
}

TextFileWriter::~TextFileWriter()
{
    try {
        close();
    } catch (const vb::Error &) {
        // Destructors stay silent; callers that care call close() themselves.
    }
}

void TextFileWriter::writeLine(const QString &line)
{
    if (fd_ < 0)
        throw vb::Error(vb::err::BadFileNameOrNumber,
                        QStringLiteral("文件 %1 已关闭，不能再写入").arg(path_));
    buffer_ += toGbk(line);
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt) flush();
}

void TextFileWriter::flush()
{
    const char *p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        // A short write is not an error: the loop advances by n and writes the rest.
        ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            // Closing here leaves fd_ at -1, so the destructor does not close it again.
            buffer_.clear();
            ::close(fd_);
            fd_ = -1;
            fail(e, false);
        }
        p += n;
        left -= n;
    }
    buffer_.clear();
}

void TextFileWriter::close()
{
    if (fd_ < 0) return;
    flush();
    int fd = fd_;
    // Clearing fd_ first leaves the writer closed even when close fails and throws.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(errno, false);
}

void raiseFileError(int errnoValue, const QString &what, const QString &path)
{
    const int number = fileErrorNumber(errnoValue);
    throw vb::Error(number, what + QLatin1Char(' ') + path + QStringLiteral("：") + vb::Error::standardDescription(number));
}

void TextFileWriter::fail(int errnoValue, bool opening)
{
    if (opening)
        raiseFileError(errnoValue, QStringLiteral("无法创建文件"), path_);
    // "写入文件 <path> 失败：…": the path stands inside this text.
    const int number = fileErrorNumber(errnoValue);
    throw vb::Error(number, QStringLiteral("写入文件 %1 失败：%2").arg(path_, vb::Error::standardDescription(number)));
}

void writeTextFile(const QString &path, const QStringList &lines)
{
    // If writeLine throws, the destructor closes the file and drops any further error.
    TextFileWriter w(path);
    for (const QString &line : lines) w.writeLine(line);
    w.close();
}

}  // namespace text
