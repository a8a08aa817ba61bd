#include "platform/workbook/XmlPull.h"
#include <algorithm>
#include <cstring>
#include <expat.h>
#include <dlfcn.h>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace workbook {

namespace {

// The namespaces XML itself reserves: the xml prefix is bound to the first
// everywhere, and neither may be bound to another prefix.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

std::string tokenBound()
{
    return "单个标记或文字长于 " + std::to_string(XmlPull::kMaxToken) + " 字节，超出了读取上限";
}

// A token cut by a chunk's end is parsed again with each new chunk, never
// left waiting for more: what expat holds unreported is then exactly the
// token in hand, which the token bound keeps small. Expat's switch for that
// came with a later update of its 2.5 line, which defers by default: called
// directly where the headers declare it, else looked up in the expat loaded
// (headers older than the library), else there is none and expat never
// defers.
void keepReparsing(XML_Parser xml)
{
#if defined(QEB_EXPAT_HAS_REPARSE_DEFERRAL)
    XML_SetReparseDeferralEnabled(xml, XML_FALSE);
#else
    using Switch = XML_Bool (*)(XML_Parser, XML_Bool);
    static const Switch turn = reinterpret_cast<Switch>(dlsym(RTLD_DEFAULT, "XML_SetReparseDeferralEnabled"));
    if (turn) turn(xml, XML_FALSE);
#endif
}

std::string notWellFormed(XML_Error code) { return std::string("不是有效的 XML：") + XML_ErrorString(code); }

// A qualified name cut at its colon; false when it has an empty part or a
// second colon, which no namespace-aware reader takes.
bool splitName(std::string_view name, std::string_view &prefix, std::string_view &local)
{
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        prefix = {};
        local = name;
        return !name.empty();
    }
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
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
    // A namespace in force, kept once however many declarations name it:
    // `id` tells namespaces apart, `number` is what the batches keep.
    struct Uri {
        std::uint64_t id = 0;
        std::uint32_t refs = 0;
        std::uint8_t number = kOtherNamespace;
    };
    using Uris = std::unordered_map<std::string, Uri>;
    using UriRef = Uris::value_type *;  // nodes stay put while the map grows
    // For each prefix declared, the namespaces it is bound to, innermost
    // last (nullptr: the default namespace undeclared); "" is the default.
    using Prefixes = std::unordered_map<std::string, std::vector<UriRef>>;

    Source source;
    std::string ns;                   // the reader's namespace
    std::vector<std::string> others;  // further namespaces the caller names
    std::string rootNamespace, rootName;

    XML_Parser xml = nullptr;
    std::optional<Refusal> refusal;
    size_t depth = 0;              // every open element, skipped ones too
    size_t skipping = 0;           // open elements of another namespace
    unsigned long long fed = 0;    // bytes handed to expat
    Batch *batch = nullptr;        // the batch being filled
    std::vector<char> chunk = std::vector<char>(kChunk);

    // The namespaces in force and the declarations that bind them, each
    // undone at its element's end.
    Uris uris;
    std::uint64_t nextUri = 1;
    UriRef xmlUri = nullptr;
    Prefixes prefixes;
    UriRef defaultUri = nullptr;
    std::vector<Prefixes::value_type *> declarations;
    std::vector<std::uint32_t> declared;  // declarations of each open element
    // Scratch of a tag's prefixed attributes, for the duplicate check.
    std::vector<std::pair<std::uint64_t, std::string_view>> prefixed;

    // Three batches: one handed out, one ready, one being filled.
    Batch batches[3];
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch *> ready, free;
    bool stopping = false;
    std::thread thread;

