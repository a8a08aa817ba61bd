#pragma once
// Texts as a workbook's parts hold them. In a cell's or comment's text the
// format writes "_xHHHH_" for the UTF-16 unit HHHH (hexadecimal), so
// characters XML cannot carry still travel in the file, and "_x005F_" for an
// underscore that starts such a sequence in the text itself. Internal to the
// workbook layer: the writer encodes, the reader decodes, by one rule.
#include <QString>

namespace workbook {

// The text as the file stores it: C0 controls other than tab and line feed,
// the carriage return (an XML reader would turn it into a line feed), U+FFFE,
// U+FFFF and surrogates without their pair as "_xHHHH_" of the unit, and the
// underscore of every escape-shaped sequence as "_x005F_", so the text reads
// back exactly as it was.
QString encodeFileText(const QString &text);

// The text a file stores with its escapes decoded, left to right: an escape
// that follows another is decoded too, what a decoded "_x005F_" is followed
// by is text.
QString decodeFileText(const QString &stored);

// A text for an attribute (a font or sheet name), where the format has no
// escapes: characters XML cannot carry become U+FFFD.
QString attributeText(const QString &text);

}  // namespace workbook
