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
// predicate, or in the first that asks for one after predicates that ask for
// none (it is moved ahead of them; filters commute). A later one counts the
// siblings before the node, once for every node it tests.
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

// A path inside a predicate that goes down from a parent (or from the root)
// again for every node the predicate tests: its child steps, and whether it
// ends on the attribute axis. The query budget counts each one as a visit of
// every sibling, for each node tested.
struct PatternWalk {
    int childSteps = 0;
    bool attribute = false;
};

struct Translation {
    QString xpath;
    std::vector<PatternWalk> walks;
};

Translation translate(const QString &pattern);

}  // namespace detail

}  // namespace msxml
