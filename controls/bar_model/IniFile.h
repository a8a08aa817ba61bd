#pragma once
// The bar library's INI file class: reads and writes values of one INI file
// through the private-profile functions. It completes the file name it is
// given (extension ".ini", the library's folder) and lets every error reach
// the caller; it shows no messages.
#include "platform/automation/Dispatch.h"
#include "platform/vb/Variant.h"
#include <QString>
#include <cstdint>

namespace qebBarlib {

class IniFile : public automation::Dispatchable {
public:
    static constexpr int32_t kFileName = int32_t(0x68030000);
    static constexpr int32_t kReadData = int32_t(0x60030004);
    static constexpr int32_t kWriteData = int32_t(0x60030005);

    // Values longer than this many bytes less one (in the narrow code page)
    // come back cut.
    static constexpr uint32_t kBufferSize = 1024;

    // A new object names the library's own INI file without a folder.
    IniFile();
    const automation::TypeInfo &typeInfo() const override;

    QString FileName() const { return fileName_; }
    // Stores the completed name: "" gives the library's folder and file
    // name; a name whose 4th character from the end is not "." gets ".ini"
    // ("ini" after a trailing "."); a name without a folder gets the
    // library's folder. A name of one to three characters raises 5 and stays
    // stored as given.
    void setFileName(const QString &s);

    // The value of the key, or the default (as text) when the file, section
    // or key is missing. A default that is Null or an object raises the
    // conversion error.
    vb::Variant ReadData(const QString &SectionName, const QString &KeyName, const vb::Variant &DefaultValue) const;
    // Writes the value as text; false when the write failed.
    bool WriteData(const QString &SectionName, const QString &KeyName, const vb::Variant &KeyValue) const;

    // The library's folder, ending in "/", and its name without extension.
    static QString AppDir();
    static QString libraryName();

private:
    QString fileName_;
};

}  // namespace qebBarlib
