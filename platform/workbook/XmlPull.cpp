#include "platform/workbook/XmlPull.h"
#include <cstring>

namespace workbook {

namespace {

constexpr size_t kChunk = size_t(256) << 10;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void appendUtf8(std::string &out, unsigned long cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The character an entity reference (without '&' and ';') stands for; false
// for a name that is none of the predefined ones or no valid reference.
bool entity(std::string_view name, std::string &out)
{
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "amp") return out += '&', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    unsigned long cp = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        cp = cp * (hex ? 16 : 10) + unsigned(d);
        if (cp > 0x10FFFF) return false;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    appendUtf8(out, cp);
    return true;
}

}  // namespace

XmlPull::XmlPull(Source source) : source_(std::move(source)) {}

void XmlPull::bad(const char *what) const { throw Malformed{what, consumed_ + pos_}; }

bool XmlPull::more()
{
    if (eof_) return false;
    const size_t old = buf_.size();
    buf_.resize(old + kChunk);
    const size_t got = source_(buf_.data() + old, kChunk);
    buf_.resize(old + got);
    if (got == 0) eof_ = true;
    return got > 0;
}

size_t XmlPull::find(std::string_view what, size_t from)
{
    for (;;) {
        const size_t at = buf_.find(what, from);
        if (at != std::string::npos) {
            if (at - pos_ > kMaxToken) bad("Token too long");
            return at;
        }
        if (buf_.size() - pos_ > kMaxToken) bad("Token too long");
        from = std::max(from, buf_.size() >= what.size() ? buf_.size() - what.size() + 1 : size_t(0));
        if (!more()) return std::string::npos;
    }
}

size_t XmlPull::tagEnd(size_t from, bool declaration)
{
    char quote = 0;
    int brackets = 0;
    for (size_t i = from;; ++i) {
        if (i >= buf_.size()) {
            if (buf_.size() - pos_ > kMaxToken) bad("Token too long");
            if (!more()) bad(declaration ? "Error parsing document type declaration" : "Unexpected end of data in a tag");
        }
        const char c = buf_[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>' && brackets <= 0) {
            return i;
        } else if (!declaration) {
            if (c == '<') bad("Error parsing start element tag");
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        }
    }
}

void XmlPull::consume(size_t to) { pos_ = to; }

void XmlPull::decode(std::string_view raw, std::string &out, bool attribute) const
{
    out.reserve(out.size() + raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            const size_t semi = raw.find(';', i + 1);
            if (semi != std::string_view::npos && semi - i <= 12 && entity(raw.substr(i + 1, semi - i - 1), out)) {
                i = semi;
                continue;
            }
            out += '&';  // no reference this reader expands: kept as written
        } else if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\n' || c == '\t')) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

void XmlPull::startTag(size_t end)
{
    const std::string_view tag(buf_.data() + pos_ + 1, end - pos_ - 1);
    size_t i = 0;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') ++i;
    if (i == 0) bad("Error parsing start element tag");
    name_.assign(tag.substr(0, i));
    attributes_.clear();
    bool selfClosing = false;
    for (;;) {
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i == tag.size()) break;
        if (tag[i] == '/') {
            if (i + 1 != tag.size()) bad("Error parsing start element tag");
            selfClosing = true;
            break;
        }
        const size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        if (i == nameStart) bad("Error parsing attribute name");
        std::string attrName(tag.substr(nameStart, i - nameStart));
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i == tag.size() || tag[i] != '=') bad("Attribute value not found");
        ++i;
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) bad("Attribute value not found");
        const char quote = tag[i++];
        const size_t close = tag.find(quote, i);
        if (close == std::string_view::npos) bad("Attribute value not found");
        std::string value;
        decode(tag.substr(i, close - i), value, true);
        attributes_.emplace_back(std::move(attrName), std::move(value));
        i = close + 1;
        if (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') bad("Error parsing start element tag");
    }
    rootSeen_ = true;
    if (open_.size() >= kMaxDepth) bad("Elements nested too deep");
    open_.push_back(name_);
    pendingEnd_ = selfClosing;
}

