#include "platform/workbook/XmlPull.h"
#include <algorithm>
#include <cstring>
#include <expat.h>
#include <new>

namespace workbook {

namespace {

// Between a namespace URI and a local name in the names expat reports; no
// XML 1.0 document can hold the character, so no URI ends up split wrongly.
constexpr char kSeparator = '\x01';

std::string_view localOf(std::string_view expatName)
{
    const size_t at = expatName.rfind(kSeparator);
    return at == std::string_view::npos ? expatName : expatName.substr(at + 1);
}

std::string_view namespaceOf(std::string_view expatName)
{
    const size_t at = expatName.rfind(kSeparator);
    return at == std::string_view::npos ? std::string_view() : expatName.substr(0, at);
}

std::string tokenBound()
{
    return "单个标记或文字长于 " + std::to_string(XmlPull::kMaxToken) + " 字节，超出了读取上限";
}

}  // namespace

// The expat parser and what its handlers track while a chunk is parsed. The
// handlers never throw through expat: a refusal is kept and the parser
// stopped, and feed() raises it once expat has returned.
struct XmlPull::Parser {
    XmlPull &owner;
    XML_Parser xml = nullptr;
    std::optional<Refusal> refusal;
    size_t depth = 0;              // every open element, skipped ones too
    size_t skipping = 0;           // open elements of another namespace
    unsigned long long fed = 0;    // bytes handed to expat
    unsigned long long seen = 0;   // end of the last token expat reported

    explicit Parser(XmlPull &o) : owner(o) {}
    ~Parser()
    {
        if (xml) XML_ParserFree(xml);
    }

    static Parser &of(void *data) { return *static_cast<Parser *>(data); }

    void refuse(std::string why)
    {
        if (refusal) return;
        refusal = Refusal{std::move(why), XML_GetCurrentLineNumber(xml), XML_GetCurrentColumnNumber(xml) + 1};
        XML_StopParser(xml, XML_FALSE);
    }

    // Every token passes here: one longer than the bound is refused, and the
    // end of what was reported tells how much input expat holds unreported.
    bool progress()
    {
        if (refusal) return false;
        const int count = XML_GetCurrentByteCount(xml);
        if (size_t(std::max(count, 0)) > kMaxToken) {
            refuse(tokenBound());
            return false;
        }
        seen = std::max(seen, static_cast<unsigned long long>(XML_GetCurrentByteIndex(xml)) + unsigned(std::max(count, 0)));
        return true;
    }

    template <typename Body>
    void guarded(Body body)
    {
        try {
            body();
        } catch (const std::bad_alloc &) {
            refuse("内存不足");
        }
    }

    static void onStart(void *data, const XML_Char *name, const XML_Char **atts)
    {
        Parser &p = of(data);
        if (!p.progress()) return;
        p.guarded([&] {
            if (++p.depth > kMaxDepth) {
                p.refuse("元素嵌套多于 " + std::to_string(kMaxDepth) + " 层，超出了读取上限");
                return;
            }
            const std::string_view full(name);
            XmlPull &o = p.owner;
            if (p.depth == 1) {
                o.rootNamespace_ = std::string(namespaceOf(full));
                o.rootName_ = std::string(localOf(full));
            }
            if (p.skipping > 0 || namespaceOf(full) != o.ns_) {
                ++p.skipping;
                return;
            }
            const std::string_view local = localOf(full);
            Item item{Kind::Start, std::uint32_t(o.arena_.size()), std::uint32_t(local.size()),
                      std::uint32_t(o.attributes_.size()), 0, static_cast<unsigned long long>(XML_GetCurrentByteIndex(p.xml))};
            o.arena_ += local;
            for (const XML_Char **a = atts; *a; a += 2) {
                const size_t nameSize = std::strlen(a[0]), valueSize = std::strlen(a[1]);
                Attribute at{std::uint32_t(o.arena_.size()), std::uint32_t(nameSize), std::uint32_t(o.arena_.size() + nameSize),
                             std::uint32_t(valueSize)};
                o.arena_.append(a[0], nameSize).append(a[1], valueSize);
                o.attributes_.push_back(at);
                ++item.attributes;
            }
            o.items_.push_back(item);
        });
    }

    static void onEnd(void *data, const XML_Char *name)
    {
        Parser &p = of(data);
        if (!p.progress()) return;
        --p.depth;
        if (p.skipping > 0) {
            --p.skipping;
            return;
        }
        p.guarded([&] {
            XmlPull &o = p.owner;
            const std::string_view local = localOf(name);
            o.items_.push_back(Item{Kind::End, std::uint32_t(o.arena_.size()), std::uint32_t(local.size()), 0, 0,
                                    static_cast<unsigned long long>(XML_GetCurrentByteIndex(p.xml))});
            o.arena_ += local;
        });
    }

