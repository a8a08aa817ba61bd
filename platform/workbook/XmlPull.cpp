#include "platform/workbook/XmlPull.h"
#include <algorithm>
#include <cstring>
#include <expat.h>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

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

// The events of one chunk: what the parser's handlers made of it, or why the
// input is refused there. `last`: nothing follows.
struct XmlPull::Batch {
    std::vector<Item> items;
    std::vector<Attribute> attributes;
    std::string arena;
    std::exception_ptr error;
    bool last = false;

    void clear()
    {
        items.clear();
        attributes.clear();
        arena.clear();
        error = nullptr;
        last = false;
    }
};

// The expat parser, what its handlers track while a chunk is parsed, and the
// thread that reads and parses the chunks. The handlers never throw through
// expat: a refusal is kept and the parser stopped, and the batch carries it
// to the caller, who meets it after the events before it.
struct XmlPull::Parser {
    XmlPull &owner;
    XML_Parser xml = nullptr;
    std::optional<Refusal> refusal;
    size_t depth = 0;              // every open element, skipped ones too
    size_t skipping = 0;           // open elements of another namespace
    unsigned long long fed = 0;    // bytes handed to expat
    Batch *batch = nullptr;        // the batch being filled
    std::vector<char> chunk = std::vector<char>(kChunk);

    // Three batches: one handed out, one ready, one being filled.
    Batch batches[3];
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch *> ready, free;
    bool stopping = false;
    std::thread thread;

    explicit Parser(XmlPull &o) : owner(o)
    {
        for (Batch &b : batches) free.push_back(&b);
    }
    ~Parser()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
        if (xml) XML_ParserFree(xml);
    }

    static Parser &of(void *data) { return *static_cast<Parser *>(data); }

    Refusal here(std::string why) const
    {
        return Refusal{std::move(why), XML_GetCurrentLineNumber(xml), XML_GetCurrentColumnNumber(xml) + 1};
    }

    void refuse(std::string why)
    {
        if (refusal) return;
        refusal = here(std::move(why));
        XML_StopParser(xml, XML_FALSE);
    }

    // Tokens expat reports whole: one longer than the bound is refused. One
    // still incomplete at a chunk's end is bound by what expat holds
    // unreported then (see produce()), so none passes the bound unseen.
    bool whole()
    {
        if (refusal) return false;
        if (size_t(std::max(XML_GetCurrentByteCount(xml), 0)) > kMaxToken) {
            refuse(tokenBound());
            return false;
        }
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
        if (!p.whole()) return;
        p.guarded([&] {
            if (++p.depth > kMaxDepth) {
                p.refuse("元素嵌套多于 " + std::to_string(kMaxDepth) + " 层，超出了读取上限");
                return;
            }
            XmlPull &o = p.owner;
            // Most names are the reader's namespace's: compared in place, the
            // local name found without a search.
            const std::string &ns = o.ns_;
            const bool ours = p.skipping == 0 && std::strncmp(name, ns.data(), ns.size()) == 0 && name[ns.size()] == kSeparator;
            if (p.depth == 1) {
                const std::string_view full(name);
                o.rootNamespace_ = std::string(namespaceOf(full));
                o.rootName_ = std::string(localOf(full));
            }
            if (!ours) {
                ++p.skipping;
                return;
            }
            Batch &b = *p.batch;
            const std::string_view local(name + ns.size() + 1);
            Item item{Kind::Start, std::uint32_t(b.arena.size()), std::uint32_t(local.size()),
                      std::uint32_t(b.attributes.size()), 0, static_cast<unsigned long long>(XML_GetCurrentByteIndex(p.xml))};
            b.arena += local;
            for (const XML_Char **a = atts; *a; a += 2) {
                const size_t nameSize = std::strlen(a[0]), valueSize = std::strlen(a[1]);
                b.attributes.push_back(Attribute{std::uint32_t(b.arena.size()), std::uint32_t(nameSize),
                                                 std::uint32_t(b.arena.size() + nameSize), std::uint32_t(valueSize)});
                b.arena.append(a[0], nameSize).append(a[1], valueSize);
                ++item.attributes;
            }
            b.items.push_back(item);
        });
    }

    static void onEnd(void *data, const XML_Char *)
    {
        Parser &p = of(data);
        if (!p.whole()) return;
        --p.depth;
        if (p.skipping > 0) {
            --p.skipping;
            return;
        }
        // The reader needs no end's name: the end of what it started.
        p.guarded([&] { p.batch->items.push_back(Item{Kind::End, 0, 0, 0, 0, 0}); });
    }

    static void onText(void *data, const XML_Char *s, int len)
    {
        Parser &p = of(data);
        // Text comes in pieces as far as expat has read: no piece is a token
        // held whole.
        if (p.refusal || p.skipping > 0) return;
        p.guarded([&] {
            Batch &b = *p.batch;
            // Pieces of one text (split by references, CDATA or comments)
            // lie next to each other in the arena: they make one item.
            if (!b.items.empty() && b.items.back().kind == Kind::Text) {
                b.items.back().size += std::uint32_t(len);
            } else {
                b.items.push_back(Item{Kind::Text, std::uint32_t(b.arena.size()), std::uint32_t(len), 0, 0, 0});
            }
            b.arena.append(s, size_t(len));
        });
    }

    // Comments, processing instructions, declarations, markup of CDATA
    // sections and blanks outside the root: passed over.
    static void onOther(void *data, const XML_Char *, int) { of(data).whole(); }

    static void onDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        of(data).refuse("含有文档类型声明，工作簿的部件不允许");
    }
};

