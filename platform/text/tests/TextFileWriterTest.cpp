/*
 * Tests writeTextFile and TextFileWriter: the code page text they produce with CRLF line ends,
 * that they empty an existing file, that lines left in the buffer reach the file when the writer
 * is destroyed, and which vb::Error each failing open or late write raises.
 */
#include "platform/vb/testing/TestSupport.h"
#include "platform/text/TextFileWriter.h"
#include "platform/vb/Error.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace text;

namespace {

QByteArray readAll(const QString &path)
{
    // An unopenable file fails the test without stopping it and yields an empty array.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Each test gets a fresh temporary directory, removed with the fixture.
class TextFileWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
};

TEST_F(TextFileWriterTest, WritesCodePageLinesEndedByCrLf)
{
    // A non-ASCII file name checks that the path itself reaches the file system intact.
    const QString path = file(QStringLiteral("报表.txt"));
    // An empty QString still produces a line: just its CRLF.
    writeTextFile(path, {QStringLiteral("中文"), QString(), QStringLiteral("a😀")});
    // The emoji has no code page form and must come out as a single '?' after the 'a'.
    EXPECT_EQ(readAll(path), QByteArray("\xD6\xD0\xCE\xC4\r\n\r\na?\r\n"));
}

TEST_F(TextFileWriterTest, EmptiesAnExistingFile)
{
    const QString path = file(QStringLiteral("x.txt"));
    writeTextFile(path, {QStringLiteral("a much longer first content")});
    // The second, shorter write must leave none of the first content behind.
    writeTextFile(path, {QStringLiteral("b")});
    EXPECT_EQ(readAll(path), QByteArray("b\r\n"));
    // An empty list of lines still creates the file and leaves it empty.
    writeTextFile(path, {});
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST_F(TextFileWriterTest, ManyLinesGoThroughTheBuffer)
{
    const QString path = file(QStringLiteral("big.txt"));
    {
        TextFileWriter w(path);
        // Twenty thousand lines are more than one buffer's worth, so some are written before the
        // destructor runs.
        for (int i = 0; i < 20000; ++i) w.writeLine(QStringLiteral("第%1行").arg(i));
    }  // the destructor writes the rest
    const QByteArray bytes = readAll(path);
    EXPECT_EQ(bytes.count("\r\n"), 20000);
    // The last line must be the one for 19999, with the surrounding text in its code page bytes.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\xB5\xDA") + "19999" + QByteArray("\xD0\xD0") + "\r\n"));
}

TEST_F(TextFileWriterTest, FailuresNameTheFile)
{
    const QString missing = file(QStringLiteral("no-such-folder/out.txt"));
    // The writer is built inside the lambda so that what its constructor raises is what gets
    // checked.
    vb::Error e = raisedError([&] { TextFileWriter w(missing); });
    EXPECT_EQ(e.number(), vb::err::PathNotFound);
    EXPECT_TRUE(e.description().contains(missing)) << e.description().toStdString();
    EXPECT_TRUE(e.description().startsWith(QStringLiteral("无法创建文件"))) << e.description().toStdString();

    // A directory opened as a file is an access error, not a missing path.
    EXPECT_EQ(raisedError([&] { TextFileWriter w(dir.path()); }).number(), vb::err::PathFileAccess);
    EXPECT_EQ(raisedError([&] { TextFileWriter w{QString()}; }).number(), vb::err::PathNotFound);
    // A name longer than the file system takes (256 bytes) is a bad name.
    EXPECT_EQ(raisedError([&] { TextFileWriter w(file(QString(256, QLatin1Char('a')))); }).number(),
              vb::err::BadFileNameOrNumber);

    TextFileWriter w(file(QStringLiteral("closed.txt")));
    // A second close raises nothing; only writing after close does.
    w.close();
    w.close();
    EXPECT_EQ(raisedError([&] { w.writeLine(QStringLiteral("late")); }).number(), vb::err::BadFileNameOrNumber);
}

TEST_F(TextFileWriterTest, ReadOnlyFolderRaisesPermissionDenied)
{
    // The superuser ignores folder permissions, so the expected error could never arise.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
    const QString folder = file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(raisedError([&] { TextFileWriter w(folder + QStringLiteral("/a.txt")); }).number(), vb::err::PermissionDenied);
    // Gives back the owner's write permission so the temporary directory can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
