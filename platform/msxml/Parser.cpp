#include "platform/msxml/Parser.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/msxml/XmlName.h"
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace msxml::detail {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi
    | pugi::parse_comments | pugi::parse_fragment;

struct Fault {
    int32_t code = 0;
    QString reason;
    ptrdiff_t offset = 0;  // bytes into the UTF-8 text
};

QString line(const char *text) { return QString::fromUtf8(text) + QStringLiteral("\r\n"); }

// Characters (code points) in the first `bytes` bytes of UTF-8 text.
qsizetype charsBefore(const std::string &utf8, ptrdiff_t bytes)
{
    bytes = std::clamp<ptrdiff_t>(bytes, 0, ptrdiff_t(utf8.size()));
    qsizetype n = 0;
    for (ptrdiff_t i = 0; i < bytes; ++i)
        if ((uint8_t(utf8[size_t(i)]) & 0xC0) != 0x80) ++n;
    return n;
}

bool validChars(const char *s)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') return false;
        if (p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return false;  // U+FFFE, U+FFFF
    }
    return true;
}

bool validName(const char *s)
{
    bool ascii = true;
    for (const char *p = s; *p; ++p)
        if (uint8_t(*p) >= 0x80) { ascii = false; break; }
    if (!ascii) return isXmlName(QString::fromUtf8(s));
    if (!*s || !isNameStartChar(char32_t(uint8_t(*s)))) return false;
    for (const char *p = s + 1; *p; ++p)
        if (!isNameChar(char32_t(uint8_t(*p)))) return false;
    return true;
}

Fault pugiFault(const pugi::xml_parse_result &r, const pugi::xml_document &partial, const std::string &text)
{
    Fault f;
    f.offset = r.offset;
    switch (r.status) {
    case pugi::status_out_of_memory:
        f.code = parse::OutOfMemory;
        f.reason = line("Not enough storage is available to complete this operation.");
        break;
    case pugi::status_unrecognized_tag:
        f.code = parse::BadName;
        f.reason = line("A name was started with an invalid character.");
        break;
    case pugi::status_bad_pi:
        if (text.compare(size_t(std::max<ptrdiff_t>(0, r.offset - 4)), 5, "<?xml") == 0 || r.offset < 6) {
            f.code = parse::BadDeclaration;
            f.reason = line("Invalid xml declaration.");
        } else {
            f.code = parse::BadProcessingInstruction;
            f.reason = line("Incorrect syntax was used in a processing instruction.");
        }
        break;
    case pugi::status_bad_comment:
        f.code = parse::BadComment;
        f.reason = line("Incorrect syntax was used in a comment.");
        break;
    case pugi::status_bad_cdata:
        f.code = parse::BadCData;
        f.reason = line("A CDATA section was not closed.");
        break;
    case pugi::status_bad_doctype:
        f.code = parse::BadDoctype;
        f.reason = line("Incorrect document type declaration syntax.");
        break;
    case pugi::status_bad_pcdata:
        f.code = parse::InvalidCharacter;
        f.reason = line("An invalid character was found in text content.");
        break;
    case pugi::status_bad_start_element:
        f.code = parse::BadName;
        f.reason = line("A name contained an invalid character.");
        break;
    case pugi::status_bad_attribute:
        f.code = parse::BadAttribute;
        f.reason = line("Incorrect attribute syntax: a name, an equals sign and a quoted value were expected.");
        break;
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch: {
        // At the end of the text the open elements are the chain of last
        // element children.
        QStringList open;
        auto lastElement = [](const pugi::xml_node &p) {
            pugi::xml_node c = p.last_child();
            while (c && c.type() != pugi::node_element) c = c.previous_sibling();
            return c;
        };
        for (pugi::xml_node n = lastElement(partial); n; n = lastElement(n)) open << QString::fromUtf8(n.name());
        if (size_t(r.offset) + 1 >= text.size() && !open.isEmpty()) {
            f.code = parse::UnclosedTags;
            f.reason = QStringLiteral("The following tags were not closed: %1.\r\n").arg(open.join(QStringLiteral(", ")));
        } else {
            f.code = parse::EndTagMismatch;
            f.reason = line("End tag does not match the start tag.");
        }
        break;
    }
    default:
        f.code = parse::InvalidCharacter;
        f.reason = QString::fromUtf8(r.description()) + QStringLiteral("\r\n");
        break;
    }
    return f;
}

