#pragma once
// What the XML classes of the library share: the opening text each builds
// its document from, the error text kept in ErrValue, and the error codes.
#include <QString>
#include <cstdint>

namespace lxdom {

// Pieces of the opening text. Every class but TFilters writes the encoding
// without a blank; TFilters has always written one after the equals sign,
// and documents saved by it keep that form.
inline constexpr const char16_t *kEncodingPiece = u" encoding=\"GB2312\"";
inline constexpr const char16_t *kFiltersEncodingPiece = u" encoding= \"GB2312\"";
// The opening tag of the record-set document, with its rowset prefixes.
inline constexpr const char16_t *kRecordsRootTag =
    u"Databody xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\"";

// "<?xml version="1.0"" + encodingPiece + " ?> <" + rootTag + "> </" +
// rootName + ">": a document with an empty root (the blanks between the tags
// are not kept on load). rootTag is the root name unless the root carries
// attributes.
QString XmlPrologue(const QString &rootName, const QString &encodingPiece = QString::fromUtf16(kEncodingPiece),
                    const QString &rootTag = QString());

// Codes and texts that the classes record themselves; every other entry
// carries the run-time error's own number and description.
namespace XmlErrorCode {
inline constexpr int32_t NotInitialized = 900001;  // Creat before the class has a document
inline constexpr int32_t NoSaveFileName = 900009;  // Save2File without SaveFileName
inline constexpr int32_t NoReadFileName = 900010;  // ReadFromFile without SaveFileName
}  // namespace XmlErrorCode
inline constexpr const char16_t *kNotInitializedText = u"没有初始化!请先调用[Initlaize]方法进行初始化";
inline constexpr const char16_t *kNoSaveFileNameText = u"没有指定保存文件名称!";
inline constexpr const char16_t *kNoReadFileNameText = u"没有指定读入文件名称!";

// "错误过程:" name CR "错误号:" number CR "错误提示:" text CR, where CR is
// character 13 alone: hosts split the text at it.
QString ErrorDetailText(const QString &procName, int32_t number, const QString &text);

// Records an error in `errValue`: the code when it is not 0, else the number
// of the run-time error being handled; the text when it is not empty, else
// that error's description. The error being handled is the vb::Error of the
// enclosing catch block, else the last one an ignored step swallowed (none:
// number 0, empty description); the swallowed error is cleared afterwards.
void SetErrValue(QString &errValue, const QString &procName, int32_t code, const QString &text);

}  // namespace lxdom
