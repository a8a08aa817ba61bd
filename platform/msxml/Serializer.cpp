#include "platform/msxml/Serializer.h"
#include <cstring>

namespace msxml::detail {

namespace {

void escaped(std::string &out, const char *s, bool attribute)
{
    for (; *s; ++s) {
        switch (*s) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"':
            if (attribute) out += "&quot;"; else out += '"';
            break;
        case '\n':
            if (attribute) out += "&#10;"; else out += '\n';
            break;
        case '\t':
            if (attribute) out += "&#9;"; else out += '\t';
            break;
        default: out += *s;
        }
    }
}

void attributeText(std::string &out, const pugi::xml_attribute &a)
{
    out += a.name();
    out += "=\"";
    escaped(out, a.value(), true);
    out += '"';
}

void cdata(std::string &out, const char *s)
{
    // "]]>" cannot stand inside one section: split it over two.
    out += "<![CDATA[";
    for (const char *end; (end = std::strstr(s, "]]>")); s = end + 2) {
        out.append(s, size_t(end - s) + 2);
        out += "]]><![CDATA[";
    }
    out += s;
    out += "]]>";
}

// "<name" and the attributes.
void openTag(std::string &out, const pugi::xml_node &n)
{
    out += '<';
    out += n.name();
    for (const pugi::xml_attribute &a : n.attributes()) {
        out += ' ';
        attributeText(out, a);
    }
}

// Everything but an element with children.
void leaf(std::string &out, const pugi::xml_node &n)
{
    switch (n.type()) {
    case pugi::node_element:
        openTag(out, n);
        out += "/>";
        break;
    case pugi::node_pcdata: escaped(out, n.value(), false); break;
    case pugi::node_cdata: cdata(out, n.value()); break;
    case pugi::node_comment:
        out += "<!--";
        out += n.value();
        out += "-->";
        break;
    case pugi::node_pi:
        out += "<?";
        out += n.name();
        if (*n.value()) {
            out += ' ';
            out += n.value();
        }
        out += "?>";
        break;
    case pugi::node_declaration:
        out += "<?xml";
        for (const pugi::xml_attribute &a : n.attributes()) {
            out += ' ';
            attributeText(out, a);
        }
        out += "?>";
        break;
    default: break;
    }
}

}  // namespace

void serializeAttribute(std::string &out, const pugi::xml_attribute &a) { attributeText(out, a); }

void serializeNode(std::string &out, const pugi::xml_node &root)
{
    if (root.type() == pugi::node_document) {
        out += serializeDocument(root);
        return;
    }
    // Iterative, so a deeply nested document cannot exhaust the stack.
    pugi::xml_node n = root;
    while (true) {
        if (n.type() == pugi::node_element && n.first_child()) {
            openTag(out, n);
            out += '>';
            n = n.first_child();
            continue;
        }
        leaf(out, n);
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            out += "</";
            out += n.name();
            out += '>';
        }
        if (n == root) break;
        n = n.next_sibling();
    }
}

std::string serializeDocument(const pugi::xml_node &document)
{
    std::string out;
    for (const pugi::xml_node &c : document.children()) {
        serializeNode(out, c);
        out += "\r\n";
    }
    return out;
}

}  // namespace msxml::detail
