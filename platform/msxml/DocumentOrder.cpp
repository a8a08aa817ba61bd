#include "platform/msxml/DocumentOrder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace msxml::detail {

namespace {

// The part of the tree that holds a set: each node of the set and every
// ancestor of one, each once, with the children (attributes) of each that
// are in this part, linked in the order they were met until put in document
// order.
struct Marked {
    pugi::xml_node node;       // empty for an attribute
    pugi::xml_attribute attr;  // the attribute, for an attribute
    int32_t parent = -1;
    int32_t firstChild = -1, childCount = 0;  // marked children
    int32_t firstAttr = -1, attrCount = 0;    // marked attributes
    int32_t next = -1;                        // the next marked sibling (attribute)
    int32_t inSet = 0;                        // how many times the set holds it
};

class Trie {
public:
    explicit Trie(size_t size)
    {
        marks_.reserve(2 * size + 8);
        index_.reserve(2 * size + 8);
    }

    void add(const pugi::xpath_node &x)
    {
        if (const pugi::xml_attribute a = x.attribute()) {
            const auto [it, added] = index_.try_emplace(a.internal_object(), int32_t(marks_.size()));
            const int32_t found = it->second;
            if (added) {
                Marked m;
                m.attr = a;
                marks_.push_back(m);
                const int32_t owner = mark(x.parent());
                Marked &o = marks_[size_t(owner)];
                marks_[size_t(found)].parent = owner;
                marks_[size_t(found)].next = o.firstAttr;
                o.firstAttr = found;
                ++o.attrCount;
            }
            ++marks_[size_t(found)].inSet;
        } else if (const pugi::xml_node n = x.node()) {
            ++marks_[size_t(mark(n))].inSet;
        } else {
            ++empties_;
        }
    }

    // Puts every node's marked children and attributes in document order,
    // with one walk of the children (attributes) of each node that has more
    // than one, and the documents by their address; then emits the set in a
    // depth-first walk of the marked part.
    std::vector<pugi::xpath_node> ordered()
    {
        for (size_t i = 0; i < marks_.size(); ++i) {
            Marked &m = marks_[i];
            if (m.childCount > 1) {
                int32_t *link = &m.firstChild;
                for (pugi::xml_node c = m.node.first_child(); c; c = c.next_sibling())
                    if (const auto it = index_.find(c.internal_object()); it != index_.end()) {
                        *link = it->second;
                        link = &marks_[size_t(it->second)].next;
                    }
                *link = -1;
            }
            if (m.attrCount > 1) {
                int32_t *link = &m.firstAttr;
                for (pugi::xml_attribute a = m.node.first_attribute(); a; a = a.next_attribute())
                    if (const auto it = index_.find(a.internal_object()); it != index_.end()) {
                        *link = it->second;
                        link = &marks_[size_t(it->second)].next;
                    }
                *link = -1;
            }
        }
        std::sort(roots_.begin(), roots_.end(), [this](int32_t a, int32_t b) {
            return marks_[size_t(a)].node.internal_object() < marks_[size_t(b)].node.internal_object();
        });
        std::vector<pugi::xpath_node> out;
        out.reserve(size_t(empties_) + marks_.size());
        out.insert(out.end(), size_t(empties_), pugi::xpath_node());
        for (const int32_t root : roots_) {
            int32_t at = root;
            while (at >= 0) {
                const Marked &m = marks_[size_t(at)];
                out.insert(out.end(), size_t(m.inSet), pugi::xpath_node(m.node));
                for (int32_t a = m.firstAttr; a >= 0; a = marks_[size_t(a)].next)
                    out.insert(out.end(), size_t(marks_[size_t(a)].inSet), pugi::xpath_node(marks_[size_t(a)].attr, m.node));
                if (m.firstChild >= 0) {
                    at = m.firstChild;
                    continue;
                }
                while (at >= 0 && marks_[size_t(at)].next < 0) at = marks_[size_t(at)].parent;
                if (at >= 0) at = marks_[size_t(at)].next;
            }
        }
        return out;
    }

private:
    // The node's mark, made with those of its ancestors up to the first one
    // already marked.
    int32_t mark(pugi::xml_node n)
    {
        const auto [it, added] = index_.try_emplace(n.internal_object(), int32_t(marks_.size()));
        const int32_t found = it->second;
        if (!added) return found;
        Marked m;
        m.node = n;
        marks_.push_back(m);
        int32_t child = found;
        for (pugi::xml_node p = n.parent(); p; p = p.parent()) {
            const auto [pit, padded] = index_.try_emplace(p.internal_object(), int32_t(marks_.size()));
            if (padded) {
                Marked pm;
                pm.node = p;
                marks_.push_back(pm);
            }
            Marked &parent = marks_[size_t(pit->second)];
            marks_[size_t(child)].parent = pit->second;
            marks_[size_t(child)].next = parent.firstChild;
            parent.firstChild = child;
            ++parent.childCount;
            if (!padded) return found;
            child = pit->second;
        }
        roots_.push_back(child);
        return found;
    }

    std::vector<Marked> marks_;
    // Keyed by the addresses of pugixml's nodes and attributes: no text of a
    // document decides where an entry goes.
    std::unordered_map<const void *, int32_t> index_;
    std::vector<int32_t> roots_;
    size_t empties_ = 0;
};

}  // namespace

std::vector<pugi::xpath_node> inDocumentOrder(const pugi::xpath_node_set &set)
{
    if (set.type() == pugi::xpath_node_set::type_sorted) return {set.begin(), set.end()};
    if (set.type() == pugi::xpath_node_set::type_sorted_reverse) {
        std::vector<pugi::xpath_node> out(set.begin(), set.end());
        std::reverse(out.begin(), out.end());
        return out;
    }
    Trie trie(set.size());
    for (const pugi::xpath_node &x : set) trie.add(x);
    return trie.ordered();
}

bool firstNodeIsAtHand(std::string_view xpath)
{
    std::string_view step = xpath;
    const bool anywhere = step.substr(0, 2) == "//";
    if (anywhere) step.remove_prefix(2);
    else if (step.substr(0, 1) == "/") step.remove_prefix(1);
    if (anywhere) {
        // pugixml makes "//" and a node test one walk below the root; not so
        // with predicates that may ask for positions, nor for ".." or "@".
        if (step == "text()" || step == "node()" || step == "comment()" || step == "processing-instruction()")
            return true;
        return !step.empty() && step != ".."
               && std::none_of(step.begin(), step.end(), [](char c) {
                      return c == '/' || c == '|' || c == '[' || c == '@' || c == '(' || c == ' ';
                  });
    }
    // One step from the context or the root: nothing outside its predicates
    // goes on to a further step or joins another path.
    int depth = 0;
    char quote = 0;
    for (const char c : step) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[' || c == '(') {
            ++depth;
        } else if (c == ']' || c == ')') {
            --depth;
        } else if (depth == 0 && (c == '/' || c == '|')) {
            return false;
        }
    }
    return true;
}

}  // namespace msxml::detail