    Parser(Source s, std::string_view n, std::initializer_list<std::string_view> o)
        : source(std::move(s)), ns(n), others(o.begin(), o.end())
    {
        for (Batch &b : batches) free.push_back(&b);
        // The xml prefix is bound everywhere, declared or not.
        xmlUri = intern(kXmlNamespace);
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

    // The number the batches keep for a namespace: the reader's, one of
    // those it was given, or another.
    std::uint8_t numberOf(std::string_view uri) const
    {
        if (uri == ns) return kReaderNamespace;
        for (size_t i = 0; i < others.size() && i + 2 < kOtherNamespace; ++i)
            if (uri == others[i]) return std::uint8_t(i + 2);
        return kOtherNamespace;
    }

    UriRef intern(std::string_view uri)
    {
        auto [it, added] = uris.try_emplace(std::string(uri));
        if (added) {
            it->second.id = nextUri++;
            it->second.number = numberOf(uri);
        }
        ++it->second.refs;
        return &*it;
    }

    void release(UriRef uri)
    {
        if (uri && --uri->second.refs == 0) uris.erase(uris.find(uri->first));
    }

    // Binds `prefix` ("" the default namespace) to `uri` until the end of
    // the element in hand; false when refused.
    bool declare(std::string_view prefix, std::string_view uri)
    {
        if (prefix == "xmlns") {
            refuse(notWellFormed(XML_ERROR_RESERVED_PREFIX_XMLNS));
            return false;
        }
        if (prefix == "xml" ? uri != kXmlNamespace : uri == kXmlNamespace || uri == kXmlnsNamespace) {
            refuse(notWellFormed(prefix == "xml" ? XML_ERROR_RESERVED_PREFIX_XML : XML_ERROR_RESERVED_NAMESPACE_URI));
            return false;
        }
        if (!prefix.empty() && uri.empty()) {
            refuse(notWellFormed(XML_ERROR_UNDECLARING_PREFIX));
            return false;
        }
        // Refused before the URI is kept or used.
        if (uri.size() > kMaxNamespaceUri) {
            refuse("命名空间的名称长于 " + std::to_string(kMaxNamespaceUri) + " 字节，超出了读取上限");
            return false;
        }
        if (declarations.size() >= kMaxDeclarations) {
            refuse("同时有效的命名空间声明多于 " + std::to_string(kMaxDeclarations) + " 个，超出了读取上限");
            return false;
        }
        auto it = prefixes.try_emplace(std::string(prefix)).first;
        it->second.push_back(uri.empty() ? nullptr : intern(uri));
        declarations.push_back(&*it);
        ++declared.back();
        if (prefix.empty()) defaultUri = it->second.back();
        return true;
    }

    // Undoes the declarations of the element that ends.
    void undeclare()
    {
        for (std::uint32_t n = declared.back(); n > 0; --n) {
            Prefixes::value_type *binding = declarations.back();
            declarations.pop_back();
            release(binding->second.back());
            binding->second.pop_back();
            const bool isDefault = binding->first.empty();
            if (binding->second.empty()) {
                prefixes.erase(prefixes.find(binding->first));
                if (isDefault) defaultUri = nullptr;
            } else if (isDefault) {
                defaultUri = binding->second.back();
            }
        }
        declared.pop_back();
    }

    // The namespace a prefix is bound to; false (refused) when none is.
    bool bound(std::string_view prefix, UriRef &uri)
    {
        if (prefix == "xml") {
            uri = xmlUri;
            return true;
        }
        auto it = prefixes.find(std::string(prefix));
        if (it == prefixes.end()) {
            refuse(notWellFormed(XML_ERROR_UNBOUND_PREFIX));
            return false;
        }
        uri = it->second.back();
        return true;
    }

    static bool isDeclaration(std::string_view name, std::string_view &prefix)
    {
        if (name.size() < 5 || name.compare(0, 5, "xmlns") != 0) return false;
        if (name.size() == 5) {
            prefix = {};
            return true;
        }
        if (name[5] != ':') return false;
        prefix = name.substr(6);
        return true;
    }

    void start(const XML_Char *qname, const XML_Char **atts)
    {
        if (++depth > kMaxDepth) {
            refuse("元素嵌套多于 " + std::to_string(kMaxDepth) + " 层，超出了读取上限");
            return;
        }
        declared.push_back(0);
        // The declarations first: they hold for the tag's own names.
        for (const XML_Char **a = atts; *a; a += 2) {
            const std::string_view name(a[0]);
            std::string_view prefix;
            if (!isDeclaration(name, prefix)) continue;
            if (name.size() > 5 && (prefix.empty() || prefix.find(':') != std::string_view::npos)) {
                refuse(notWellFormed(XML_ERROR_INVALID_TOKEN));
                return;
            }
            if (!declare(prefix, a[1])) return;
        }
        std::string_view prefix, local;
        if (!splitName(qname, prefix, local)) {
            refuse(notWellFormed(XML_ERROR_INVALID_TOKEN));
            return;
        }
        UriRef uri = defaultUri;
        if (!prefix.empty() && !bound(prefix, uri)) return;
        if (depth == 1) {
            rootNamespace = uri ? uri->first : std::string();
            rootName = std::string(local);
        }
        const bool ours = skipping == 0 && uri && uri->second.number == kReaderNamespace;
        if (!ours) ++skipping;
        Batch &b = *batch;
        Item item{Kind::Start, std::uint32_t(b.arena.size()), std::uint32_t(local.size()),
                  std::uint32_t(b.attributes.size()), 0, static_cast<unsigned long long>(XML_GetCurrentByteIndex(xml))};
        if (ours) b.arena += local;
        // The attributes: each prefix bound, no two of one namespace and
        // name (expat has told apart those of one written name). Those of a
        // skipped element are checked alike and kept nowhere.
        prefixed.clear();
        for (const XML_Char **a = atts; *a; a += 2) {
            const std::string_view name(a[0]);
            std::string_view declaredPrefix;
            if (isDeclaration(name, declaredPrefix)) continue;
            if (!splitName(name, prefix, local)) {
                refuse(notWellFormed(XML_ERROR_INVALID_TOKEN));
                return;
            }
            std::uint8_t number = kNoNamespace;
            if (!prefix.empty()) {
                UriRef attributeUri = nullptr;
                if (!bound(prefix, attributeUri)) return;
                prefixed.emplace_back(attributeUri->second.id, local);
                number = attributeUri->second.number;
            }
            if (!ours) continue;
            const size_t valueSize = std::strlen(a[1]);
            b.attributes.push_back(Attribute{std::uint32_t(b.arena.size()), std::uint32_t(local.size()),
                                             std::uint32_t(b.arena.size() + local.size()), std::uint32_t(valueSize), number});
            b.arena.append(local).append(a[1], valueSize);
            ++item.attributes;
        }
        if (prefixed.size() > 1) {
            std::sort(prefixed.begin(), prefixed.end());
            if (std::adjacent_find(prefixed.begin(), prefixed.end()) != prefixed.end()) {
                refuse(notWellFormed(XML_ERROR_DUPLICATE_ATTRIBUTE));
                return;
            }
        }
        if (ours) b.items.push_back(item);
    }

    static void onStart(void *data, const XML_Char *name, const XML_Char **atts)
    {
        Parser &p = of(data);
        if (!p.whole()) return;
        p.guarded([&] { p.start(name, atts); });
    }

    static void onEnd(void *data, const XML_Char *)
    {
        Parser &p = of(data);
        if (!p.whole()) return;
        --p.depth;
        p.undeclare();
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

    // The producing thread: reads a chunk, parses it into a free batch and
    // hands the batch over, until the end of the input, a refusal, or the
    // reader's end.
    void produce()
    {
        for (;;) {
            Batch *b = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopping || !free.empty(); });
                if (stopping) return;
                b = free.front();
                free.pop_front();
            }
            b->clear();
            batch = b;
            try {
                const size_t got = source(chunk.data(), chunk.size());
                fed += got;
                b->last = got == 0;
                if (XML_Parse(xml, chunk.data(), int(got), b->last) != XML_STATUS_OK || refusal) {
                    if (refusal) throw *refusal;
                    throw here(notWellFormed(XML_GetErrorCode(xml)));
                }
                // What expat holds unreported after a chunk is the token it
                // is in the middle of, from its start: past the bound, that
                // token is.
                if (!b->last && fed - static_cast<unsigned long long>(XML_GetCurrentByteIndex(xml)) > kMaxToken)
                    throw here(tokenBound());
            } catch (...) {
                b->error = std::current_exception();
                b->last = true;
            }
            const bool last = b->last;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ready.push_back(b);
            }
            changed.notify_all();
            if (last) return;
        }
    }
};

