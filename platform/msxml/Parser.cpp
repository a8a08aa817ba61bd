#include "platform/msxml/Parser.h"
#include "platform/msxml/ParseErrors.h"
#include "platform/msxml/XmlName.h"
#include <cstdint>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace msxml::detail {

namespace {

// References are not expanded by pugixml (it would keep "&foo;" and write a
// NUL for "&#0;" without a word): the checks below expand them and refuse
// what XML does not allow.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_declaration
    | pugi::parse_pi | pugi::parse_comments | pugi::parse_fragment;

// A reason longer than this is cut: a list of unclosed tags can be as long
// as the document.
constexpr qsizetype kMaxReason = 240;

struct Fault {
    int32_t code = 0;
    QString reason;
    ptrdiff_t offset = 0;  // bytes into the UTF-8 text
};

QString line(const char *text) { return QString::fromUtf8(text) + QStringLiteral("\r\n"); }

// "<?xml" followed by a blank starts the declaration; "<?xml-stylesheet" and
// the like are processing instructions.
bool declarationAt(std::string_view text, size_t at)
{
    return at + 5 < text.size() && text.compare(at, 5, "<?xml") == 0
        && std::isspace(static_cast<unsigned char>(text[at + 5]));
}

// Expands the references of text or of an attribute value into out. A
// reference to an entity XML does not predefine, to a character XML does not
// allow (U+0000, a surrogate, past U+10FFFF), or a bare "&" fails; *bad is
// then the byte offset of its "&" in s, and *badChar tells whether it names a
// character XML does not allow (else an undefined entity or a bare "&").
bool expandReferences(const char *s, std::string &out, ptrdiff_t *bad, bool *badChar)
{
    static const struct {
        const char *name;
        char c;
    } predefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    out.clear();
    for (const char *p = s; *p;) {
        if (*p != '&') {
            out += *p++;
            continue;
        }
        *bad = p - s;
        *badChar = false;
        const char *semi = std::strchr(p, ';');
        if (!semi || semi - p > 40) return false;
        const std::string name(p + 1, size_t(semi - p - 1));
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            if (digits.size() > 8) {
                *badChar = true;
                return false;
            }
            uint32_t code = 0;
            for (char d : digits) {
                const int v = hex ? (std::isxdigit(uint8_t(d)) ? (std::isdigit(uint8_t(d)) ? d - '0' : (std::tolower(d) - 'a' + 10)) : -1)
                                  : (std::isdigit(uint8_t(d)) ? d - '0' : -1);
                if (v < 0) return false;
                code = code * (hex ? 16 : 10) + uint32_t(v);
            }
            if (!isXmlChar(code)) {
                *badChar = true;
                return false;
            }
            char buf[5] = {};
            if (code < 0x80) { buf[0] = char(code); }
            else if (code < 0x800) { buf[0] = char(0xC0 | (code >> 6)); buf[1] = char(0x80 | (code & 0x3F)); }
            else if (code < 0x10000) { buf[0] = char(0xE0 | (code >> 12)); buf[1] = char(0x80 | ((code >> 6) & 0x3F)); buf[2] = char(0x80 | (code & 0x3F)); }
            else { buf[0] = char(0xF0 | (code >> 18)); buf[1] = char(0x80 | ((code >> 12) & 0x3F)); buf[2] = char(0x80 | ((code >> 6) & 0x3F)); buf[3] = char(0x80 | (code & 0x3F)); }
            out += buf;
        } else {
            bool known = false;
            for (const auto &e : predefined)
                if (name == e.name) {
                    out += e.c;
                    known = true;
                }
            if (!known) return false;
        }
        p = semi + 1;
    }
    return true;
}

// Characters (code points) in the first `bytes` bytes of UTF-8 text.
qsizetype charsBefore(std::string_view utf8, ptrdiff_t bytes)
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

// The bytes appendUtf8 writes for in.
size_t utf8Size(QStringView in)
{
    size_t n = 0;
    const char16_t *p = in.utf16();
    const char16_t *const end = p + in.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            n += 1;
        } else if (u < 0x800) {
            n += 2;
        } else if (u < 0xD800 || u > 0xDFFF) {
            n += 3;
        } else if (u < 0xDC00 && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            ++p;
            n += 4;
        } else {
            n += 1;
        }
    }
    return n;
}

