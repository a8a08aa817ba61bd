#pragma once
// Writes nodes as XML text, without indentation, the way MSXML's xml
// property did: empty elements as "<a/>", attributes in double quotes, and a
// document as its top-level nodes each followed by CR LF, its declaration
// first. Characters that a reader would change (CR, and tab and line feeds
// inside attribute values) are written as character references so a load
// gives the same text back; so is a text of blanks alone, which a reader
// would otherwise drop. The text is UTF-8, as pugixml keeps it.
//
// Written for a file in a narrow encoding (`target`), a character of text or
// of an attribute value that the encoding cannot hold becomes a character
// reference, and a CDATA section holding one is written as escaped text
// instead (a reference means nothing inside CDATA). A name, comment or
// processing instruction holding one cannot be written at all: that raises
// err::Fail and nothing is written.
#include "platform/msxml/Encoding.h"
#include <pugixml.hpp>
#include <string>

namespace msxml::detail {

void serializeNode(std::string &out, const pugi::xml_node &n, Charset target = Charset::Utf8);
void serializeAttribute(std::string &out, const pugi::xml_attribute &a);
std::string serializeDocument(const pugi::xml_node &document, Charset target = Charset::Utf8);

}  // namespace msxml::detail
