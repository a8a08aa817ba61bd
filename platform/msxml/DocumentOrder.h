#pragma once
// Document order for the node sets a query gives (pugixml's own sort compares
// two nodes by walking the siblings between them, so a set of many siblings
// and one far node costs the square of the siblings).
//
// Order: a document's nodes as a depth-first walk meets them; an attribute
// after its element and before the element's children, attributes in their
// order on the element. Nodes of different pugixml documents (a document's
// tree and the tree of its detached nodes) go by the address of their
// document node, as pugixml has it.
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace msxml::detail {

// The nodes of `set` in document order (a node the set holds twice comes out
// twice). A set pugixml knows to be in order, or in reverse order, is taken
// or turned as it is; any other costs one step for each node of the set and
// each of their ancestors, and one for each child (attribute) of a node
// that has more than one of them among those.
std::vector<pugi::xpath_node> inDocumentOrder(const pugi::xpath_node_set &set);

// Whether pugixml, evaluating `xpath` for its first node alone, finds its
// nodes in one walk from one node (a single step from the context or the
// root, or "//" and a node test), so that the first of them is at hand; for
// any other query it orders what it found by comparing pairs of nodes
// (above), so the first node is better taken from the whole result.
bool firstNodeIsAtHand(std::string_view xpath);

}  // namespace msxml::detail
