#pragma once
// Selection patterns. The classes write their queries in the DOM's default
// selection language, XSL Patterns; they are evaluated as XPath 1.0 after the
// translation below. Node::selectNodes and selectSingleNode translate for
// themselves; translatePattern is public so tests and tools can see the
// XPath a pattern becomes.
//
// Accepted (XSL Patterns, as the classes use them):
//   name, prefix:name ("z:row", matched as written: there is no namespace
//   processing), "*", "." and "..", "/" and "//" (a pattern that starts with
//   "//" searches the whole document from any node), "@name" and "@ name"
//   (a blank after "@" is allowed), "@*", "|";
//   predicates "[...]" after a step, several in a row, blanks between them;
//   comparisons = != < <= > >= and $eq$ $ne$ $lt$ $le$ $gt$ $ge$;
//   "and", "or", "$and$", "$or$" (with or without blanks around them, as in
//   "@a='1'and @b='2'");
//   string literals in single or double quotes, numbers;
//   functions: index() (the 0-based position among the parent's children
//   that the step matches), end() (the last of them), nodeName(), value(),
//   text(), node(), comment(), pi();
//   a predicate that is a bare integer n, "x[n]": the n-th match from 0;
//   variables $name, bound through the Variables argument: a value a class
//   compares never enters the pattern text.
// Anything else (XPath axes "::", other functions, $not$, the
// case-insensitive $ieq$ family, $all$/$any$) raises err::Fail with a reason,
// as a pattern MSXML could not compile did.
//
// index() compares as XSL Patterns compared it: with a string literal or a
// string variable as text ("02" is not 2), with a number as a number.
//
// Positions (index(), end(), x[n]) are taken from the step's own walk over
// its parent's children (XPath's position() and last()) wherever that gives
// the position among all the siblings the step matches: in the step's first
// predicate, or in the first that asks for one after predicates that are
// known to be true or false (comparisons, "and"/"or", a path that tests a
// node's presence, a text): it is moved ahead of them, as filters
// commute. A predicate whose value is or may be a number ("[(1)]", "[1.0]",
// "[$v]") is a position test of XPath's own: nothing moves across it, and a
// position after it counts the siblings before the node, as any later one
// does, once for every node it tests.
//
// Brackets and parentheses nest at most 256 deep.
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace msxml {

enum class PositionForm {
    OnePass,  // as above: what selectNodes and selectSingleNode evaluate
    Counted,  // every position counted from the siblings before the node:
              // the same answers, at the square of the siblings; kept for tests
              // to check the one-pass form against
};

// The XPath 1.0 expression pattern becomes. Raises vb::Error(err::Fail) for a
// pattern outside the language above.
QString translatePattern(const QString &pattern, PositionForm form = PositionForm::OnePass);

namespace detail {

// The work a pattern may take, as its translation reads it: before a query
// that may grow faster than the tree runs, the query guard (QueryGuard.h)
// follows these paths over the tree it runs on.
enum class Axis : unsigned char {
    Self,        // "."
    Parent,      // ".."
    Root,        // the start of a path from "/" or "//"
    Child,       // a name, "*" or a node test
    Attribute,   // "@name"
    Attributes,  // "@*"
    Descendant,  // every node below each context ("//"): with the test of the child step after it when that is
                 // one, else every node below and the context itself (the step after it is a step of its own)
    Siblings,    // a position counted from the siblings before or after the node
};

// What a child or descendant step keeps of the nodes it walks.
enum class NodeTest : unsigned char {
    Any,          // node(), or no test (".", "..", "//" alone)
    Name,         // an element of that name
    Prefix,       // "prefix:*": an element whose name starts with the prefix and ":"
    Element,      // "*"
    Text,         // text(): text and CDATA
    Comment,      // comment()
    Instruction,  // pi()
};

struct PathWork;

struct StepWork {
    Axis axis = Axis::Child;
    NodeTest test = NodeTest::Any;
    std::string name;  // UTF-8: the name of a Name test or an attribute, the prefix and ":" of a Prefix test
    // The paths followed from each node the step reaches: those in its
    // predicates, and the sibling walks of positions counted there.
    std::vector<PathWork> tests;
    // Pairs of those paths compared with one another (indexes into tests):
    // every string value of one against every one of the other.
    std::vector<std::pair<size_t, size_t>> setComparisons;
    // value() in a predicate: the string value of each node tested.
    bool ownValue = false;
    // What the step's predicates are to pugixml's evaluation, which stops a
    // step at the first node it finds only where the step has no predicate,
    // or one alone that is the number 1 (`[1.0]`, `[(1)]`): with any other,
    // it lists every node the step walks and then tests them.
    enum class Predicates : unsigned char { None, FirstNode, Other };
    Predicates predicates = Predicates::None;
    // A predicate of the step asks for a position (index(), end(), x[n]) or
    // may be a number: its value depends on where the node stands among
    // what the step walks, not on the node alone.
    bool positional = false;
    // UTF-8: the step's own XPath text, predicates and all, for the steps of
    // the pattern's own paths (not those inside predicates): a step of a
    // child path can be evaluated alone from each of its contexts.
    std::string xpath;
};

struct PathWork {
    std::vector<StepWork> steps;
    // The path is compared (with a value or another path): every node it
    // reaches is found and its string value taken. A path that is not is a
    // test of a node's presence, which stops at the first node found.
    bool valued = false;
};

struct Translation {
    QString xpath;
    std::vector<PathWork> branches;  // one for each path of a union
};

Translation translate(const QString &pattern);

// Whether the work may grow faster than the tree: a walk from every node
// tested (a parent or root path, a search or a counted position inside a
// predicate), a search below nodes that are below one another, a comparison
// of two node sets, or the string value of an element compared inside a
// predicate. Only such patterns are followed over the tree before they run.
bool mayGrowFasterThanTree(const std::vector<PathWork> &branches);

}  // namespace detail

}  // namespace msxml
