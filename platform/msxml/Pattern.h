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

// The work a pattern may take, as its translation reads it: the query budget
// estimates it from the measures of the tree a query runs over, before the
// query runs (Dom.cpp).
enum class Axis : unsigned char {
    Self,        // "."
    Parent,      // ".."
    Root,        // the start of a path from "/" or "//"
    Child,       // a name, "*" or a node test
    Attribute,   // "@name"
    Attributes,  // "@*"
    Descendant,  // every node below each context ("//"), with the step after it when that is a child step
    Siblings,    // a position counted from the siblings before or after the node
};

struct PathWork;

struct StepWork {
    Axis axis = Axis::Child;
    // The paths followed from each node the step reaches: those in its
    // predicates, and the sibling walks of positions counted there.
    std::vector<PathWork> tests;
};

struct PathWork {
    std::vector<StepWork> steps;
};

// The measures of a tree an estimate goes by.
struct TreeShape {
    double nodes = 0;
    double depth = 0;
    double attributes = 0;
    double widestChildren = 0;    // the most children one node has
    double widestAttributes = 0;  // the most attributes one node has
    double siblingPairs = 0;      // the sum of each node's children squared: a walk of every node's siblings
    double rootChildren = 0;      // the children of the node a path from "/" starts at
};

struct Translation {
    QString xpath;
    std::vector<PathWork> branches;  // one for each path of a union
};

Translation translate(const QString &pattern);

// The nodes and attributes a query following `branches` may visit in a tree
// of the shape given: each branch of a union added, each step's visits as
// many as its contexts can reach, each predicate's paths followed from every
// node the step reaches (so a walk inside a predicate costs its length once
// for each node tested, and a walk inside that one again for each node it
// reaches).
double estimateWork(const std::vector<PathWork> &branches, const TreeShape &tree);

// Whether the work may grow faster than the tree (a walk from every node
// tested, a search below nodes that are below one another): only such
// patterns need the tree measured before they run.
bool mayGrowFasterThanTree(const std::vector<PathWork> &branches);

}  // namespace detail

}  // namespace msxml
