/*
 * Checks characters and names against the XML 1.0 productions, working on Qt's UTF-16 strings. The
 * code-point predicates do the range tests, and the two string walkers join surrogate pairs before
 * testing. isQualifiedName takes a valid Name from isXmlName and then adds its colon rules on top.
 */
#include "platform/msxml/XmlName.h"
#include <QChar>

namespace msxml {

bool isNameStartChar(char32_t c)
{
    // ASCII allows only letters, '_' and ':' here; digits, '-' and '.' may follow but not start,
    // so isNameChar adds them.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    if (isNameStartChar(c)) return true;
    return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
        || (c >= 0x203F && c <= 0x2040);
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

qsizetype firstNonXmlChar(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Everything from U+0020 below the surrogate block is allowed, so only control characters,
        // surrogates and U+E000 upward reach the checks below.
        if (c >= 0x20 && c < 0xD800)
            continue;
        // A whole pair is a code point from U+10000 to U+10FFFF, which XML allows, so both units
        // are skipped together.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!isXmlChar(c) || QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

bool isXmlName(QStringView s)
{
    if (s.isEmpty()) return false;
    bool first = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // A lone surrogate is tested as its own unit and fails both predicates, since U+D800 to
        // U+DFFF lie in none of their ranges.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        if (first ? !isNameStartChar(c) : !isNameChar(c)) return false;
        first = false;
    }
    return true;
}

bool isQualifiedName(QStringView s)
{
    if (!isXmlName(s)) return false;
    const qsizetype colon = s.indexOf(u':');
    if (colon < 0) return true;
    // For "a:b:c" the first colon is at 1 and a second is found, so false; ":a" has its colon at 0
    // and "a:" at the last position, so both are false.
    return colon > 0 && colon < s.size() - 1 && s.indexOf(u':', colon + 1) < 0;
}

}  // namespace msxml
