#pragma once
// The query guard: before a pattern that may grow faster than the tree runs
// (detail::mayGrowFasterThanTree, Pattern.h), its paths are followed over the
// tree the query runs on, from its context, counting the node visits
// pugixml's evaluation would make; past the bound the query is refused
// before it runs. See the README.
#include "platform/msxml/Pattern.h"
#include <pugixml.hpp>
#include <vector>

namespace msxml::detail {

// Whether the work of the paths of `branches` (a union's branches, each from
// `context`) stays within `bound` visits. Predicates are taken as true, so
// what each step reaches is at most what the evaluation reaches; a test of a
// node's presence stops at the first node, as the evaluation's does. The
// follow stops as soon as its count passes the bound, so it costs at most
// about what the query it refuses would have taken in its first part.
// Whether n passes the node test of a child or descendant step s, as
// pugixml's step tests it (node() takes every node, the declaration too).
bool passesNodeTest(const StepWork &s, const pugi::xml_node &n);

bool workWithinBound(const std::vector<PathWork> &branches, const pugi::xpath_node &context, double bound);

}  // namespace msxml::detail
