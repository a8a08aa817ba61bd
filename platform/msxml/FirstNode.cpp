#include "platform/msxml/FirstNode.h"
#include "platform/msxml/QueryGuard.h"

namespace msxml::detail {

std::unique_ptr<FirstNodeWalk> FirstNodeWalk::make(const std::vector<PathWork> &branches, pugi::xpath_variable_set *variables)
{
    if (branches.size() != 1) return nullptr;
    const std::vector<StepWork> &steps = branches.front().steps;
    auto walk = std::make_unique<FirstNodeWalk>();
    size_t i = 0;
    if (!steps.empty() && steps.front().axis == Axis::Root) {
        walk->fromRoot_ = true;
        i = 1;
    }
    if (steps.size() - i < 2) return nullptr;
    for (; i < steps.size(); ++i) {
        const StepWork &s = steps[i];
        const bool last = i + 1 == steps.size();
        const bool attribute = s.axis == Axis::Attribute || s.axis == Axis::Attributes;
        if (s.axis != Axis::Child && !(last && attribute)) return nullptr;
        if (s.xpath.empty()) return nullptr;
        Step step{&s, nullptr, nullptr};
        // pugixml's own test of attributes (which leaves out namespace
        // declarations) and of predicates.
        try {
            if (attribute || s.positional) step.query = std::make_unique<pugi::xpath_query>(s.xpath.c_str(), variables);
            else if (s.predicates != StepWork::Predicates::None)
                step.test = std::make_unique<pugi::xpath_query>(("self::" + s.xpath).c_str(), variables);
        } catch (const pugi::xpath_exception &) {
            return nullptr;  // the whole pattern is evaluated instead
        }
        const pugi::xpath_query *q = step.query ? step.query.get() : step.test.get();
        if (q && q->return_type() != pugi::xpath_type_node_set) return nullptr;
        walk->steps_.push_back(std::move(step));
    }
    return walk;
}

pugi::xpath_node FirstNodeWalk::first(const pugi::xml_node &context) const
{
    // One frame a step being walked: the node its nodes are taken from and
    // where it stands among them (the next child, or the next of a listed set).
    struct Frame {
        pugi::xml_node next;
        pugi::xpath_node_set listed;
        size_t at = 0;
    };
    std::vector<Frame> frames(steps_.size());
    const size_t last = steps_.size() - 1;
    // Starts step i from node `from`: its first node when it is the last.
    auto start = [&](size_t i, const pugi::xml_node &from) -> pugi::xpath_node {
        const Step &s = steps_[i];
        Frame &f = frames[i];
        if (i == last && s.query) return s.query->evaluate_node(pugi::xpath_node(from));
        if (s.query) {
            f.listed = s.query->evaluate_node_set(pugi::xpath_node(from));
            f.at = 0;
            f.next = pugi::xml_node();
        } else {
            f.listed = pugi::xpath_node_set();
            f.next = from.first_child();
        }
        return {};
    };
    // The next node of step i, or none when it has no more.
    auto advance = [&](size_t i) -> pugi::xml_node {
        const Step &s = steps_[i];
        Frame &f = frames[i];
        if (s.query) return f.at < f.listed.size() ? f.listed[f.at++].node() : pugi::xml_node();
        while (f.next && !(passesNodeTest(*s.work, f.next) && (!s.test || s.test->evaluate_boolean(pugi::xpath_node(f.next)))))
            f.next = f.next.next_sibling();
        const pugi::xml_node found = f.next;
        if (found) f.next = found.next_sibling();
        return found;
    };
    const pugi::xml_node top = fromRoot_ ? context.root() : context;
    start(0, top);
    size_t i = 0;
    while (true) {
        const pugi::xml_node n = advance(i);
        if (!n) {
            if (i == 0) return {};
            --i;
            continue;
        }
        if (i + 1 == last && steps_[last].query) {
            if (const pugi::xpath_node found = start(last, n)) return found;
            continue;
        }
        if (i + 1 == last) {
            start(last, n);
            if (const pugi::xml_node found = advance(last)) return pugi::xpath_node(found);
            continue;
        }
        start(++i, n);
    }
}

}  // namespace msxml::detail