// Where a node starts in the text: pugixml reports where its name or value
// starts; the fault is shown at the "<" of a tag and at the first character
// of a text that is not blank.
ptrdiff_t startOf(const pugi::xml_node &n, const std::string &text)
{
    ptrdiff_t at = std::max<ptrdiff_t>(0, n.offset_debug());
    if (n.type() == pugi::node_pcdata) {
        while (size_t(at) < text.size() && std::isspace(static_cast<unsigned char>(text[size_t(at)]))) ++at;
    } else {
        while (at > 0 && text[size_t(at)] != '<') --at;
    }
    return at;
}

// The checks pugixml does not make. Iterative: depth is not bounded.
bool checkTree(const pugi::xml_document &doc, const std::string &text, Fault &f)
{
    auto fault = [&](int32_t code, const char *reason, const pugi::xml_node &at) {
        f.code = code;
        f.reason = line(reason);
        f.offset = startOf(at, text);
        return false;
    };
    int elements = 0;
    int index = 0;
    for (const pugi::xml_node &top : doc.children()) {
        switch (top.type()) {
        case pugi::node_element:
            if (++elements > 1) return fault(parse::MultipleRoots, "Only one top level element is allowed in an XML document.", top);
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata: return fault(parse::InvalidAtTopLevel, "Invalid at the top level of the document.", top);
        case pugi::node_declaration:
            if (index != 0 || text.compare(0, 5, "<?xml") != 0)
                return fault(parse::BadDeclaration, "Invalid xml declaration.", top);
            break;
        default: break;
        }
        ++index;
    }
    if (elements == 0) {
        f.code = parse::MissingRoot;
        f.reason = line("XML document must have a top level element.");
        f.offset = ptrdiff_t(text.size());
        return false;
    }
    std::vector<const char *> names;
    pugi::xml_node n = doc.first_child();
    while (n) {
        switch (n.type()) {
        case pugi::node_element: {
            if (!validName(n.name())) return fault(parse::BadName, "A name contained an invalid character.", n);
            names.clear();
            for (const pugi::xml_attribute &a : n.attributes()) {
                if (!validName(a.name())) return fault(parse::BadName, "A name contained an invalid character.", n);
                if (!validChars(a.value())) return fault(parse::InvalidCharacter, "An invalid character was found in text content.", n);
                names.push_back(a.name());
            }
            if (names.size() > 1) {
                std::sort(names.begin(), names.end(), [](const char *x, const char *y) { return std::strcmp(x, y) < 0; });
                for (size_t i = 1; i < names.size(); ++i)
                    if (std::strcmp(names[i - 1], names[i]) == 0) return fault(parse::DuplicateAttribute, "Duplicate attribute.", n);
            }
            break;
        }
        case pugi::node_declaration:
            if (n.parent() != doc) return fault(parse::BadDeclaration, "Invalid xml declaration.", n);
            break;
        default:
            if (!validChars(n.value())) return fault(parse::InvalidCharacter, "An invalid character was found in text content.", n);
            break;
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    return true;
}

}  // namespace

void locateError(ParseError &error, const QString &text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype lineStart = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    error.filepos = int32_t(position);
    error.line = int32_t(text.left(position).count(u'\n') + 1);
    error.linepos = int32_t(position - lineStart + 1);
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    error.srcText = text.mid(lineStart, std::min<qsizetype>(lineEnd - lineStart, 200));
    if (error.srcText.endsWith(u'\r')) error.srcText.chop(1);
}

bool parseDocument(pugi::xml_document &out, const QString &text, ParseError &error)
{
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) body.remove(0, 1);
    const std::string utf8 = body.toStdString();
    out.reset();
    const pugi::xml_parse_result r = out.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    Fault f;
    bool ok = bool(r);
    if (!ok) f = pugiFault(r, out, utf8);
    else ok = checkTree(out, utf8, f);
    if (ok) {
        error = ParseError();
        return true;
    }
    out.reset();
    error = ParseError();
    error.errorCode = f.code;
    error.reason = f.reason;
    locateError(error, body, charsBefore(utf8, f.offset));
    return false;
}

}  // namespace msxml::detail