XmlPull::XmlPull(Source source, std::string_view ns, std::initializer_list<std::string_view> others)
    : parser_(std::make_unique<Parser>(std::move(source), ns, others))
{
    Parser *p = parser_.get();
    // Names are resolved by the handlers, so expat reads them as written.
    XML_Parser xml = XML_ParserCreate(nullptr);
    if (!xml) throw std::bad_alloc();
    p->xml = xml;
    XML_SetUserData(xml, p);
    XML_SetElementHandler(xml, &Parser::onStart, &Parser::onEnd);
    XML_SetCharacterDataHandler(xml, &Parser::onText);
    XML_SetDefaultHandlerExpand(xml, &Parser::onOther);
    XML_SetStartDoctypeDeclHandler(xml, &Parser::onDoctype);
    keepReparsing(xml);
    p->thread = std::thread([p] { p->produce(); });
}

XmlPull::~XmlPull() = default;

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
                    if (text && open_.size() == textDepth_) {
                        if (text->size() + item.size > kMaxToken) throw Refusal{tokenBound(), 0, 0, textOffset_};
                        text->append(batch_->arena, item.at, item.size);
                    }
                    break;
                case Kind::Start:
                    open_.push_back(item.offset);
                    current_ = &item;
                    return Event::Start;
                case Kind::End:
                    ended_ = open_.back();
                    open_.pop_back();
                    current_ = &item;
                    return Event::End;
                }
            }
            if (batch_->last) {
                if (batch_->error) std::rethrow_exception(batch_->error);
                // Expat refuses an element left open at the end, so the end
                // of the input is reached only outside the root; loops waiting
                // for an element's end must never spin on it.
                if (!open_.empty()) throw Refusal{"不是有效的 XML：元素未结束", 0, 0, open_.back()};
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
    if (!atStart()) return;
    const size_t level = open_.size();
    while (open_.size() >= level) step(nullptr);
}