    static void onText(void *data, const XML_Char *s, int len)
    {
        Parser &p = of(data);
        if (!p.progress() || p.skipping > 0) return;
        p.guarded([&] {
            XmlPull &o = p.owner;
            // Pieces of one text (split by references, CDATA or the chunks)
            // lie next to each other in the arena: they make one item.
            if (!o.items_.empty() && o.items_.back().kind == Kind::Text) {
                o.items_.back().size += std::uint32_t(len);
            } else {
                o.items_.push_back(Item{Kind::Text, std::uint32_t(o.arena_.size()), std::uint32_t(len), 0, 0, 0});
            }
            o.arena_.append(s, size_t(len));
        });
    }

    // Comments, processing instructions, declarations, markup of CDATA
    // sections and blanks outside the root: passed over.
    static void onOther(void *data, const XML_Char *, int) { of(data).progress(); }

    static void onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        of(data).refuse("含有文档类型声明，工作簿的部件不允许");
    }
};

XmlPull::XmlPull(Source source, std::string_view ns)
    : source_(std::move(source)), parser_(std::make_unique<Parser>(*this)), ns_(ns), chunk_(kChunk)
{
    XML_Parser xml = XML_ParserCreateNS(nullptr, kSeparator);
    if (!xml) throw std::bad_alloc();
    parser_->xml = xml;
    XML_SetUserData(xml, parser_.get());
    XML_SetElementHandler(xml, &Parser::onStart, &Parser::onEnd);
    XML_SetCharacterDataHandler(xml, &Parser::onText);
    XML_SetDefaultHandlerExpand(xml, &Parser::onOther);
    XML_SetStartDoctypeDeclHandler(xml, &Parser::onDoctype);
    // A token cut by a chunk's end is parsed again with each new chunk, never
    // left waiting for more: what expat holds unreported is then exactly the
    // token in hand, which the token bound keeps small.
    XML_SetReparseDeferralEnabled(xml, XML_FALSE);
}

XmlPull::~XmlPull() = default;

void XmlPull::refuse(std::string why) const
{
    throw Refusal{std::move(why), XML_GetCurrentLineNumber(parser_->xml), XML_GetCurrentColumnNumber(parser_->xml) + 1};
}

void XmlPull::feed()
{
    items_.clear();
    attributes_.clear();
    arena_.clear();
    head_ = 0;
    current_ = nullptr;
    Parser &p = *parser_;
    const size_t got = source_(chunk_.data(), chunk_.size());
    p.fed += got;
    const bool last = got == 0;
    if (XML_Parse(p.xml, chunk_.data(), int(got), last) != XML_STATUS_OK || p.refusal) {
        if (p.refusal) throw *p.refusal;
        refuse(std::string("不是有效的 XML：") + XML_ErrorString(XML_GetErrorCode(p.xml)));
    }
    if (last) {
        done_ = true;
    } else if (p.fed - p.seen > kMaxToken) {
        refuse(tokenBound());
    }
}

XmlPull::Event XmlPull::step(std::string *text)
{
    for (;;) {
        while (head_ < items_.size()) {
            const Item &item = items_[head_++];
            switch (item.kind) {
            case Kind::Text:
                if (text && depth_ == textDepth_) {
                    if (text->size() + item.size > kMaxToken) refuse(tokenBound());
                    text->append(arena_, item.at, item.size);
                }
                break;
            case Kind::Start:
                ++depth_;
                current_ = &item;
                return Event::Start;
            case Kind::End:
                --depth_;
                current_ = &item;
                return Event::End;
            }
        }
        if (done_) {
            // Expat refuses an element left open at the end, so the end of
            // the input is reached only outside the root; loops waiting for
            // an element's end must never spin on it.
            if (depth_ > 0) refuse("不是有效的 XML：元素未结束");
            return Event::Done;
        }
        feed();
    }
}

XmlPull::Event XmlPull::next() { return step(nullptr); }

void XmlPull::skipElement()
{
    const size_t level = depth_;
    while (depth_ >= level) step(nullptr);
}

std::string XmlPull::elementText()
{
    std::string text;
    const size_t level = depth_;
    textDepth_ = level;
    while (depth_ >= level) step(&text);
    return text;
}

std::string_view XmlPull::name() const { return current_ ? arena(current_->at, current_->size) : std::string_view(); }

unsigned long long XmlPull::offset() const { return current_ ? current_->offset : 0; }

std::optional<std::string_view> XmlPull::attribute(std::string_view local) const
{
    if (!current_ || current_->kind != Kind::Start) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = attributes_[current_->firstAttribute + i];
        if (arena(a.name, a.nameSize) == local) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlPull::attribute(std::string_view ns, std::string_view local) const
{
    if (!current_ || current_->kind != Kind::Start) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = attributes_[current_->firstAttribute + i];
        const std::string_view name = arena(a.name, a.nameSize);
        if (localOf(name) == local && namespaceOf(name) == ns) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

size_t XmlPull::utf16Units(std::string_view utf8)
{
    size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // A character is one unit, one beyond the basic plane two: count its
        // lead byte, and its four-byte lead once more.
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

}  // namespace workbook
