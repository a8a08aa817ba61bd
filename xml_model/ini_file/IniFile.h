#pragma once
// The INI file class of the XML data model library: reads and writes keys of
// one INI file through the private-profile functions, with no cache of its
// own. The file name is used exactly as the host sets it.
//
// These two files stand on their own (they use the platform layers only), so
// that the report library can build the same class from the same source as a
// private class; each library passes the title of its own message boxes.
#include "platform/automation/Dispatch.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>

namespace lxdom {

class IniFile : public automation::Dispatchable {
public:
    static constexpr int32_t kFileName = int32_t(0x68030000);
    static constexpr int32_t kReadData = int32_t(0x60030001);
    static constexpr int32_t kWriteData = int32_t(0x60030002);
    static constexpr int32_t kCreatFile = int32_t(0x60030003);

    // The buffer of ReadData, in characters of code 0; the profile function
    // fills at most this many bytes less one of the narrow code page.
    static constexpr uint32_t kBufferSize = 1024;
    // A buffer size that reads every value whole (the report library's
    // settings hold column lists far longer than the buffer above).
    static constexpr uint32_t kWholeValues = 0;

    // `messageTitle`: the title of this library's message boxes;
    // `bufferSize`: the ReadData buffer, or kWholeValues.
    explicit IniFile(QString messageTitle = QStringLiteral("QEBLXDom"), uint32_t bufferSize = kBufferSize);
    const automation::TypeInfo &typeInfo() const override;

    QString FileName() const { return mFileName; }
    void setFileName(const QString &value) { mFileName = value; }

    // The value of the key as text (the default as text when the file,
    // section or key is missing). A failing step shows the error with its
    // step mark ("-错误行: 4") and gives Empty.
    vb::Variant ReadData(const QString &SectionName, const QString &KeyName, const vb::Variant &DefaultValue);
    // Writes the value as text; True when the profile function wrote it. A
    // value that has no text (Null) raises the conversion error.
    bool WriteData(const QString &SectionName, const QString &KeyName, const vb::Variant &KeyValue);
    // Makes sure the file (`vFileName`, or FileName when it is empty) exists,
    // leaving an existing one untouched. Never fails; the result is Empty.
    vb::Variant CreatFile(const QString &vFileName = QString());

private:
    QString MyTrim(const QString &s) const;
    void showError(const QString &text) const;

    QString mFileName;
    QString messageTitle_;
    uint32_t bufferSize_;
};

}  // namespace lxdom
