#include "xml_model/ini_file/IniFile.h"
#include "platform/automation/Coerce.h"
#include "platform/forms/MessageService.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/win32/PrivateProfile.h"
#include <QFile>

namespace lxdom {

namespace {
using automation::Args;

// A text argument of a late-bound call; an omitted one is the empty text.
QString textArg(const Args &a, size_t i)
{
    if (i >= a.size() || a[i].isMissing())
        return QString();
    return automation::coerce::toString(a[i]);
}
vb::Variant valueArg(const Args &a, size_t i) { return i < a.size() ? a[i] : vb::Variant::missing(); }

// Names and values reach the profile functions and the file system in the
// narrow code page, as the platform's narrow-character functions took them.
QString narrow(const QString &s) { return text::throughGbk(s); }
}  // namespace

IniFile::IniFile(QString messageTitle, uint32_t bufferSize)
    : messageTitle_(std::move(messageTitle)), bufferSize_(bufferSize)
{
}

const automation::TypeInfo &IniFile::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<IniFile> b(QStringLiteral("IniFile"));
        b.property(QStringLiteral("FileName"), kFileName, &IniFile::FileName, &IniFile::setFileName)
            .method(QStringLiteral("ReadData"), kReadData,
                    [](IniFile &f, Args &a) { return f.ReadData(textArg(a, 0), textArg(a, 1), valueArg(a, 2)); })
            .method(QStringLiteral("WriteData"), kWriteData,
                    [](IniFile &f, Args &a) {
                        return vb::Variant(f.WriteData(textArg(a, 0), textArg(a, 1), valueArg(a, 2)));
                    })
            .method(QStringLiteral("CreatFile"), kCreatFile, [](IniFile &f, Args &a) { return f.CreatFile(textArg(a, 0)); });
        return b.build();
    }();
    return info;
}

vb::Variant IniFile::ReadData(const QString &SectionName, const QString &KeyName, const vb::Variant &DefaultValue)
{
    // Each step reports its own mark, so a message tells where reading failed.
    const char *mark = "1,2,3";
    try {
        if (bufferSize_ == kWholeValues) {
            mark = "4";
            QString returned;
            win32::GetPrivateProfileString(narrow(SectionName), narrow(KeyName), narrow(vb::CStr(DefaultValue)),
                                           returned, UINT32_MAX, narrow(mFileName));
            mark = "6";
            return vb::Variant(MyTrim(returned));
        }
        const uint32_t kBufferSize = bufferSize_;
        QByteArray buffer(int(kBufferSize), '\0');

        mark = "4";
        QString returned;
        const uint32_t n = win32::GetPrivateProfileString(narrow(SectionName), narrow(KeyName),
                                                          narrow(vb::CStr(DefaultValue)), returned, kBufferSize,
                                                          narrow(mFileName));
        const QByteArray bytes = text::toGbk(returned);
        buffer.replace(0, std::min<qsizetype>(bytes.size(), kBufferSize - 1), bytes);

        // The count is in bytes, so for double-byte text the first n
        // characters reach into the zeros after the value; MyTrim drops them.
        mark = "5";
        const QString kept = text::fromGbk(buffer).left(qsizetype(n));

        mark = "6";
        return vb::Variant(MyTrim(kept));
    } catch (const vb::Error &e) {
        showError(e.description() + QStringLiteral("-错误行: ") + QString::fromLatin1(mark));
        return vb::Variant();
    }
}

QString IniFile::MyTrim(const QString &s) const
{
    // Only code-0 characters go; blanks stay. (Nothing here can raise, so the
    // "-MyTrim" message has no path left to it.)
    QString t = s;
    while (t.endsWith(QChar(0)))
        t.chop(1);
    return t;
}

bool IniFile::WriteData(const QString &SectionName, const QString &KeyName, const vb::Variant &KeyValue)
{
    const QString value = vb::CStr(KeyValue);
    return win32::WritePrivateProfileString(narrow(SectionName), narrow(KeyName), narrow(value), narrow(mFileName));
}

vb::Variant IniFile::CreatFile(const QString &vFileName)
{
    const QString name = vFileName.isEmpty() ? mFileName : vFileName;
    // Opening for appending creates a missing file and leaves an existing
    // one as it is; a name that cannot be opened is simply not created.
    if (!name.isEmpty()) {
        QFile f(narrow(name));
        if (f.open(QIODevice::Append))
            f.close();
    }
    return vb::Variant();
}

void IniFile::showError(const QString &text) const { forms::MsgBox(text, forms::vbOKOnly, messageTitle_); }

}  // namespace lxdom