XmlPull::Event XmlPull::next()
{
    if (pendingEnd_) {
        pendingEnd_ = false;
        name_ = std::move(open_.back());
        open_.pop_back();
        return Event::End;
    }
    for (;;) {
        // What lies before the token in hand is dropped once it is worth it.
        if (pos_ >= kChunk) {
            buf_.erase(0, pos_);
            consumed_ += pos_;
            pos_ = 0;
        }
        if (consumed_ == 0 && pos_ == 0 && !rootSeen_) {
            // A byte order mark of UTF-8 before the declaration is no text.
            while (buf_.size() < 3 && more()) {
            }
            if (buf_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
        }
        if (pos_ >= buf_.size() && !more()) {
            if (!open_.empty()) bad("Start-end tags mismatch");
            if (!rootSeen_) bad("No document element found");
            return Event::Done;
        }
        if (buf_[pos_] != '<') {
            const size_t lt = find("<", pos_);
            const size_t end = lt == std::string::npos ? buf_.size() : lt;
            const std::string_view raw(buf_.data() + pos_, end - pos_);
            if (open_.empty()) {
                for (char c : raw)
                    if (!isSpace(c)) bad("Text outside the document element");
                consume(end);
                continue;
            }
            text_.clear();
            decode(raw, text_, false);
            consume(end);
            return Event::Text;
        }
        while (buf_.size() - pos_ < 9 && more()) {
        }
        const std::string_view rest(buf_.data() + pos_, buf_.size() - pos_);
        auto startsWith = [&rest](std::string_view s) { return rest.substr(0, s.size()) == s; };
        if (startsWith("<?")) {
            const size_t e = find("?>", pos_ + 2);
            if (e == std::string::npos) bad("Error parsing document declaration/processing instruction");
            consume(e + 2);
            continue;
        }
        if (startsWith("<!--")) {
            const size_t e = find("-->", pos_ + 4);
            if (e == std::string::npos) bad("Error parsing comment");
            consume(e + 3);
            continue;
        }
        if (startsWith("<![CDATA[")) {
            if (open_.empty()) bad("Error parsing CDATA section");
            const size_t e = find("]]>", pos_ + 9);
            if (e == std::string::npos) bad("Error parsing CDATA section");
            text_.clear();
            for (size_t i = pos_ + 9; i < e; ++i) {
                if (buf_[i] == '\r') {
                    if (i + 1 < e && buf_[i + 1] == '\n') ++i;
                    text_ += '\n';
                } else {
                    text_ += buf_[i];
                }
            }
            consume(e + 3);
            return Event::Text;
        }
        if (startsWith("<!")) {
            // A document type declaration, only before the root: skipped,
            // its internal subset included, never processed.
            if (rootSeen_) bad("Error parsing document type declaration");
            consume(tagEnd(pos_ + 2, true) + 1);
            continue;
        }
        if (startsWith("</")) {
            const size_t e = tagEnd(pos_ + 2);
            std::string_view qualified(buf_.data() + pos_ + 2, e - pos_ - 2);
            while (!qualified.empty() && isSpace(qualified.back())) qualified.remove_suffix(1);
            if (open_.empty() || open_.back() != qualified) bad("Start-end tags mismatch");
            name_ = std::move(open_.back());
            open_.pop_back();
            consume(e + 1);
            return Event::End;
        }
        if (open_.empty() && rootSeen_) bad("Unexpected element after the document element");
        const size_t e = tagEnd(pos_ + 1);
        startTag(e);
        consume(e + 1);
        return Event::Start;
    }
}

std::string_view XmlPull::name() const
{
    const size_t colon = name_.rfind(':');
    return colon == std::string::npos ? std::string_view(name_) : std::string_view(name_).substr(colon + 1);
}

const std::string *XmlPull::attribute(std::string_view local) const
{
    for (const auto &[n, v] : attributes_) {
        const size_t colon = n.rfind(':');
        const std::string_view l = colon == std::string::npos ? std::string_view(n) : std::string_view(n).substr(colon + 1);
        if (l == local) return &v;
    }
    return nullptr;
}

void XmlPull::skipElement()
{
    for (int level = 1; level > 0;) {
        switch (next()) {
        case Event::Start: ++level; break;
        case Event::End: --level; break;
        case Event::Done: bad("Start-end tags mismatch");
        case Event::Text: break;
        }
    }
}

std::string XmlPull::elementText()
{
    std::string s;
    for (int level = 1; level > 0;) {
        switch (next()) {
        case Event::Start: ++level; break;
        case Event::End: --level; break;
        case Event::Done: bad("Start-end tags mismatch");
        case Event::Text:
            if (level == 1) {
                if (s.size() + text_.size() > kMaxToken) bad("Token too long");
                s += text_;
            }
            break;
        }
    }
    return s;
}

}  // namespace workbook
