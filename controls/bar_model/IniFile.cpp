#include "controls/bar_model/IniFile.h"
#include "controls/bar_model/BarLibrary.h"
#include "platform/forms/App.h"
#include "platform/text/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/PrivateProfile.h"

namespace qebBarlib {

namespace {
using automation::Args;

// The library's own address, to find its file.
void libraryAnchor() {}

bool HasExtension(const QString &s)
{
    // Only a three-letter extension counts; a name shorter than four
    // characters has no 4th character from the end and raises 5.
    return vb::Mid(s, vb::Len(s) - 3, 1) == QLatin1String(".");
}

// Our folders end with "/"; a name written with the platform's old
// separator counts as having a folder too.
bool HasPath(const QString &s) { return s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')); }

QString TrimNulls(QString s)
{
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}
}  // namespace

IniFile::IniFile() : fileName_(libraryName() + QStringLiteral(".ini")) {}

QString IniFile::AppDir()
{
    QString dir = forms::App::LibraryPath(reinterpret_cast<const void *>(&libraryAnchor));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString IniFile::libraryName()
{
    // "libqebBarlib.so" is the library qebBarlib.
    QString name = forms::App::LibraryFileName(reinterpret_cast<const void *>(&libraryAnchor));
    const qsizetype so = name.indexOf(QLatin1String(".so"));
    if (so >= 0)
        name.truncate(so);
    if (name.startsWith(QLatin1String("lib")))
        name.remove(0, 3);
    return name.isEmpty() ? QStringLiteral("qebBarlib") : name;
}

const automation::TypeInfo &IniFile::typeInfo() const
{
    static const automation::TypeInfo info = [] {
        automation::TypeInfoBuilder<IniFile> b(QStringLiteral("IniFile"));
        b.property(QStringLiteral("FileName"), kFileName, &IniFile::FileName, &IniFile::setFileName)
            .method(QStringLiteral("ReadData"), kReadData,
                    [](IniFile &f, Args &a) { return f.ReadData(textAt(a, 0), textAt(a, 1), argAt(a, 2)); })
            .method(QStringLiteral("WriteData"), kWriteData, [](IniFile &f, Args &a) {
                return vb::Variant(f.WriteData(textAt(a, 0), textAt(a, 1), argAt(a, 2)));
            });
        return b.build();
    }();
    return info;
}

void IniFile::setFileName(const QString &s)
{
    fileName_ = s;
    if (s.isEmpty()) {
        fileName_ = AppDir() + libraryName() + QStringLiteral(".ini");
        return;
    }
    QString name = s;
    if (!HasExtension(s))
        name = s.endsWith(QLatin1Char('.')) ? s + QStringLiteral("ini") : s + QStringLiteral(".ini");
    if (!HasPath(s))
        name = AppDir() + name;
    fileName_ = name;
}

vb::Variant IniFile::ReadData(const QString &SectionName, const QString &KeyName, const vb::Variant &DefaultValue) const
{
    const QString defaultText = vb::CStr(DefaultValue);
    QString returned;
    // `returned` holds exactly the bytes that the call reports, cut to the buffer.
    win32::GetPrivateProfileString(text::throughGbk(SectionName), text::throughGbk(KeyName),
                                   text::throughGbk(defaultText), returned, kBufferSize, text::throughGbk(fileName_));
    return vb::Variant(TrimNulls(text::throughGbk(returned)));
}

bool IniFile::WriteData(const QString &SectionName, const QString &KeyName, const vb::Variant &KeyValue) const
{
    const QString value = vb::CStr(KeyValue);
    return win32::WritePrivateProfileString(text::throughGbk(SectionName), text::throughGbk(KeyName),
                                            text::throughGbk(value), text::throughGbk(fileName_));
}

}  // namespace qebBarlib