XmlPull::XmlPull(Source source, std::string_view ns)
    : source_(std::move(source)), ns_(ns), parser_(std::make_unique<Parser>(*this))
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
    parser_->thread = std::thread([this] { produce(); });
}

// The producing thread writes the root's names: it ends before any member goes.
XmlPull::~XmlPull() { parser_.reset(); }

// The producing thread: reads a chunk, parses it into a free batch and hands
// the batch over, until the end of the input, a refusal, or the reader's end.
void XmlPull::produce()
{
    Parser &p = *parser_;
    for (;;) {
        Batch *b = nullptr;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.changed.wait(lock, [&] { return p.stopping || !p.free.empty(); });
            if (p.stopping) return;
            b = p.free.front();
            p.free.pop_front();
        }
        b->clear();
        p.batch = b;
        try {
            const size_t got = source_(p.chunk.data(), p.chunk.size());
            p.fed += got;
            b->last = got == 0;
            if (XML_Parse(p.xml, p.chunk.data(), int(got), b->last) != XML_STATUS_OK || p.refusal) {
                if (p.refusal) throw *p.refusal;
                throw p.here(std::string("不是有效的 XML：") + XML_ErrorString(XML_GetErrorCode(p.xml)));
            }
            // What expat holds unreported after a chunk is the token it is
            // in the middle of, from its start: past the bound, that token is.
            if (!b->last && p.fed - static_cast<unsigned long long>(XML_GetCurrentByteIndex(p.xml)) > kMaxToken)
                throw p.here(tokenBound());
        } catch (...) {
            b->error = std::current_exception();
            b->last = true;
        }
        const bool last = b->last;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.ready.push_back(b);
        }
        p.changed.notify_all();
        if (last) return;
    }
}

// Returns the batch handed out and waits for the next one.
void XmlPull::nextBatch()
{
    Parser &p = *parser_;
    std::unique_lock<std::mutex> lock(p.mutex);
    if (batch_) p.free.push_back(batch_);
    batch_ = nullptr;
    current_ = nullptr;
    head_ = 0;
    p.changed.notify_all();
    p.changed.wait(lock, [&] { return !p.ready.empty(); });
    batch_ = p.ready.front();
    p.ready.pop_front();
}

std::string_view XmlPull::arena(std::uint32_t at, std::uint32_t size) const { return {batch_->arena.data() + at, size}; }

XmlPull::Event XmlPull::step(std::string *text)
{
    for (;;) {
        if (batch_) {
            while (head_ < batch_->items.size()) {
                const Item &item = batch_->items[head_++];
                switch (item.kind) {
                case Kind::Text:
                    if (text && depth_ == textDepth_) {
                        if (text->size() + item.size > kMaxToken) throw Refusal{tokenBound(), 0, 0, textOffset_};
                        text->append(batch_->arena, item.at, item.size);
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
            if (batch_->last) {
                if (batch_->error) std::rethrow_exception(batch_->error);
                // Expat refuses an element left open at the end, so the end
                // of the input is reached only outside the root; loops waiting
                // for an element's end must never spin on it.
                if (depth_ > 0) throw Refusal{"不是有效的 XML：元素未结束", 0, 0, current_ ? current_->offset : 0};
                current_ = nullptr;
                return Event::Done;
            }
        }
        nextBatch();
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
    textOffset_ = offset();
    while (depth_ >= level) step(&text);
    return text;
}

std::string_view XmlPull::name() const { return current_ ? arena(current_->at, current_->size) : std::string_view(); }

unsigned long long XmlPull::offset() const { return current_ ? current_->offset : 0; }

std::optional<std::string_view> XmlPull::attribute(std::string_view local) const
{
    if (!current_ || current_->kind != Kind::Start) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = batch_->attributes[current_->firstAttribute + i];
        if (arena(a.name, a.nameSize) == local) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlPull::attribute(std::string_view ns, std::string_view local) const
{
    if (!current_ || current_->kind != Kind::Start) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = batch_->attributes[current_->firstAttribute + i];
        const std::string_view name = arena(a.name, a.nameSize);
        if (localOf(name) == local && namespaceOf(name) == ns) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

}  // namespace workbook
