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
#include <QString>

namespace msxml {

// The XPath 1.0 expression pattern becomes. Raises vb::Error(err::Fail) for a
// pattern outside the language above.
QString translatePattern(const QString &pattern);

}  // namespace msxml