std::string XmlPull::elementText()
{
    std::string text;
    if (!atStart()) return text;
    const size_t level = open_.size();
    textDepth_ = level;
    textOffset_ = offset();
    while (open_.size() >= level) step(&text);
    return text;
}

std::string_view XmlPull::name() const { return atStart() ? arena(current_->at, current_->size) : std::string_view(); }

const std::string &XmlPull::rootNamespace() const { return parser_->rootNamespace; }

const std::string &XmlPull::rootName() const { return parser_->rootName; }

unsigned long long XmlPull::offset() const
{
    if (!current_) return 0;
    return current_->kind == Kind::Start ? current_->offset : ended_;
}

std::optional<std::string_view> XmlPull::attribute(std::string_view local) const
{
    if (!atStart()) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = batch_->attributes[current_->firstAttribute + i];
        if (a.ns == kNoNamespace && arena(a.name, a.nameSize) == local) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlPull::attribute(std::string_view ns, std::string_view local) const
{
    if (!atStart()) return std::nullopt;
    const std::uint8_t number = parser_->numberOf(ns);
    // Only the namespaces the reader was given are told apart.
    if (number == kOtherNamespace) return std::nullopt;
    for (std::uint32_t i = 0; i < current_->attributes; ++i) {
        const Attribute &a = batch_->attributes[current_->firstAttribute + i];
        if (a.ns == number && arena(a.name, a.nameSize) == local) return arena(a.value, a.valueSize);
    }
    return std::nullopt;
}

}  // namespace workbook
