#pragma once
// XML names, as the DOM checks them for new elements and attributes and the
// loader for parsed ones (XML 1.0 fifth edition Name productions).
#include <QStringView>

namespace msxml {

// A Name: a start character, then name characters (":" included).
bool isXmlName(QStringView s);
// A name with at most one prefix: a Name, with no ":" at either end and at
// most one ":" ("z:row", "xmlns:z"; not ":a", "a:", "a:b:c").
bool isQualifiedName(QStringView s);
// Single characters, by code point.
bool isNameStartChar(char32_t c);
bool isNameChar(char32_t c);
// A character XML 1.0 allows in a document (tab, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF).
bool isXmlChar(char32_t c);
// The position (in UTF-16 units) of the first character of s that XML 1.0
// cannot hold: a control character other than tab, LF and CR, U+FFFE, U+FFFF,
// or a surrogate without its partner; -1 when every character is allowed.
qsizetype firstNonXmlChar(QStringView s);

}  // namespace msxml
