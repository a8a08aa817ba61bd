#pragma once
// Parses a document's text into a pugixml tree with the checks MSXML made
// and pugixml leaves out (one document element, nothing but markup beside it,
// the declaration first, unique attribute names, valid names and
// characters). Whitespace-only text is dropped; comments and processing
// instructions are kept. Never throws for bad input.
#include "platform/msxml/Dom.h"
#include <pugixml.hpp>

namespace msxml::detail {

// On success fills out and returns true; else leaves out empty and fills
// error (all but its url).
bool parseDocument(pugi::xml_document &out, const QString &text, ParseError &error);

// Fills error's line, linepos, filepos and srcText for a fault at the given
// character position of text.
void locateError(ParseError &error, QStringView text, qsizetype position);

}  // namespace msxml::detail
