/*
 * Writes pugixml nodes back as XML text for a target charset. serializeNode walks a subtree
 * without recursion: it writes an opening tag for each element with children, calls leaf for every
 * other node, and writes closing tags on the way back up. serializeDocument places the declaration
 * first. For a narrow charset, characters it cannot hold become numeric references in text and
 * attribute values, and CDATA falls back to escaped text; names, comments and
 * processing-instruction text that cannot be held throw a vb::Error instead.
 */
#include "platform/msxml/Serializer.h"
#include "platform/msxml/Dom.h"
#include "platform/vb/Error.h"
#include <cstdio>
#include <cstring>

namespace msxml::detail {

namespace {

// The code point at s (UTF-8, as pugixml keeps text) and its length in bytes.
char32_t codePoint(const char *s, int *length)
{
    // Reading bytes unsigned keeps values of 0x80 and above from turning negative in the
    // comparisons.
    const auto b = [&](int i) { return char32_t(uint8_t(s[i])); };
    if (b(0) < 0x80) { *length = 1; return b(0); }
    // Each s[i] test stops at the terminating NUL, so a cut-off sequence falls through to a
    // one-byte result. Example: bytes C3 A9 give (0x03<<6)|0x29 = 0xE9.
    if (b(0) < 0xE0 && s[1]) { *length = 2; return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F); }
    if (b(0) < 0xF0 && s[1] && s[2]) { *length = 3; return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F); }
    if (s[1] && s[2] && s[3]) {
        *length = 4;
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
    *length = 1;
    return b(0);
}

void reference(std::string &out, char32_t c)
{
    char buf[16];
    // Example: U+4E2D becomes "&#x4E2D;"; 16 bytes hold even eight hex digits.
    std::snprintf(buf, sizeof buf, "&#x%X;", unsigned(c));
    out += buf;
}

bool blankOnly(const char *s)
{
    // Empty text does not count as blank, so it goes to escaped and writes nothing.
    if (!*s) return false;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    return true;
}

// Whether every character of s is one the target can hold as itself.
bool heldWhole(const char *s, Charset target)
{
    // Unicode targets hold every code point, so no scan is needed.
    if (target == Charset::Utf8 || target == Charset::Utf16) return true;
    while (*s) {
        int len = 1;
        // ASCII bytes are taken as held; only multibyte sequences are checked.
        if (uint8_t(*s) >= 0x80 && !charsetHolds(target, codePoint(s, &len))) return false;
        s += len;
    }
    return true;
}

[[noreturn]] void cannotWrite(const char *what, const char *s)
{
    // Only the first 60 characters of the offending text go into the message.
    throw vb::Error(err::Fail, QStringLiteral("%1\u201c%2\u201d含有文件声明的编码不能写出的字符，无法保存。")
                                   .arg(QString::fromUtf8(what), QString::fromUtf8(s).left(60)));
}

void checkedName(std::string &out, const char *name, Charset target)
{
    if (!heldWhole(name, target)) cannotWrite("名称", name);
    out += name;
}

void escaped(std::string &out, const char *s, bool attribute, Charset target)
{
    const bool narrow = target != Charset::Utf8 && target != Charset::Utf16;
    for (; *s; ++s) {
        switch (*s) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A carriage return is always written as a reference, because a reader normalizes line
        // ends.
        case '\r': out += "&#13;"; break;
        case '"':
            if (attribute) out += "&quot;"; else out += '"';
            break;
        case '\n':
            // In attributes, a newline or tab is written as a reference, because attribute-value
            // normalization would turn it into a space.
            if (attribute) out += "&#10;"; else out += '\n';
            break;
        case '\t':
            if (attribute) out += "&#9;"; else out += '\t';
            break;
        default:
            if (narrow && uint8_t(*s) >= 0x80) {
                int len = 1;
                const char32_t c = codePoint(s, &len);
                if (charsetHolds(target, c)) out.append(s, size_t(len));
                else reference(out, c);
                // The loop's ++s supplies the last byte of the sequence.
                s += len - 1;
            } else {
                out += *s;
            }
        }
    }
}

