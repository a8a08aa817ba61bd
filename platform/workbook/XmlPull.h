#pragma once
// A pull reader over XML that arrives in pieces (a part inflated chunk by
// chunk), for the parts of a workbook that grow with the sheet: the reader
// keeps only the token in hand, so its memory follows what the caller keeps,
// never the part's size. Internal to the workbook layer; the small parts are
// read into a pugixml document as before.
//
// What it reads is what the DOM reader took: elements, attributes, text and
// CDATA; comments and processing instructions are skipped; a document type
// declaration before the root is skipped, never processed; the five
// predefined entities and character references are expanded, any other
// entity stays as written; line ends in text read as "\n". Start and end tags
// must match. A single tag, text run, comment or CDATA section longer than
// kMaxToken is refused, as no workbook writes one; so are elements nested
// deeper than kMaxDepth (a workbook's parts nest a few levels), whose open
// names would otherwise grow with the part.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook {

class XmlPull {
public:
    // Fills buf with up to room bytes; 0 at the end of the input.
    using Source = std::function<size_t(char *buf, size_t room)>;
    // Raised for input that is no well-formed XML; `offset` counts bytes
    // from the start of the input.
    struct Malformed {
        std::string what;
        unsigned long long offset;
    };

    static constexpr size_t kMaxToken = size_t(4) << 20;
    static constexpr size_t kMaxDepth = 256;

    explicit XmlPull(Source source);

    enum class Event { Start, End, Text, Done };
    // The next event. A self-closing element gives Start and then End; text
    // (and CDATA) comes only inside the root element.
    Event next();

    // After Start or End: the element's name without its prefix.
    std::string_view name() const;
    // After Start: the decoded value of the attribute with this name (without
    // its prefix), or nullptr.
    const std::string *attribute(std::string_view local) const;
    // After Text: the decoded text.
    const std::string &text() const { return text_; }

    // After Start: reads on to the element's end, keeping nothing.
    void skipElement();
    // After Start: the element's own text (its text and CDATA children
    // joined, inner elements skipped), read on to its end.
    std::string elementText();
    // Depth of open elements (1 inside the root).
    size_t depth() const { return open_.size(); }

private:
    [[noreturn]] void bad(const char *what) const;
    bool more();                       // reads another chunk; false at the end
    size_t find(std::string_view what, size_t from);  // absolute index, npos at the end
    // Index of the '>' closing a tag, or a declaration with its internal
    // subset in brackets.
    size_t tagEnd(size_t from, bool declaration = false);
    void startTag(size_t end);
    void decode(std::string_view raw, std::string &out, bool attribute) const;
    void consume(size_t to);

    Source source_;
    std::string buf_;
    size_t pos_ = 0;
    unsigned long long consumed_ = 0;  // bytes dropped from buf_'s front
    bool eof_ = false;
    bool rootSeen_ = false;
    bool pendingEnd_ = false;
    std::vector<std::string> open_;  // qualified names of the open elements
    std::string name_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string text_;
};

}  // namespace workbook
