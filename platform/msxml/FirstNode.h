#pragma once
// The first node of a path of child steps, found by a depth-first walk.
//
// From one context, the nodes a path of child steps reaches come in
// document order when each step's nodes are taken in order and the next
// step is followed from each before the one after it (children of earlier
// siblings come first, at every level), whatever the predicates. So the
// first node of such a path is the first one a depth-first walk finds: each
// step evaluated alone from each node the step before found (its positions
// are among that node's children, as in the whole path), stopping as soon as
// the last step finds a node. A step whose predicates ask for no position
// tests each child in turn, so the walk goes no further than the first node
// of the result; one that asks for positions lists its nodes under each
// context, as pugixml's own search for a first node did. selectSingleNode("rs:data/z:row") then costs
// the walk to the first row, where finding the whole result and ordering it
// cost every row.
#include "platform/msxml/Pattern.h"
#include <pugixml.hpp>
#include <memory>
#include <vector>

namespace msxml::detail {

class FirstNodeWalk {
public:
    // The walk for `branches`, or nullptr where it does not hold: more than
    // one branch, a search, ".", "..", an attribute before the last step, or
    // fewer than two steps from the context or the root (one step is
    // pugixml's own first-node search). Steps with predicates are compiled
    // with `variables`, which must outlive the walk.
    static std::unique_ptr<FirstNodeWalk> make(const std::vector<PathWork> &branches, pugi::xpath_variable_set *variables);

    // The first node in document order the path reaches from context (an
    // element or the document), or none.
    pugi::xpath_node first(const pugi::xml_node &context) const;

private:
    struct Step {
        const StepWork *work;
        // The step alone from its context, where it takes attributes or a
        // predicate asks for a position: the nodes it finds there are listed.
        std::unique_ptr<pugi::xpath_query> query;
        // Else, where it has predicates: the step on the node itself
        // ("self::"), tested on each child that passes its node test, which
        // a predicate that asks for no position answers as in the path.
        std::unique_ptr<pugi::xpath_query> test;
    };
    bool fromRoot_ = false;
    std::vector<Step> steps_;
};

}  // namespace msxml::detail