void attributeText(std::string &out, const pugi::xml_attribute &a, Charset target)
{
    checkedName(out, a.name(), target);
    out += "=\"";
    escaped(out, a.value(), true, target);
    out += '"';
}

void cdata(std::string &out, const char *s, Charset target)
{
    // A reference inside CDATA would be read as the characters "&#x...;":
    // text the encoding cannot hold is written as escaped text instead.
    if (!heldWhole(s, target)) {
        escaped(out, s, false, target);
        return;
    }
    // "]]>" cannot stand inside one section: split it over two.
    out += "<![CDATA[";
    // Example: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", since s resumes at end + 2.
    for (const char *end; (end = std::strstr(s, "]]>")); s = end + 2) {
        out.append(s, size_t(end - s) + 2);
        out += "]]><![CDATA[";
    }
    out += s;
    out += "]]>";
}

// "<name" and the attributes.
void openTag(std::string &out, const pugi::xml_node &n, Charset target)
{
    out += '<';
    checkedName(out, n.name(), target);
    for (const pugi::xml_attribute &a : n.attributes()) {
        out += ' ';
        attributeText(out, a, target);
    }
}

// Everything but an element with children.
void leaf(std::string &out, const pugi::xml_node &n, Charset target)
{
    switch (n.type()) {
    case pugi::node_element:
        openTag(out, n, target);
        out += "/>";
        break;
    case pugi::node_pcdata:
        if (blankOnly(n.value())) {
            // A reader drops text of blanks alone between tags: written as
            // references, a value such as one tab loads again.
            for (const char *c = n.value(); *c; ++c) out += *c == ' ' ? "&#32;" : *c == '\t' ? "&#9;" : *c == '\n' ? "&#10;" : "&#13;";
        } else {
            escaped(out, n.value(), false, target);
        }
        break;
    case pugi::node_cdata: cdata(out, n.value(), target); break;
    case pugi::node_comment:
        // References are not read inside comments, so unheld text throws instead.
        if (!heldWhole(n.value(), target)) cannotWrite("注释", n.value());
        out += "<!--";
        out += n.value();
        out += "-->";
        break;
    case pugi::node_pi:
        out += "<?";
        checkedName(out, n.name(), target);
        if (*n.value()) {
            if (!heldWhole(n.value(), target)) cannotWrite("处理指令", n.value());
            out += ' ';
            out += n.value();
        }
        out += "?>";
        break;
    case pugi::node_declaration:
        out += "<?xml";
        for (const pugi::xml_attribute &a : n.attributes()) {
            out += ' ';
            attributeText(out, a, target);
        }
        out += "?>";
        break;
    // Any other node type writes nothing.
    default: break;
    }
}

}  // namespace

// With UTF-8, no character becomes a reference and no name throws.
void serializeAttribute(std::string &out, const pugi::xml_attribute &a) { attributeText(out, a, Charset::Utf8); }

void serializeNode(std::string &out, const pugi::xml_node &root, Charset target)
{
    // A document node is delegated so that its declaration comes first.
    if (root.type() == pugi::node_document) {
        out += serializeDocument(root, target);
        return;
    }
    // Iterative, so a deeply nested document cannot exhaust the stack.
    pugi::xml_node n = root;
    while (true) {
        if (n.type() == pugi::node_element && n.first_child()) {
            openTag(out, n, target);
            out += '>';
            n = n.first_child();
            continue;
        }
        leaf(out, n, target);
        // The climb stops at root, so the root's own siblings are never written; a root without
        // children ends after its single leaf.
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

std::string serializeDocument(const pugi::xml_node &document, Charset target)
{
    // The declaration is written first wherever it stands: a reader accepts
    // it nowhere else.
    std::string out;
    // Only the first declaration is written here, and the second loop skips every declaration, so
    // any later one is dropped.
    for (const pugi::xml_node &c : document.children())
        if (c.type() == pugi::node_declaration) {
            serializeNode(out, c, target);
            // CRLF follows each top-level node.
            out += "\r\n";
            break;
        }
    for (const pugi::xml_node &c : document.children()) {
        if (c.type() == pugi::node_declaration) continue;
        serializeNode(out, c, target);
        out += "\r\n";
    }
    return out;
}

}  // namespace msxml::detail
