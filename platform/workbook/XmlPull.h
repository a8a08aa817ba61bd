#pragma once
// A pull reader over the parts of a workbook, which arrive in pieces (a part
// inflated chunk by chunk). Expat does the parsing: it takes the input as it
// comes, reads UTF-8 and UTF-16 (by byte order mark or declaration), expands
// references in linear time and refuses what is not well-formed XML (bad
// encoding, forbidden characters, a bare '&' or '<', duplicate attributes, an
// element left open at the end). The events of one chunk are queued and
// handed out one by one, so memory follows the chunk and what the caller
// keeps, never the part's size. A thread of the reader's own inflates and
// parses the next chunks while the caller takes the events of one (a few
// chunks at most are held), so the parse costs the caller little more than
// its own work; the source is called on that thread.
//
// Prefixes are resolved here, not by expat: expat's namespace processing
// writes out the whole URI in the name of every prefixed attribute of a tag
// before any handler can stop it, so one long URI declared once costs its
// length again for each attribute that uses it. Here a namespace costs its
// bytes once, where it is declared: names are kept as a local name and a
// small namespace number, and a URI longer than kMaxNamespaceUri is refused
// where it is declared, and so is a prefix longer than that. What namespace
// processing checks is refused as before: an unbound prefix, two attributes
// of one namespace and local name on one tag, a name with an empty part or a
// second colon, a prefix or local part that cannot start a name, a
// processing instruction target with a colon, an undeclared or misbound
// reserved prefix, a prefix bound to a reserved namespace. The prefixes and
// namespaces in force are kept in ordered tables, which no choice of names
// makes slow.
//
// Expat's memory and the reader's own are counted against one budget for
// the part (kMaxParserMemory), so no way of varying the input (names never
// repeated, which expat keeps until the end, among them) makes the parse
// hold more; past it the part is refused with its line and column.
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
#include <initializer_list>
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
    // No namespace of the package format is longer than about 100 bytes.
    static constexpr size_t kMaxNamespaceUri = 1024;
    // Namespace declarations in force at once (a workbook's root declares a
    // dozen or two); each is kept while its element is open.
    static constexpr size_t kMaxDeclarations = 1024;
    static constexpr size_t kChunk = size_t(256) << 10;
    // What one part's parse may hold, whatever the input: expat's memory (the
    // text it holds, every distinct name it has met, an open tag's
    // attributes) and the reader's own (the queued events, the namespaces in
    // force). A workbook's sheet takes some hundred kilobytes; names never
    // repeated meet the bound a few megabytes into the part.
    static constexpr size_t kMaxParserMemory = size_t(32) << 20;
    // A part with a tag of more than kLargeTag in hand may hold this much
    // more from then on: what a tag at the token bound costs in its
    // costliest layout, so that such a tag is read in every encoding and one
    // past the bound meets the token bound first. Expat holds the tag in an
    // input buffer grown by doubling (under twice the token and a chunk),
    // its values in UTF-8 (a one-byte character of ISO-8859-1 takes two
    // there, a two-byte one of UTF-16 three) in blocks grown by doubling
    // (under twice the values), the batch copies the values (their size and
    // a chunk's events), and the batches keep their room between chunks:
    // about 42 MiB for ISO-8859-1 accents in three values after a run of
    // small elements, 25 MiB for CJK text in UTF-16, 17 MiB in UTF-8.
    static constexpr size_t kLargeTag = size_t(1) << 20;
    static constexpr size_t kLargeTagMemory = size_t(16) << 20;

    // `ns`: the namespace URI of the elements the caller reads; `others`:
    // the namespaces whose attributes the caller asks for by
    // attribute(ns, local).
    XmlPull(Source source, std::string_view ns, std::initializer_list<std::string_view> others = {});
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
    // After Start: reads on to the element's end, keeping nothing. After any
    // other event it returns at once.
    void skipElement();
    // After Start: the element's own text (its text and CDATA children joined,
    // the text inside inner elements left out), read on to its end; a text
    // longer than kMaxToken bytes is refused. After any other event: "", at
    // once.
    std::string elementText();

    // The views that name() and attribute() return point into the events of
    // the chunk in hand: they hold until the next call of next(),
    // nextChild(), skipElement() or elementText(). Copy what must live longer.
    //
    // After Start: the element's local name.
    std::string_view name() const;
    // After Start: the value of an attribute without a prefix (an element's
    // own attributes), or of one in the namespace `ns`, which must be the
    // reader's or one of `others`; nullopt when there is none.
    std::optional<std::string_view> attribute(std::string_view local) const;
    std::optional<std::string_view> attribute(std::string_view ns, std::string_view local) const;
    // The root element's namespace and local name, once its start is read
    // (whether or not it is in the reader's namespace).
    const std::string &rootNamespace() const;
    const std::string &rootName() const;
    // Byte offset in the input where the element in hand starts: after
    // Start, the element started; after End, the element ended.
    unsigned long long offset() const;
    // The most the parse has held so far of kMaxParserMemory.
    size_t memoryPeak() const;

    // An attribute's namespace as the batches keep it: none, the reader's,
    // others[n - 2], or another.
    static constexpr std::uint8_t kNoNamespace = 0, kReaderNamespace = 1, kOtherNamespace = 255;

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
        std::uint32_t name, nameSize;  // the local name
        std::uint32_t value, valueSize;
        std::uint8_t ns;
    };
    Event step(std::string *text);
    void nextBatch();
    std::string_view arena(std::uint32_t at, std::uint32_t size) const;
    bool atStart() const { return current_ && current_->kind == Kind::Start; }

    // The parser and everything its thread works on: the thread is handed
    // this and nothing of the reader's, and is joined before any of it goes.
    std::unique_ptr<Parser> parser_;
    Batch *batch_ = nullptr;  // the batch whose events are handed out
    size_t head_ = 0;
    const Item *current_ = nullptr;
    // Where each open element of the reader's namespace handed out starts,
    // and where the one that ended last did.
    std::vector<unsigned long long> open_;
    unsigned long long ended_ = 0;
    size_t textDepth_ = 0;               // the level whose text step() collects
    unsigned long long textOffset_ = 0;  // where that element starts
};

}  // namespace workbook