// Writes in as UTF-8 at out (utf8Size(in) bytes) and returns the end; a
// lone surrogate becomes "?", as QString::toUtf8 has it.
char *appendUtf8(char *out, QStringView in)
{
    const char16_t *p = in.utf16();
    const char16_t *const end = p + in.size();
    while (p != end) {
        const char32_t u = *p++;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (*p++ - 0xDC00);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// The document's text as UTF-8, made only when a fault is to be placed in
// it: the parse works in a buffer that it changes as it goes.
class SourceText {
public:
    explicit SourceText(QStringView body) : body_(body) {}
    std::string_view view() const
    {
        if (!made_) {
            utf8_ = body_.toUtf8();
            made_ = true;
        }
        return {utf8_.constData(), size_t(utf8_.size())};
    }

private:
    QStringView body_;
    mutable QByteArray utf8_;
    mutable bool made_ = false;
};

Fault pugiFault(const pugi::xml_parse_result &r, const pugi::xml_document &partial, const SourceText &source)
{
    const std::string_view text = source.view();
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
        if (declarationAt(text, size_t(std::max<ptrdiff_t>(0, r.offset - 4))) || r.offset < 6) {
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
            QString list = open.mid(0, 8).join(QStringLiteral(", "));
            if (open.size() > 8) list += QStringLiteral(", ... (%1 in all)").arg(open.size());
            f.reason = QStringLiteral("The following tags were not closed: %1.\r\n").arg(list);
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
ptrdiff_t startOf(const pugi::xml_node &n, std::string_view text)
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
// declaredFirst: the text starts with the declaration.
bool checkTree(const pugi::xml_document &doc, bool declaredFirst, const SourceText &text, Fault &f)
{
    auto fault = [&](int32_t code, const char *reason, const pugi::xml_node &at) {
        f.code = code;
        f.reason = line(reason);
        f.offset = startOf(at, text.view());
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
            if (index != 0 || !declaredFirst)
                return fault(parse::BadDeclaration, "Invalid xml declaration.", top);
            break;
        default: break;
        }
        ++index;
    }
    if (elements == 0) {
        f.code = parse::MissingRoot;
        f.reason = line("XML document must have a top level element.");
        f.offset = ptrdiff_t(text.view().size());
        return false;
    }
    std::vector<const char *> names;
    std::string expanded;
    auto badReference = [&](const pugi::xml_node &at, const char *value, ptrdiff_t in, bool badChar) {
        f.code = badChar ? parse::InvalidCharacter : parse::BadReference;
        f.reason = badChar ? line("A character reference names a character XML does not allow.")
                           : line("A reference names an entity that is not defined, or '&' stands alone.");
        // Where the value lies in the text, when pugixml's buffer tells.
        const ptrdiff_t base = at.offset_debug();
        const char *anchor = at.type() == pugi::node_element ? at.name() : at.value();
        f.offset = base >= 0 && value >= anchor ? base + (value - anchor) + in : startOf(at, text.view());
        return false;
    };
    pugi::xml_node n = doc.first_child();
    while (n) {
        switch (n.type()) {
        case pugi::node_element: {
            if (!validName(n.name())) return fault(parse::BadName, "A name contained an invalid character.", n);
            names.clear();
            for (const pugi::xml_attribute &a : n.attributes()) {
                if (!validName(a.name())) return fault(parse::BadName, "A name contained an invalid character.", n);
                if (!validChars(a.value())) return fault(parse::InvalidCharacter, "An invalid character was found in text content.", n);
                if (std::strchr(a.value(), '&')) {
                    ptrdiff_t bad = 0;
                    bool badChar = false;
                    if (!expandReferences(a.value(), expanded, &bad, &badChar))
                        return badReference(n, a.value(), bad, badChar);
                    pugi::xml_attribute(a).set_value(expanded.c_str());
                }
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
            if (n.type() == pugi::node_pcdata && std::strchr(n.value(), '&')) {
                ptrdiff_t bad = 0;
                bool badChar = false;
                if (!expandReferences(n.value(), expanded, &bad, &badChar))
                    return badReference(n, n.value(), bad, badChar);
                pugi::xml_node(n).set_value(expanded.c_str());
            }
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

void locateError(ParseError &error, QStringView text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    const qsizetype lineStart = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    error.filepos = int32_t(position);
    error.line = int32_t(text.left(position).count(u'\n') + 1);
    error.linepos = int32_t(position - lineStart + 1);
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    error.srcText = text.mid(lineStart, std::min<qsizetype>(lineEnd - lineStart, 200)).toString();
    if (error.srcText.endsWith(u'\r')) error.srcText.chop(1);
}

bool parseDocument(pugi::xml_document &out, const QString &text, ParseError &error)
{
    QStringView body = text;
    if (body.startsWith(QChar(0xFEFF))) body = body.mid(1);
    const SourceText source(body);
    // The text goes as UTF-8 straight into a buffer that the tree then owns
    // and is parsed where it lies: no further copy of a large document.
    // Sized exactly, as the tree keeps the buffer as long as the document,
    // and ended by a NUL that the parse takes as the text's end, as it does
    // in a copy of its own: a text cut short fails as it always did.
    const size_t room = utf8Size(body) + 1;
    char *buffer = static_cast<char *>(pugi::get_memory_allocation_function()(room));
    Fault f;
    bool ok = buffer != nullptr;
    out.reset();
    if (!ok) {
        f.code = parse::OutOfMemory;
        f.reason = line("Not enough storage is available to complete this operation.");
    } else {
        char *const end = appendUtf8(buffer, body);
        *end = 0;
        const size_t size = size_t(end - buffer);
        const bool declaredFirst = declarationAt(std::string_view(buffer, size), 0);
        const pugi::xml_parse_result r =
            out.load_buffer_inplace_own(buffer, size + 1, kParseOptions, pugi::encoding_utf8);
        ok = bool(r);
        if (!ok) f = pugiFault(r, out, source);
        else ok = checkTree(out, declaredFirst, source, f);
    }
    if (ok) {
        error = ParseError();
        return true;
    }
    out.reset();
    error = ParseError();
    error.errorCode = f.code;
    error.reason = f.reason.size() > kMaxReason ? f.reason.left(kMaxReason - 5) + QStringLiteral("...\r\n") : f.reason;
    locateError(error, body, charsBefore(source.view(), f.offset));
    return false;
}

}  // namespace msxml::detail
