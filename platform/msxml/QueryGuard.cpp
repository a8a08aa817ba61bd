#include "platform/msxml/QueryGuard.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <deque>
#include <utility>

namespace msxml::detail {

namespace {

// What an element's string value costs per node below it, against one node
// visit of a step: the evaluation walks the subtree and copies its texts
// into a new string (measured: 35 to 70 ns a node, where a visit is 20).
constexpr double kStringValueWeight = 3;

// Subtrees of at least this many nodes keep their measure for the rest of
// the follow; smaller ones are walked again when asked, which costs less
// than keeping a table entry for every element of a flat document.
constexpr double kKeptSubtree = 64;

// Thrown when the count passes the bound: nothing after it needs counting.
struct PastBound {};

// A table keyed by the address of one of pugixml's nodes or attributes, in
// one flat array (open addressing): the guard looks up as many nodes as it
// walks, where a node-based map costs an allocation and a cache miss each.
// The keys are addresses, never a document's texts.
template <class V>
class NodeTable {
public:
    V *find(const void *key)
    {
        if (used_ == 0) return nullptr;
        for (size_t i = slot(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }

    // The value of key, made from `fresh` when it was not there; whether it was added.
    std::pair<V *, bool> emplace(const void *key, const V &fresh)
    {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        size_t i = slot(key);
        for (; slots_[i].key; i = (i + 1) & mask_)
            if (slots_[i].key == key) return {&slots_[i].value, false};
        slots_[i] = {key, fresh};
        ++used_;
        return {&slots_[i].value, true};
    }

    void reserve(size_t n)
    {
        while (n * 2 > slots_.size()) grow();
    }

private:
    struct Slot {
        const void *key = nullptr;
        V value{};
    };

    size_t slot(const void *key) const
    {
        uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return size_t(x) & mask_;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (const Slot &s : old)
            if (s.key) emplace(s.key, s.value);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

// A node a step reached, and `m`: how many times, over all the evaluations
// of the path, it is reached before duplicates are dropped (so its
// predicates are tested m times); after they are dropped, in how many
// evaluations it is.
struct Item {
    pugi::xpath_node node;
    double m;
};
static_assert(std::is_trivially_copyable_v<Item>);

// The nodes a step reached, in one array grown with realloc: a wide node's
// array grows in place (a large block is remapped, not copied, and the pages
// already filled are not touched again), where a vector's doubling copied
// it and faulted in fresh pages each time, which cost more than the walk.
class Items {
public:
    Items() = default;
    Items(std::initializer_list<Item> items)
    {
        for (const Item &it : items) push_back(it);
    }
    Items(const Items &other) { *this = other; }
    Items(Items &&other) noexcept { swap(other); }
    Items &operator=(const Items &other)
    {
        if (this != &other) {
            size_ = 0;
            reserve(other.size_);
            if (other.size_) std::memcpy(data_, other.data_, other.size_ * sizeof(Item));
            size_ = other.size_;
        }
        return *this;
    }
    Items &operator=(Items &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~Items() { std::free(data_); }

    void push_back(const Item &it)
    {
        if (size_ == capacity_) reserve(capacity_ < 16 ? 16 : capacity_ * 2);
        data_[size_++] = it;
    }
    void reserve(size_t n)
    {
        if (n <= capacity_) return;
        void *grown = std::realloc(data_, n * sizeof(Item));
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<Item *>(grown);
        capacity_ = n;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Item *begin() { return data_; }
    Item *end() { return data_ + size_; }
    const Item *begin() const { return data_; }
    const Item *end() const { return data_ + size_; }
    std::reverse_iterator<const Item *> rbegin() const { return std::reverse_iterator<const Item *>(end()); }
    std::reverse_iterator<const Item *> rend() const { return std::reverse_iterator<const Item *>(begin()); }
    Item &operator[](size_t i) { return data_[i]; }
    const Item &front() const { return data_[0]; }
    Item &back() { return data_[size_ - 1]; }

private:
    void swap(Items &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    Item *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

double total(const Items &items)
{
    double m = 0;
    for (const Item &it : items) m += it.m;
    return m;
}

const void *keyOf(const pugi::xml_node &n) { return n.internal_object(); }

// Whether pugixml's evaluation of a step stops at the first node it finds
// from each context: only the last step of a test of a node's presence, and
// only where the step has no predicate, or one alone that is the number 1
// (which pugixml takes as "the first node"). A search ("//") with that one
// is not made a search for the first node: pugixml lists every node below
// and takes the first child of each. With any other predicate, pugixml lists
// every node the step walks and then tests them.
bool stopsAtFirst(const StepWork &s, bool lastOfPresence)
{
    if (!lastOfPresence) return false;
    if (s.predicates == StepWork::Predicates::None) return true;
    return s.predicates == StepWork::Predicates::FirstNode && s.axis != Axis::Descendant;
}

// Follows paths over the tree, each step once over the distinct nodes the
// step before reached, counting what the evaluation would visit: a node
// reached m times costs m times what its step walks from it.
class Follower {
public:
    explicit Follower(double bound) : left_(bound) {}

    void branch(const PathWork &path, const pugi::xpath_node &context)
    {
        const Items start{{context, 1}};
        Items store;
        follow(path, start, 1, false, store, false);
    }

private:
    void charge(double visits)
    {
        left_ -= visits;
        if (!(left_ >= 0)) throw PastBound{};
    }

    // Follows path `evaluations` times from the nodes of `from` (each as
    // often as its m says); gives what the last step reaches: `from` itself
    // where no step made anything new, else `store`. A test of a node's
    // presence (`presence`) stops at the first node its last step finds
    // where pugixml's evaluation does (stopsAtFirst). Where the caller
    // does not read what the last step reaches (`keepLast` false) and that
    // step has no predicate, its nodes are counted, not kept.
    const Items &follow(const PathWork &path, const Items &from, double evaluations, bool presence, Items &store,
                        bool keepLast = true)
    {
        const Items *cur = &from;
        for (size_t i = 0; i < path.steps.size() && !cur->empty(); ++i) {
            const StepWork &s = path.steps[i];
            if (s.axis == Axis::Self) {
                // The same nodes, each as often: no predicate follows ".".
                charge(total(*cur));
                continue;
            }
            const bool last = i + 1 == path.steps.size();
            const bool keep = keepLast || !last || !s.tests.empty() || s.ownValue;
            Items reached = step(s, *cur, evaluations, stopsAtFirst(s, presence && last), keep);
            predicates(s, reached);
            // Within one evaluation a node is there once.
            for (Item &it : reached) it.m = std::min(it.m, evaluations);
            store = std::move(reached);
            cur = &store;
        }
        return *cur;
    }

    Items step(const StepWork &s, const Items &cur, double evaluations, bool stopAtFirst, bool keep)
    {
        Items out;
        switch (s.axis) {
        case Axis::Self:  // follow takes "." itself, without a copy
            return out;
        case Axis::Parent: {
            // Children of one parent come together: the parent just added is
            // tried before the table.
            NodeTable<size_t> at;
            for (const Item &it : cur) {
                charge(it.m);
                const pugi::xml_node p = it.node.attribute() ? it.node.parent() : it.node.node().parent();
                if (!p) continue;
                if (!out.empty() && out.back().node.node() == p) {
                    out.back().m += it.m;
                    continue;
                }
                const auto [where, added] = at.emplace(keyOf(p), out.size());
                if (added) out.push_back({pugi::xpath_node(p), it.m});
                else out[*where].m += it.m;
            }
            return out;
        }
        case Axis::Root: {
            charge(evaluations);
            const pugi::xpath_node &x = cur.front().node;
            return Items{{pugi::xpath_node((x.attribute() ? x.parent() : x.node()).root()), evaluations}};
        }
        case Axis::Child:
            for (const Item &it : cur) {
                if (it.node.attribute()) continue;
                double walked = 0;
                for (pugi::xml_node c = it.node.node().first_child(); c; c = c.next_sibling()) {
                    if (++walked == 65536) {  // a very wide node is counted as it is walked
                        charge(it.m * walked);
                        walked = 0;
                    }
                    if (!passesNodeTest(s, c)) continue;
                    if (keep) out.push_back({pugi::xpath_node(c), it.m});
                    if (stopAtFirst) break;
                }
                charge(it.m * walked);
            }
            return out;
        case Axis::Attribute:
        case Axis::Attributes:
            for (const Item &it : cur) {
                if (it.node.attribute()) continue;
                const pugi::xml_node n = it.node.node();
                double walked = 0;
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    ++walked;
                    if (s.axis == Axis::Attributes) {
                        if (keep) out.push_back({pugi::xpath_node(a, n), it.m});
                    } else if (std::strcmp(a.name(), s.name.c_str()) == 0) {
                        // A named attribute is looked up: the first is the one.
                        if (keep) out.push_back({pugi::xpath_node(a, n), it.m});
                        break;
                    }
                }
                charge(it.m * walked);
            }
            return out;
        case Axis::Siblings:
            // count(preceding-sibling::x) or count(following-sibling::x):
            // at most every sibling, each time the node is tested.
            for (const Item &it : cur) {
                const pugi::xml_node n = it.node.attribute() ? pugi::xml_node() : it.node.node();
                if (n && n.parent()) charge(it.m * children(n.parent()));
            }
            return out;
        case Axis::Descendant:
            return stopAtFirst ? searchFirst(s, cur) : descend(s, cur);
        }
        return out;
    }

    // A search that stops at the first node it finds below each context.
    // What a search walked below a node, and whether it found one there, is
    // kept for every node whose part of the walk was large (kKeptSubtree),
    // and a later search that reaches that node takes it without walking it
    // again: so contexts below one another, met in any order, cost one walk.
    Items searchFirst(const StepWork &s, const Items &cur)
    {
        struct Searched {
            double walked = 0;  // the nodes below it the search walked
            bool found = false;
        };
        struct Open {
            pugi::xml_node node;
            double walkedAt;  // the walk's count when it went below the node
        };
        NodeTable<Searched> searched;
        std::vector<Open> open;
        Items out;
        for (auto it = cur.rbegin(); it != cur.rend(); ++it) {
            charge(it->m);
            if (it->node.attribute()) continue;
            const pugi::xml_node top = it->node.node();
            if (const Searched *known = searched.find(keyOf(top))) {
                charge(it->m * known->walked);
                if (known->found) out.push_back(*it);
                continue;
            }
            double walked = 0, charged = 0;
            pugi::xml_node found;
            open.clear();
            pugi::xml_node n = top.first_child();
            while (n) {
                ++walked;
                if (passesNodeTest(s, n)) {
                    found = n;
                    break;
                }
                if (n.first_child()) {
                    const Searched *below = searched.find(keyOf(n));
                    if (!below) {
                        open.push_back({n, walked});
                        n = n.first_child();
                        continue;
                    }
                    walked += below->walked;
                    if (below->found) {
                        found = n;  // a node below n: the search's first, as n's was
                        break;
                    }
                }
                if (walked - charged >= 65536) {  // a very large subtree is counted as it is walked
                    charge(it->m * (walked - charged));
                    charged = walked;
                }
                while (!n.next_sibling()) {
                    n = n.parent();
                    if (n == top) break;
                    // Every node below n was walked, and none found.
                    if (walked - open.back().walkedAt >= kKeptSubtree)
                        searched.emplace(keyOf(n), Searched{walked - open.back().walkedAt, false});
                    open.pop_back();
                }
                n = n == top ? pugi::xml_node() : n.next_sibling();
            }
            // A node still open holds the node found, and nothing before it:
            // its own search walks what this one walked below it, and finds it.
            if (found)
                for (const Open &o : open)
                    if (walked - o.walkedAt >= kKeptSubtree) searched.emplace(keyOf(o.node), Searched{walked - o.walkedAt, true});
            searched.emplace(keyOf(top), Searched{walked, bool(found)});
            charge(it->m * (walked - charged));
            if (found) out.push_back({pugi::xpath_node(found), it->m});
        }
        return out;
    }

    // The nodes below the contexts and the contexts themselves, each walked
    // once however many contexts it is below: a node's count is the sum of
    // the counts of the contexts above it (and of itself). A walk that meets
    // the start of an earlier one (a context found before the one above it)
    // takes it in without walking it: the earlier walk's nodes get the count
    // above its start added, once every walk is done, through the chain of
    // walks that took one another in, so contexts met innermost first cost
    // one step each, not a copy of every walk below them.
    Items descend(const StepWork &s, const Items &cur)
    {
        struct Context {
            double m = 0;
            bool covered = false;  // walked over, or the start of a walk
            int32_t walk = -1;     // the walk it starts, while no later walk has taken it in
        };
        struct Walk {
            double nodes = 0;
            int32_t into = -1;  // the walk that took it in
            double added = 0;   // the count above its start in that walk
        };
        Items out;
        std::vector<int32_t> foundBy;  // the walk that found each node of out
        NodeTable<Context> contexts;
        contexts.reserve(cur.size());
        for (const Item &it : cur) {
            if (it.node.attribute()) {
                // An attribute is its own descendant-or-self, and has no others.
                charge(it.m);
                if (s.test == NodeTest::Any) {
                    out.push_back(it);
                    foundBy.push_back(-1);
                }
            } else {
                contexts.emplace(keyOf(it.node.node()), Context{}).first->m += it.m;
            }
        }
        std::vector<Walk> walks;
        std::vector<double> above;  // the count of each node on the way down, top first
        for (const Item &it : cur) {
            if (it.node.attribute()) continue;
            const pugi::xml_node top = it.node.node();
            Context &start = *contexts.find(keyOf(top));
            if (start.covered) continue;
            start.covered = true;
            const int32_t w = int32_t(walks.size());
            start.walk = w;
            walks.push_back(Walk{});
            charge(start.m);
            walks[size_t(w)].nodes = 1;
            if (passesNodeTest(s, top)) {
                out.push_back({pugi::xpath_node(top), start.m});
                foundBy.push_back(w);
            }
            above.assign(1, start.m);
            pugi::xml_node n = top.first_child();
            while (n) {
                double m = above.back();
                bool takenIn = false;
                if (Context *c = contexts.find(keyOf(n))) {
                    if (c->walk >= 0) {
                        Walk &earlier = walks[size_t(c->walk)];
                        charge(m * earlier.nodes);
                        earlier.into = w;
                        earlier.added = m;
                        walks[size_t(w)].nodes += earlier.nodes;
                        c->walk = -1;
                        takenIn = true;
                    } else {
                        c->covered = true;
                        m += c->m;
                    }
                }
                if (!takenIn) {
                    charge(m);
                    walks[size_t(w)].nodes += 1;
                    if (passesNodeTest(s, n)) {
                        out.push_back({pugi::xpath_node(n), m});
                        foundBy.push_back(w);
                    }
                    if (n.first_child()) {
                        above.push_back(m);
                        n = n.first_child();
                        continue;
                    }
                }
                while (!n.next_sibling()) {
                    n = n.parent();
                    above.pop_back();
                    if (n == top) break;
                }
                n = n == top ? pugi::xml_node() : n.next_sibling();
            }
        }
        // A walk taken in was started before the one that took it in, so
        // from the last walk back each one's chain above it is known.
        std::vector<double> addedAbove(walks.size(), 0.0);
        for (size_t w = walks.size(); w-- > 0;)
            if (walks[w].into >= 0) addedAbove[w] = walks[w].added + addedAbove[size_t(walks[w].into)];
        for (size_t i = 0; i < out.size(); ++i)
            if (foundBy[i] >= 0) out[i].m += addedAbove[size_t(foundBy[i])];
        return out;
    }

    // The predicates of s, each tested on every node the step reached as
    // many times as it reached it.
    void predicates(const StepWork &s, const Items &tested)
    {
        if (tested.empty() || (s.tests.empty() && !s.ownValue)) return;
        if (s.ownValue) chargeValues(tested);
        const double evaluations = total(tested);
        std::vector<bool> paired(s.tests.size(), false);
        for (const auto &[l, r] : s.setComparisons) paired[l] = paired[r] = true;
        Items store;
        for (size_t i = 0; i < s.tests.size(); ++i) {
            if (paired[i]) continue;
            const PathWork &test = s.tests[i];
            const Items &reached = follow(test, tested, evaluations, !test.valued, store, test.valued);
            if (test.valued) chargeValues(reached);
        }
        // Two node sets compared: every string value of one against every
        // one of the other, in each evaluation, so each is followed from
        // each node apart.
        for (const auto &[l, r] : s.setComparisons) {
            Shared &left = shared(s.tests[l]);
            Shared &right = shared(s.tests[r]);
            for (const Item &it : tested) {
                const Apart a = followApart(s.tests[l], left, it);
                const Apart b = followApart(s.tests[r], right, it);
                charge(it.m * (a.nodes * b.values + b.nodes * a.values));
            }
        }
    }

    // What one evaluation of a path from one node walks, and the nodes it
    // finds with their string values.
    struct Apart {
        double walked = 0;
        double nodes = 0;
        double values = 0;
    };

    // The outcomes of a path that starts at the parent or the root, by the
    // node it starts from, kept for the rest of the follow. A path that
    // starts at the node tested starts from a node of its own each time, and
    // keeps nothing.
    struct Shared {
        const PathWork *path = nullptr;
        Axis start = Axis::Self;  // Parent or Root: kept by the node it starts from
        const char *oneAttribute = nullptr;  // the path is one attribute by name: looked up in place
        NodeTable<Apart> from;
        // The last one asked for: siblings come one after another.
        const void *lastFrom = nullptr;
        Apart last;
    };

    Shared &shared(const PathWork &path)
    {
        for (Shared &s : shared_)
            if (s.path == &path) return s;
        Shared &s = shared_.emplace_back();
        s.path = &path;
        if (!path.steps.empty()) {
            const StepWork &first = path.steps.front();
            if (first.axis == Axis::Parent || first.axis == Axis::Root) s.start = first.axis;
            if (path.steps.size() == 1 && first.axis == Axis::Attribute && first.tests.empty() && !first.ownValue)
                s.oneAttribute = first.name.c_str();
        }
        return s;
    }

    // Follows path from the node of `it` alone, charging its walk as many
    // times as the node is tested. A path that starts by going up or at the
    // root walks the same from every child of one parent (from every node),
    // so it is followed once for each parent (once) and its outcome charged
    // again for the others: siblings compared with what their parent holds
    // cost the guard one walk, where the evaluation walks it for each.
    Apart followApart(const PathWork &path, Shared &kept, const Item &it)
    {
        const bool attribute = bool(it.node.attribute());
        const pugi::xml_node owner = attribute ? it.node.parent() : it.node.node();
        if (kept.oneAttribute) {
            // One attribute by name, the commonest side: looked up in place.
            Apart a;
            if (!attribute) {
                for (pugi::xml_attribute at = owner.first_attribute(); at; at = at.next_attribute()) {
                    ++a.walked;
                    if (std::strcmp(at.name(), kept.oneAttribute) == 0) {
                        a.nodes = a.values = 1;
                        break;
                    }
                }
            }
            charge(it.m * a.walked);
            return a;
        }
        // An attribute's parent is its element.
        const void *from = kept.start == Axis::Parent ? (attribute ? keyOf(owner) : keyOf(owner.parent()))
                           : kept.start == Axis::Root ? keyOf(owner.root())
                                                      : nullptr;
        if (from) {
            const Apart *found = from == kept.lastFrom ? &kept.last : kept.from.find(from);
            if (found) {
                charge(it.m * found->walked);
                kept.lastFrom = from;
                kept.last = *found;
                return kept.last;
            }
        }
        const double before = left_;
        Apart a;
        // The start outlives the follow: a path of "." gives it back.
        const Items start{{it.node, 1}};
        Items store;
        const Items &reached = follow(path, start, 1, false, store);
        a.nodes = double(reached.size());
        a.values = values(reached);
        a.walked = before - left_;
        charge((it.m - 1) * a.walked);
        if (from) kept.from.emplace(from, a);
        return a;
    }

    // The string values of the nodes reached, each as many times as reached.
    void chargeValues(const Items &items)
    {
        // From the last: a walk reaches nodes above those below them, and a
        // subtree measured first is not walked again for the one above it.
        for (auto it = items.rbegin(); it != items.rend(); ++it) charge(it->m * stringValue(it->node));
    }

    double values(const Items &items)
    {
        double sum = 0;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            sum += stringValue(it->node);
            if (sum > left_) throw PastBound{};
        }
        return sum;
    }

    double stringValue(const pugi::xpath_node &x)
    {
        if (x.attribute()) return 1;
        const pugi::xml_node n = x.node();
        if (n.type() != pugi::node_element && n.type() != pugi::node_document) return 1;
        return kStringValueWeight * subtree(n);
    }

    // The nodes of top's subtree, top included. Every subtree of at least
    // kKeptSubtree nodes met on the way (top's and those below it) keeps its
    // measure for the rest of the follow, and a walk that meets one adds it
    // without walking it; so however the measures asked for nest, a node is
    // walked once, or again only inside a small subtree.
    double subtree(const pugi::xml_node &top)
    {
        const pugi::xml_node only = top.first_child();
        if (!only) return 1;
        if (!only.first_child() && !only.next_sibling()) return 2;  // an element of one text, the commonest
        if (const double *known = subtrees_.find(keyOf(top))) return *known;
        opened_.assign(1, 0.0);  // the count before each open node, top first
        double count = 1;
        pugi::xml_node n = top.first_child();
        while (true) {
            const double *known = n.first_child() ? subtrees_.find(keyOf(n)) : nullptr;
            if (known) {
                count += *known;
            } else {
                ++count;
                if (count > left_ + 1) throw PastBound{};
                if (n.first_child()) {
                    opened_.push_back(count - 1);
                    n = n.first_child();
                    continue;
                }
            }
            while (!n.next_sibling()) {
                n = n.parent();
                const double size = count - opened_.back();
                opened_.pop_back();
                if (size >= kKeptSubtree) subtrees_.emplace(keyOf(n), size);
                if (n == top) return count;
            }
            n = n.next_sibling();
        }
    }

    // The children of parent, counted once for the follow.
    double children(const pugi::xml_node &parent)
    {
        if (parent == lastParent_) return lastChildren_;
        const auto [where, added] = children_.emplace(keyOf(parent), 0.0);
        if (added) {
            double count = 0;
            for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) ++count;
            *where = count;
        }
        lastParent_ = parent;
        lastChildren_ = *where;
        return lastChildren_;
    }

    double left_;
    std::deque<Shared> shared_;  // a deque: references to those made stay good
    NodeTable<double> subtrees_;
    std::vector<double> opened_;
    NodeTable<double> children_;
    pugi::xml_node lastParent_;
    double lastChildren_ = 0;
};

}  // namespace

bool passesNodeTest(const StepWork &s, const pugi::xml_node &n)
{
    switch (s.test) {
    case NodeTest::Any: return true;
    case NodeTest::Name: return n.type() == pugi::node_element && std::strcmp(n.name(), s.name.c_str()) == 0;
    case NodeTest::Prefix: return n.type() == pugi::node_element && std::strncmp(n.name(), s.name.c_str(), s.name.size()) == 0;
    case NodeTest::Element: return n.type() == pugi::node_element;
    case NodeTest::Text: return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    case NodeTest::Comment: return n.type() == pugi::node_comment;
    case NodeTest::Instruction: return n.type() == pugi::node_pi;
    }
    return true;
}

bool workWithinBound(const std::vector<PathWork> &branches, const pugi::xpath_node &context, double bound)
{
    Follower follower(bound);
    try {
        for (const PathWork &branch : branches) follower.branch(branch, context);
    } catch (const PastBound &) {
        return false;
    }
    return true;
}

}  // namespace msxml::detail
