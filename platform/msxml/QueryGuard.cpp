#include "platform/msxml/QueryGuard.h"
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace msxml::detail {

namespace {

// What an element's string value costs per node below it, against one node
// visit of a step: the evaluation walks the subtree and copies its texts
// into a new string (measured: 35 to 70 ns a node, where a visit is 20).
constexpr double kStringValueWeight = 3;

// Thrown when the count passes the bound: nothing after it needs counting.
struct PastBound {};

// A node a step reached, and `m`: how many times, over all the evaluations
// of the path, it is reached before duplicates are dropped (so its
// predicates are tested m times); after they are dropped, in how many
// evaluations it is.
struct Item {
    pugi::xpath_node node;
    double m;
};
using Items = std::vector<Item>;

bool matches(const StepWork &s, const pugi::xml_node &n)
{
    switch (s.test) {
    case NodeTest::Any: return true;
    case NodeTest::Name: return n.type() == pugi::node_element && s.name == n.name();
    case NodeTest::Prefix: return n.type() == pugi::node_element && std::strncmp(n.name(), s.name.c_str(), s.name.size()) == 0;
    case NodeTest::Element: return n.type() == pugi::node_element;
    case NodeTest::Text: return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    case NodeTest::Comment: return n.type() == pugi::node_comment;
    case NodeTest::Instruction: return n.type() == pugi::node_pi;
    }
    return true;
}

double total(const Items &items)
{
    double m = 0;
    for (const Item &it : items) m += it.m;
    return m;
}

// Follows paths over the tree, each step once over the distinct nodes the
// step before reached, counting what the evaluation would visit: a node
// reached m times costs m times what its step walks from it.
class Follower {
public:
    explicit Follower(double bound) : left_(bound) {}

    void branch(const PathWork &path, const pugi::xpath_node &context)
    {
        follow(path, Items{{context, 1}}, 1, false);
    }

private:
    void charge(double visits)
    {
        left_ -= visits;
        if (!(left_ >= 0)) throw PastBound{};
    }

    // Follows path `evaluations` times from the nodes of `from` (each as
    // often as its m says); gives what the last step reaches. A test of a
    // node's presence (`presence`) stops at the first node its last step
    // finds, when no predicate follows it.
    Items follow(const PathWork &path, Items cur, double evaluations, bool presence)
    {
        for (size_t i = 0; i < path.steps.size() && !cur.empty(); ++i) {
            const StepWork &s = path.steps[i];
            const bool stopAtFirst = presence && i + 1 == path.steps.size() && s.tests.empty() && !s.ownValue;
            Items reached = step(s, cur, evaluations, stopAtFirst);
            predicates(s, reached);
            // Within one evaluation a node is there once.
            for (Item &it : reached) it.m = std::min(it.m, evaluations);
            cur = std::move(reached);
        }
        return cur;
    }

    Items step(const StepWork &s, const Items &cur, double evaluations, bool stopAtFirst)
    {
        Items out;
        switch (s.axis) {
        case Axis::Self:
            charge(total(cur));
            return cur;
        case Axis::Parent: {
            std::unordered_map<const void *, size_t> at;
            for (const Item &it : cur) {
                charge(it.m);
                const pugi::xml_node p = it.node.attribute() ? it.node.parent() : it.node.node().parent();
                if (!p) continue;
                const auto [where, added] = at.emplace(p.internal_object(), out.size());
                if (added) out.push_back({pugi::xpath_node(p), it.m});
                else out[where->second].m += it.m;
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
                    if (!matches(s, c)) continue;
                    out.push_back({pugi::xpath_node(c), it.m});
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
                        out.push_back({pugi::xpath_node(a, n), it.m});
                    } else if (s.name == a.name()) {
                        // A named attribute is looked up: the first is the one.
                        out.push_back({pugi::xpath_node(a, n), it.m});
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
    // The contexts are taken from the last: a search below one that is below
    // another is done first, and the search above it takes its outcome
    // (what it walked, whether it found a node) without walking it again.
    Items searchFirst(const StepWork &s, const Items &cur)
    {
        struct Searched {
            double walked;  // the nodes below the context it walked
            bool found;
        };
        std::unordered_map<const void *, Searched> searched;
        Items out;
        for (auto it = cur.rbegin(); it != cur.rend(); ++it) {
            charge(it->m);
            if (it->node.attribute()) continue;
            const pugi::xml_node top = it->node.node();
            double walked = 0, charged = 0;
            bool found = false;
            pugi::xml_node n = top.first_child();
            while (n) {
                ++walked;
                if (matches(s, n)) {
                    out.push_back({pugi::xpath_node(n), it->m});
                    found = true;
                    break;
                }
                if (n.first_child()) {
                    const auto below = searched.find(n.internal_object());
                    if (below == searched.end()) {
                        n = n.first_child();
                        continue;
                    }
                    walked += below->second.walked;
                    if (below->second.found) {
                        found = true;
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
                }
                n = n == top ? pugi::xml_node() : n.next_sibling();
            }
            searched.emplace(top.internal_object(), Searched{walked, found});
            charge(it->m * (walked - charged));
        }
        return out;
    }

    // The nodes below the contexts and the contexts themselves, each walked
    // once however many contexts it is below: a node's count is the sum of
    // the counts of the contexts above it (and of itself). A walk that meets
    // the start of an earlier one (a context found before the one above it)
    // takes it in: the nodes of the earlier walk get the counts above it
    // added.
    Items descend(const StepWork &s, const Items &cur)
    {
        struct Context {
            double m = 0;
            bool covered = false;  // walked over, or the start of a walk
            int walk = -1;         // the walk it starts, while no later walk has taken it in
        };
        struct Walk {
            std::vector<std::pair<size_t, size_t>> ranges;  // of out
            double nodes = 0;
        };
        Items out;
        std::unordered_map<const void *, Context> contexts;
        contexts.reserve(cur.size());
        for (const Item &it : cur) {
            if (it.node.attribute()) {
                // An attribute is its own descendant-or-self, and has no others.
                charge(it.m);
                if (s.test == NodeTest::Any) out.push_back(it);
            } else {
                contexts[it.node.node().internal_object()].m += it.m;
            }
        }
        std::vector<Walk> walks;
        std::vector<double> above;  // the count of each node on the way down, top first
        for (const Item &it : cur) {
            if (it.node.attribute()) continue;
            const pugi::xml_node top = it.node.node();
            Context &start = contexts[top.internal_object()];
            if (start.covered) continue;
            start.covered = true;
            start.walk = int(walks.size());
            Walk walk;
            const size_t from = out.size();
            charge(start.m);
            walk.nodes = 1;
            if (matches(s, top)) out.push_back({pugi::xpath_node(top), start.m});
            above.assign(1, start.m);
            pugi::xml_node n = top.first_child();
            while (n) {
                double m = above.back();
                bool takenIn = false;
                if (const auto found = contexts.find(n.internal_object()); found != contexts.end()) {
                    Context &c = found->second;
                    if (c.walk >= 0) {
                        Walk &earlier = walks[size_t(c.walk)];
                        charge(m * earlier.nodes);
                        for (const auto &[b, e] : earlier.ranges)
                            for (size_t i = b; i < e; ++i) out[i].m += m;
                        walk.nodes += earlier.nodes;
                        walk.ranges.insert(walk.ranges.end(), earlier.ranges.begin(), earlier.ranges.end());
                        earlier.ranges.clear();
                        c.walk = -1;
                        takenIn = true;
                    } else {
                        c.covered = true;
                        m += c.m;
                    }
                }
                if (!takenIn) {
                    charge(m);
                    ++walk.nodes;
                    if (matches(s, n)) out.push_back({pugi::xpath_node(n), m});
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
            walk.ranges.emplace_back(from, out.size());
            walks.push_back(std::move(walk));
        }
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
        for (size_t i = 0; i < s.tests.size(); ++i) {
            if (paired[i]) continue;
            const PathWork &test = s.tests[i];
            const Items reached = follow(test, tested, evaluations, !test.valued);
            if (test.valued) chargeValues(reached);
        }
        // Two node sets compared: every string value of one against every
        // one of the other, in each evaluation, so each is followed from
        // each node apart.
        for (const auto &[l, r] : s.setComparisons) {
            for (const Item &it : tested) {
                const Apart left = followApart(s.tests[l], it);
                const Apart right = followApart(s.tests[r], it);
                charge(it.m * (left.nodes * right.values + right.nodes * left.values));
            }
        }
    }

    // What one evaluation of a path from one node walks, and the nodes it
    // finds with their string values.
    struct Apart {
        double walked;
        double nodes;
        double values;
    };

    // Follows path from the node of `it` alone, charging its walk as many
    // times as the node is tested. A path that starts by going up or at the
    // root walks the same from every child of one parent (from every node),
    // so it is followed once for each parent (once) and its outcome charged
    // again for the others: siblings compared with what their parent holds
    // cost the guard one walk, where the evaluation walks it for each.
    Apart followApart(const PathWork &path, const Item &it)
    {
        const pugi::xml_node owner = it.node.attribute() ? it.node.parent() : it.node.node();
        const void *from = it.node.attribute() ? static_cast<const void *>(it.node.attribute().internal_object())
                                               : static_cast<const void *>(owner.internal_object());
        if (!path.steps.empty()) {
            // An attribute's parent is its element.
            if (path.steps.front().axis == Axis::Parent)
                from = it.node.attribute() ? owner.internal_object() : owner.parent().internal_object();
            else if (path.steps.front().axis == Axis::Root) from = owner.root().internal_object();
        }
        const std::pair<const PathWork *, const void *> key(&path, from);
        if (const auto found = apart_.find(key); found != apart_.end()) {
            charge(it.m * found->second.walked);
            return found->second;
        }
        const double before = left_;
        const Items reached = follow(path, Items{{it.node, 1}}, 1, false);
        Apart a{before - left_, double(reached.size()), values(reached)};
        charge((it.m - 1) * a.walked);
        apart_.emplace(key, a);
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

    // The nodes of n's subtree, n included; kept for the rest of the follow.
    double subtree(const pugi::xml_node &top)
    {
        if (!top.first_child()) return 1;
        if (const auto found = subtrees_.find(top.internal_object()); found != subtrees_.end()) return found->second;
        double count = 1;
        pugi::xml_node n = top.first_child();
        while (n) {
            const auto found = n.first_child() ? subtrees_.find(n.internal_object()) : subtrees_.end();
            if (found != subtrees_.end()) {
                count += found->second;
            } else {
                ++count;
                if (count > left_ + 1) throw PastBound{};
                if (n.first_child()) {
                    n = n.first_child();
                    continue;
                }
            }
            while (!n.next_sibling()) {
                n = n.parent();
                if (n == top) break;
            }
            n = n == top ? pugi::xml_node() : n.next_sibling();
        }
        subtrees_.emplace(top.internal_object(), count);
        return count;
    }

    // The children of parent, counted once for the follow.
    double children(const pugi::xml_node &parent)
    {
        const auto [where, added] = children_.emplace(parent.internal_object(), 0.0);
        if (added) {
            double count = 0;
            for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) ++count;
            where->second = count;
        }
        return where->second;
    }

    struct PairHash {
        size_t operator()(const std::pair<const PathWork *, const void *> &k) const
        {
            return std::hash<const void *>()(k.first) * 31 + std::hash<const void *>()(k.second);
        }
    };

    double left_;
    std::unordered_map<std::pair<const PathWork *, const void *>, Apart, PairHash> apart_;
    std::unordered_map<const void *, double> subtrees_;
    std::unordered_map<const void *, double> children_;
};

}  // namespace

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
