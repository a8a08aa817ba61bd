#pragma once
// A pull reader over the parts of a workbook, which arrive in pieces (a part
// inflated chunk by chunk). Expat does the parsing: it takes the input as it
// comes, reads UTF-8 and UTF-16 (by byte order mark or declaration), expands
// references in linear time, refuses what is not well-formed XML (bad
// encoding, forbidden characters, a bare '&' or '<', duplicate attributes, an
// unbound prefix, an element left open at the end) and names elements and
// attributes by namespace. The events of one chunk are queued and handed out
// one by one, so memory follows the chunk and what the caller keeps, never
// the part's size. A thread of the reader's own inflates and parses the next
// chunks while the caller takes the events of one (a few chunks at most are
// held), so the parse costs the caller little more than its own work; the
// source is called on that thread.
//
// The reader sees the elements of one namespace (the part's own); an element
// of another namespace is skipped with everything inside it. Comments,
// processing instructions and text outside the element text asked for are
// passed over. A document type declaration is refused (the package format
// forbids them; nothing declared there is ever expanded). Internal to the
// workbook layer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

class XmlPull {
public:
    // Fills buf with up to room bytes; 0 at the end of the input.
    using Source = std::function<size_t(char *buf, size_t room)>;
    // Why the input is refused: a sentence in the users' language (not
    // well-formed, a document type declaration, a bound reached) and where:
    // the parser's line and column from 1, or (line 0) the byte offset of the
    // element whose text passed the bound.
    struct Refusal {
        std::string why;
        unsigned long long line;
        unsigned long long column;
        unsigned long long offset = 0;
    };

    // No workbook writes a tag, comment or element text near this long (a
    // cell's text is at most 32,767 characters); the parser would hold such a
    // token whole.
    static constexpr size_t kMaxToken = size_t(4) << 20;
    // A workbook's parts nest a few levels; the parser keeps every open
    // element, which a part of nothing but start tags would grow with its size.
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kChunk = size_t(256) << 10;

    // `ns`: the namespace URI of the elements the caller reads.
    XmlPull(Source source, std::string_view ns);
    ~XmlPull();
    XmlPull(const XmlPull &) = delete;
    XmlPull &operator=(const XmlPull &) = delete;

    enum class Event { Start, End, Done };
    // The next element event. A self-closing element gives Start and then
    // End. Done comes only after the whole input has been read and found
    // well-formed; an element still open at the end is refused here.
    Event next();
    // Inside an element: true at the start of its next child element, false
    // at its own end.
    bool nextChild() { return next() == Event::Start; }
    // After Start: reads on to the element's end, keeping nothing.
    void skipElement();
    // After Start: the element's own text (its text and CDATA children joined,
    // inner elements skipped), read on to its end; a text longer than
    // kMaxToken bytes is refused.
    std::string elementText();

    // After Start: the element's local name.
    std::string_view name() const;
    // After Start: the value of an attribute without a prefix, or of one in
    // the namespace `ns`; nullopt when there is none.
    std::optional<std::string_view> attribute(std::string_view local) const;
    std::optional<std::string_view> attribute(std::string_view ns, std::string_view local) const;
    // The root element's namespace and local name, once its start is read
    // (whether or not it is in the reader's namespace).
    const std::string &rootNamespace() const { return rootNamespace_; }
    const std::string &rootName() const { return rootName_; }
    // Byte offset in the input of the current element's start tag.
    unsigned long long offset() const;

private:
    struct Parser;
    struct Batch;
    enum class Kind : std::uint8_t { Start, End, Text };
    struct Item {
        Kind kind;
        std::uint32_t at;      // arena offset of the local name or the text
        std::uint32_t size;
        std::uint32_t firstAttribute;
        std::uint32_t attributes;
        unsigned long long offset;
    };
    struct Attribute {
        std::uint32_t name, nameSize;  // the expat name: "uri\1local", or the local name alone
        std::uint32_t value, valueSize;
    };
    Event step(std::string *text);
    void produce();
    void nextBatch();
    std::string_view arena(std::uint32_t at, std::uint32_t size) const;

    Source source_;
    std::string ns_;
    std::unique_ptr<Parser> parser_;  // the producing thread's, with the batches
    Batch *batch_ = nullptr;          // the batch whose events are handed out
    size_t head_ = 0;
    const Item *current_ = nullptr;
    size_t depth_ = 0;        // open elements of the reader's namespace handed out
    size_t textDepth_ = 0;    // the level whose text step() collects
    unsigned long long textOffset_ = 0;  // where that element starts
    std::string rootNamespace_, rootName_;
};

}  // namespace workbook
