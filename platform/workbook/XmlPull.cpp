#include "platform/workbook/XmlPull.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <dlfcn.h>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <thread>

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

std::string memoryBound(size_t limit)
{
    return "解析部件占用的内存多于 " + std::to_string(limit) + " 字节，超出了读取上限";
}

// Whether a part of a qualified name starts as a name must. Expat has checked
// that every character of the whole name may stand in a name; of those, the
// digits, '-', '.', U+00B7 and the combining marks U+0300-036F and
// U+203F-2040 may not start one, which namespace-aware readers hold the part
// after the colon to as well.
bool startsAsName(std::string_view part)
{
    const auto at = [&](size_t i) { return i < part.size() ? static_cast<unsigned char>(part[i]) : 0u; };
    const unsigned c = at(0);
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return false;
    if (c == 0xC2 && at(1) == 0xB7) return false;                                         // U+00B7
    if (c == 0xCC || (c == 0xCD && at(1) <= 0xAF)) return false;                          // U+0300-036F
    if (c == 0xE2 && ((at(1) == 0x80 && at(2) == 0xBF) || (at(1) == 0x81 && at(2) == 0x80))) return false;  // U+203F-2040
    return true;
}

// A qualified name cut at its colon; false when it has an empty part, a
// second colon or a local part that cannot start a name, which no
// namespace-aware reader takes.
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
    return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos && startsAsName(local);
}

// The memory one part's parse may hold: expat's own (the text it holds, the
// names it has met, an open tag's attributes) and the reader's (the queued
// events, the namespaces in force). Whatever the input varies, it cannot
// make the parse hold more than this.
class Budget {
public:
    // False, and nothing taken, when the bytes would pass the bound.
    bool take(size_t bytes) noexcept
    {
        const size_t limit = limit_.load(std::memory_order_relaxed);
        if (bytes > limit) return refused();
        const size_t now = held_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        if (now > limit) {
            held_.fetch_sub(bytes, std::memory_order_relaxed);
            return refused();
        }
        size_t peak = peak_.load(std::memory_order_relaxed);
        while (now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
        return true;
    }
    void give(size_t bytes) noexcept { held_.fetch_sub(bytes, std::memory_order_relaxed); }
    bool passed() const noexcept { return passed_.load(std::memory_order_relaxed); }
    // The part holds a large tag: the bound is raised for the rest of it.
    void allowLargeTag() noexcept { limit_.store(XmlPull::kMaxParserMemory + XmlPull::kLargeTagMemory, std::memory_order_relaxed); }
    size_t limit() const noexcept { return limit_.load(std::memory_order_relaxed); }
    size_t peak() const noexcept { return peak_.load(std::memory_order_relaxed); }

private:
    bool refused() noexcept
    {
        passed_.store(true, std::memory_order_relaxed);
        return false;
    }
    std::atomic<size_t> held_{0}, peak_{0}, limit_{XmlPull::kMaxParserMemory};
    std::atomic<bool> passed_{false};
};

// Expat's memory comes through these, which pass no context: the budget is
// the one of the parser this thread is calling into, and each block carries
// its budget and size ahead of it for its later growth and release, which
// may come on another thread (the parser is freed where the reader ends).
thread_local Budget *charged = nullptr;

struct alignas(std::max_align_t) BlockHead {
    Budget *budget;
    size_t size;
};

void *budgetMalloc(size_t size)
{
    Budget *budget = charged;
    if (size > SIZE_MAX - sizeof(BlockHead) || (budget && !budget->take(size))) return nullptr;
    void *block = std::malloc(sizeof(BlockHead) + size);
    if (!block) {
        if (budget) budget->give(size);
        return nullptr;
    }
    return new (block) BlockHead{budget, size} + 1;
}

void *budgetRealloc(void *ptr, size_t size)
{
    if (!ptr) return budgetMalloc(size);
    BlockHead *head = static_cast<BlockHead *>(ptr) - 1;
    Budget *budget = head->budget;
    const size_t old = head->size;
    if (size > SIZE_MAX - sizeof(BlockHead) || (budget && size > old && !budget->take(size - old))) return nullptr;
    void *block = std::realloc(head, sizeof(BlockHead) + size);
    if (!block) {
        if (budget && size > old) budget->give(size - old);
        return nullptr;
    }
    head = static_cast<BlockHead *>(block);
    if (budget && size < old) budget->give(old - size);
    head->size = size;
    return head + 1;
}

void budgetFree(void *ptr)
{
    if (!ptr) return;
    BlockHead *head = static_cast<BlockHead *>(ptr) - 1;
    if (head->budget) head->budget->give(head->size);
    std::free(head);
}

const XML_Memory_Handling_Suite kBudgetMemory{&budgetMalloc, &budgetRealloc, &budgetFree};

// Expat's allocations on this thread are charged to `budget` while it lives.
class Charging {
public:
    explicit Charging(Budget &budget) : saved_(charged) { charged = &budget; }
    ~Charging() { charged = saved_; }
    Charging(const Charging &) = delete;
    Charging &operator=(const Charging &) = delete;

private:
    Budget *saved_;
};

// The reader's own containers draw on the same budget.
template <typename T>
struct Counted {
    using value_type = T;
    Budget *budget;
    explicit Counted(Budget &b) noexcept : budget(&b) {}
    template <typename U>
    Counted(const Counted<U> &other) noexcept : budget(other.budget)
    {
    }
    T *allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T) || !budget->take(n * sizeof(T))) throw std::bad_alloc();
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            budget->give(n * sizeof(T));
            throw;
        }
    }
    void deallocate(T *p, size_t n) noexcept
    {
        std::allocator<T>().deallocate(p, n);
        budget->give(n * sizeof(T));
    }
    template <typename U>
    bool operator==(const Counted<U> &other) const noexcept
    {
        return budget == other.budget;
    }
};

