#pragma once
// Writes nodes as XML text, without indentation, the way MSXML's xml
// property did: empty elements as "<a/>", attributes in double quotes, and a
// document as its top-level nodes each followed by CR LF. Characters that a
// reader would change (CR, and tab and line feeds inside attribute values)
// are written as character references so a load gives the same text back.
// The text is UTF-8, as pugixml keeps it.
#include <pugixml.hpp>
#include <string>

namespace msxml::detail {

void serializeNode(std::string &out, const pugi::xml_node &n);
void serializeAttribute(std::string &out, const pugi::xml_attribute &a);
std::string serializeDocument(const pugi::xml_node &document);

}  // namespace msxml::detail