template <typename T>
using CountedVector = std::vector<T, Counted<T>>;
using CountedString = std::basic_string<char, std::char_traits<char>, Counted<char>>;

// Orders names by their bytes and finds them by a view, without a copy. The
// tables keyed by names from the input are ordered: no choice of names makes
// a lookup cost more than its comparisons.
struct ByBytes {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A &a, const B &b) const noexcept
    {
        return std::string_view(a) < std::string_view(b);
    }
};

}  // namespace

// The events of one chunk: what the parser's handlers made of it, or why the
// input is refused there. `last`: nothing follows.
struct XmlPull::Batch {
    CountedVector<Item> items;
    CountedVector<Attribute> attributes;
    CountedString arena;
    std::exception_ptr error;
    bool last = false;

    explicit Batch(Budget &budget) : items(Counted<Item>(budget)), attributes(Counted<Attribute>(budget)), arena(Counted<char>(budget)) {}

    void clear()
    {
        // A batch keeps its room for the next chunk's events, not the room
        // one very large tag took.
        emptied(items);
        emptied(attributes);
        emptied(arena);
        error = nullptr;
        last = false;
    }

    // Room in the arena for a tag of `bytes` (its names and values). A large
    // tag is taken in one step, into an arena of just its size and room for
    // the rest of its chunk's events: grown by doubling, as a string grows,
    // the arena would come to twice the tag, and hold the old arena beside
    // the new while it moved.
    void roomFor(size_t bytes)
    {
        const size_t needed = arena.size() + bytes;
        if (bytes < kChunk || needed <= arena.capacity()) return;
        CountedString larger(arena.get_allocator());
        // A chunk's events are at most twice its bytes (a one-byte character
        // of ISO-8859-1 is two in UTF-8).
        larger.reserve(needed + 2 * kChunk);
        larger.append(arena);
        arena.swap(larger);
    }

private:
    static constexpr size_t kKeptRoom = size_t(2) << 20;
    template <typename Container>
    static void emptied(Container &c)
    {
        if (c.capacity() * sizeof(typename Container::value_type) > kKeptRoom) Container(c.get_allocator()).swap(c);
        else c.clear();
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
    using Uris = std::map<CountedString, Uri, ByBytes, Counted<std::pair<const CountedString, Uri>>>;
    using UriRef = Uris::value_type *;  // nodes stay put while the map grows
    // For each prefix declared, the namespaces it is bound to, innermost
    // last (nullptr: the default namespace undeclared); "" is the default.
    using Bindings = CountedVector<UriRef>;
    using Prefixes = std::map<CountedString, Bindings, ByBytes, Counted<std::pair<const CountedString, Bindings>>>;

    Source source;
    std::string ns;                   // the reader's namespace
    std::vector<std::string> others;  // further namespaces the caller names
    std::string rootNamespace, rootName;

    // Everything below that grows with the input draws on this, expat too.
    Budget budget;
    XML_Parser xml = nullptr;
    std::optional<Refusal> refusal;
    size_t depth = 0;              // every open element, skipped ones too
    size_t skipping = 0;           // open elements of another namespace
    unsigned long long fed = 0;    // bytes handed to expat
    Batch *batch = nullptr;        // the batch being filled
    std::vector<char> chunk = std::vector<char>(kChunk);

    // The namespaces in force and the declarations that bind them, each
    // undone at its element's end.
    Uris uris{Counted<Uris::value_type>(budget)};
    std::uint64_t nextUri = 1;
    UriRef xmlUri = nullptr;
    Prefixes prefixes{Counted<Prefixes::value_type>(budget)};
    UriRef defaultUri = nullptr;
    CountedVector<Prefixes::value_type *> declarations{Counted<Prefixes::value_type *>(budget)};
    CountedVector<std::uint32_t> declared{Counted<std::uint32_t>(budget)};  // declarations of each open element
    // Scratch of a tag's prefixed attributes, for the duplicate check.
    using Prefixed = std::pair<std::uint64_t, std::string_view>;
    CountedVector<Prefixed> prefixed{Counted<Prefixed>(budget)};

    // Three batches: one handed out, one ready, one being filled.
    Batch batches[3]{Batch(budget), Batch(budget), Batch(budget)};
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
            refuse(budget.passed() ? memoryBound(budget.limit()) : std::string("内存不足"));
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
        auto it = uris.find(uri);
        const bool added = it == uris.end();
        if (added) it = uris.try_emplace(CountedString(uri, Counted<char>(budget))).first;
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
        // Refused before the URI or the prefix is kept or used.
        if (uri.size() > kMaxNamespaceUri) {
            refuse("命名空间的名称长于 " + std::to_string(kMaxNamespaceUri) + " 字节，超出了读取上限");
            return false;
        }
        if (prefix.size() > kMaxNamespaceUri) {
            refuse("命名空间的前缀长于 " + std::to_string(kMaxNamespaceUri) + " 字节，超出了读取上限");
            return false;
        }
        if (declarations.size() >= kMaxDeclarations) {
            refuse("同时有效的命名空间声明多于 " + std::to_string(kMaxDeclarations) + " 个，超出了读取上限");
            return false;
        }
        auto it = prefixes.find(prefix);
        if (it == prefixes.end())
            it = prefixes.try_emplace(CountedString(prefix, Counted<char>(budget)), Counted<UriRef>(budget)).first;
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
        auto it = prefixes.find(prefix);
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
            if (name.size() > 5 && (prefix.empty() || prefix.find(':') != std::string_view::npos || !startsAsName(prefix))) {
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
            rootNamespace = uri ? std::string(uri->first) : std::string();
            rootName = std::string(local);
        }
        const bool ours = skipping == 0 && uri && uri->second.number == kReaderNamespace;
        if (!ours) ++skipping;
        Batch &b = *batch;
        Item item{Kind::Start, std::uint32_t(b.arena.size()), std::uint32_t(local.size()),
                  std::uint32_t(b.attributes.size()), 0, static_cast<unsigned long long>(XML_GetCurrentByteIndex(xml))};
        if (ours) {
            size_t bytes = local.size();
            for (const XML_Char **a = atts; *a; a += 2) bytes += std::strlen(a[0]) + std::strlen(a[1]);
            b.roomFor(bytes);
            b.arena += local;
        }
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

    // Comments, declarations, markup of CDATA sections and blanks outside
    // the root: passed over.
    static void onOther(void *data, const XML_Char *, int) { of(data).whole(); }

    // Processing instructions are passed over too, but their target is a
    // name without a colon, as namespace-aware readers hold it.
    static void onInstruction(void *data, const XML_Char *target, const XML_Char *)
    {
        Parser &p = of(data);
        if (p.whole() && std::strchr(target, ':')) p.refuse(notWellFormed(XML_ERROR_INVALID_TOKEN));
    }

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
                // A tag of megabytes in hand (expat holds it unreported from
                // its start): from here on the part may hold what such a tag
                // costs beyond the bound.
                if (fed - static_cast<unsigned long long>(XML_GetCurrentByteIndex(xml)) > kLargeTag) budget.allowLargeTag();
                const size_t got = source(chunk.data(), chunk.size());
                fed += got;
                b->last = got == 0;
                const Charging charging(budget);
                if (XML_Parse(xml, chunk.data(), int(got), b->last) != XML_STATUS_OK || refusal) {
                    if (refusal) throw *refusal;
                    // Expat meets the budget as memory it cannot have.
                    if (budget.passed()) throw here(memoryBound(budget.limit()));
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
    XML_Parser xml = nullptr;
    {
        const Charging charging(p->budget);
        xml = XML_ParserCreate_MM(nullptr, &kBudgetMemory, nullptr);
    }
    if (!xml) throw std::bad_alloc();
    p->xml = xml;
    XML_SetUserData(xml, p);
    XML_SetElementHandler(xml, &Parser::onStart, &Parser::onEnd);
    XML_SetCharacterDataHandler(xml, &Parser::onText);
    XML_SetDefaultHandlerExpand(xml, &Parser::onOther);
    XML_SetProcessingInstructionHandler(xml, &Parser::onInstruction);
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
                        text->append(batch_->arena.data() + item.at, item.size);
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

size_t XmlPull::memoryPeak() const { return parser_->budget.peak(); }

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
