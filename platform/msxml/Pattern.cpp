#include "platform/msxml/Pattern.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/XmlName.h"
#include "platform/vb/Error.h"
#include <algorithm>
#include <vector>

namespace msxml {

namespace {

enum class Tok {
    End, Slash, DSlash, LBracket, RBracket, LParen, RParen, At, Dot, DDot, Star, Pipe,
    Cmp, And, Or, Literal, Number, Variable, Name, Function
};

struct Token {
    Tok kind = Tok::End;
    QString text;  // as it goes into the XPath text (operators already mapped)
    qsizetype pos = 0;
};

[[noreturn]] void fail(const QString &pattern, qsizetype pos, const QString &why)
{
    throw vb::Error(err::Fail, QStringLiteral("%1\r\n%2\r\n%3-^").arg(why, pattern, QString(pos, u'-')));
}

char32_t codeAt(const QString &s, qsizetype i, int *units)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

// Reads a name without ":" from i; returns its length in units (0: none).
qsizetype ncNameLength(const QString &s, qsizetype i)
{
    qsizetype j = i;
    bool first = true;
    while (j < s.size()) {
        int units = 1;
        const char32_t c = codeAt(s, j, &units);
        if (c == ':' || (first ? !isNameStartChar(c) : !isNameChar(c))) break;
        first = false;
        j += units;
    }
    return j - i;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    auto add = [&](Tok kind, QString text, qsizetype pos) { out.push_back(Token{kind, std::move(text), pos}); };
    while (true) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i >= s.size()) break;
        const qsizetype start = i;
        const QChar c = s[i];
        const QChar n = i + 1 < s.size() ? s[i + 1] : QChar();
        switch (c.unicode()) {
        case '/':
            if (n == u'/') { add(Tok::DSlash, "//", start); i += 2; } else { add(Tok::Slash, "/", start); ++i; }
            continue;
        case '[': add(Tok::LBracket, "[", start); ++i; continue;
        case ']': add(Tok::RBracket, "]", start); ++i; continue;
        case '(': add(Tok::LParen, "(", start); ++i; continue;
        case ')': add(Tok::RParen, ")", start); ++i; continue;
        case '@': add(Tok::At, "@", start); ++i; continue;
        case '*': add(Tok::Star, "*", start); ++i; continue;
        case '|': add(Tok::Pipe, "|", start); ++i; continue;
        case '=': add(Tok::Cmp, "=", start); ++i; continue;
        case '!':
            if (n != u'=') fail(s, start, QStringLiteral("Expected token '=' after '!'."));
            add(Tok::Cmp, "!=", start);
            i += 2;
            continue;
        case '<':
        case '>':
            if (n == u'=') { add(Tok::Cmp, QString(c) + u'=', start); i += 2; } else { add(Tok::Cmp, QString(c), start); ++i; }
            continue;
        case '\'':
        case '"': {
            const qsizetype close = s.indexOf(c, i + 1);
            if (close < 0) fail(s, start, QStringLiteral("Unterminated string literal."));
            add(Tok::Literal, s.mid(i, close - i + 1), start);
            i = close + 1;
            continue;
        }
        case '$': {
            const qsizetype len = ncNameLength(s, i + 1);
            if (len == 0) fail(s, start, QStringLiteral("Expected a name after '$'."));
            const QString word = s.mid(i + 1, len);
            i += 1 + len;
            if (i < s.size() && s[i] == u'$') {  // an operator of the pattern language: $and$
                ++i;
                static const struct { const char *word; Tok kind; const char *xpath; } ops[] = {
                    {"and", Tok::And, "and"}, {"or", Tok::Or, "or"}, {"eq", Tok::Cmp, "="},
                    {"ne", Tok::Cmp, "!="}, {"lt", Tok::Cmp, "<"}, {"le", Tok::Cmp, "<="},
                    {"gt", Tok::Cmp, ">"}, {"ge", Tok::Cmp, ">="},
                };
                bool known = false;
                for (const auto &op : ops) {
                    if (word == QLatin1String(op.word)) {
                        add(op.kind, QString::fromLatin1(op.xpath), start);
                        known = true;
                        break;
                    }
                }
                if (!known) fail(s, start, QStringLiteral("The operator $%1$ is not supported.").arg(word));
            } else {
                add(Tok::Variable, u'$' + word, start);
            }
            continue;
        }
        default:
            break;
        }
        if (c == u'.') {
            if (n == u'.') { add(Tok::DDot, "..", start); i += 2; continue; }
            if (!n.isDigit()) { add(Tok::Dot, ".", start); ++i; continue; }
        }
        if (c.isDigit() || c == u'.' || (c == u'-' && (n.isDigit() || n == u'.'))) {
            qsizetype j = i + 1;
            bool point = (c == u'.');
            while (j < s.size() && (s[j].isDigit() || (s[j] == u'.' && !point))) {
                if (s[j] == u'.') point = true;
                ++j;
            }
            add(Tok::Number, s.mid(i, j - i), start);
            i = j;
            continue;
        }
        const qsizetype len = ncNameLength(s, i);
        if (len == 0) fail(s, start, QStringLiteral("Unexpected character '%1'.").arg(c));
        qsizetype j = i + len;
        if (j + 1 < s.size() && s[j] == u':') {  // prefix:name or prefix:*
            if (s[j + 1] == u'*') {
                j += 2;
            } else {
                const qsizetype local = ncNameLength(s, j + 1);
                if (local == 0) fail(s, j, QStringLiteral("Unexpected character ':'."));
                j += 1 + local;
            }
        }
        QString name = s.mid(i, j - i);
        i = j;
        qsizetype k = i;
        while (k < s.size() && isBlank(s[k])) ++k;
        if (k < s.size() && s[k] == u'(') {
            add(Tok::Function, name, start);
            i = k + 1;
        } else {
            add(Tok::Name, name, start);
        }
    }
    out.push_back(Token{Tok::End, QString(), s.size()});
    return out;
}

// A step of the work that walks along axis with no node test.
detail::StepWork stepOn(detail::Axis axis)
{
    detail::StepWork s;
    s.axis = axis;
    return s;
}

// Nesting deeper than this (brackets and parentheses) is refused before it
// could take the translator, or the XPath engine after it, past the stack.
constexpr int kMaxNesting = 256;

class Translator {
public:
    Translator(const QString &pattern, PositionForm form)
        : src_(pattern), toks_(tokenize(pattern)), onePass_(form == PositionForm::OnePass)
    {
    }

    detail::Translation run()
    {
        if (peek().kind == Tok::End) fail(src_, 0, QStringLiteral("The query is empty."));
        out_.reserve(src_.size() + src_.size() / 2 + 16);
        parseUnion();
        if (peek().kind != Tok::End) unexpected();
        return {std::move(out_), std::move(branches_)};
    }

private:
    // The step whose predicates are being read: what it matches among its
    // siblings, and whether a position may be taken from the step's own walk
    // (XPath's position() and last()). That holds in a predicate that is
    // evaluated first on the step's nodes: the step's first predicate, or the
    // first that asks for a position when every one before it is known to be
    // true or false for a node (those are only filters, so it can be moved
    // before them). Any later one counts the siblings before the node
    // instead.
    struct Step {
        QString test;
        bool onePass = false;
        bool usesPosition = false;  // the predicate being read asks for a position
    };

    // What an expression gives. A predicate that gives a number is a test of
    // the node's position among those the predicates before it let through;
    // a variable may be bound to a number.
    enum class Value { NodeSet, Boolean, Text, MaybeNumber };

    const Token &peek(int ahead = 0) const
    {
        const size_t at = std::min(pos_ + size_t(ahead), toks_.size() - 1);
        return toks_[at];
    }
    Token take() { return toks_[std::min(pos_++, toks_.size() - 1)]; }
    [[noreturn]] void unexpected() const
    {
        const Token &t = peek();
        fail(src_, t.pos, t.kind == Tok::End ? QStringLiteral("Unexpected end of the query.")
                                             : QStringLiteral("Unexpected token '%1'.").arg(t.text));
    }
    void expect(Tok kind)
    {
        if (peek().kind != kind) unexpected();
        ++pos_;
    }
    bool isWord(const char *w) const { return peek().kind == Tok::Name && peek().text == QLatin1String(w); }

    // Counts one level of brackets or parentheses while it is open.
    class Nest {
    public:
        explicit Nest(Translator &t) : t_(t)
        {
            if (++t_.nesting_ > kMaxNesting)
                fail(t_.src_, t_.peek().pos, QStringLiteral("查询的括号嵌套超过了 %1 层。").arg(kMaxNesting));
        }
        ~Nest() { --t_.nesting_; }
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;

    private:
        Translator &t_;
    };

    static bool nodeTestFunction(const QString &name) { return name == u"text" || name == u"node" || name == u"comment" || name == u"pi"; }

    void parseUnion()
    {
        while (true) {
            detail::PathWork branch;
            parsePath(branch);
            branches_.push_back(std::move(branch));
            if (peek().kind != Tok::Pipe) break;
            ++pos_;
            out_ += QStringLiteral(" | ");
        }
    }

    bool startsStep() const
    {
        switch (peek().kind) {
        case Tok::Dot: case Tok::DDot: case Tok::At: case Tok::Star: case Tok::Name: return true;
        case Tok::Function: return nodeTestFunction(peek().text);
        default: return false;
        }
    }

    // Reads a path into its XPath text, and its steps into `path`.
    void parsePath(detail::PathWork &path)
    {
        if (peek().kind == Tok::Slash) {
            ++pos_;
            out_ += u'/';
            path.steps.push_back(stepOn(detail::Axis::Root));
            if (startsStep()) parseRelative(path, false);
            return;
        }
        if (peek().kind == Tok::DSlash) {
            ++pos_;
            out_ += QStringLiteral("//");
            path.steps.push_back(stepOn(detail::Axis::Root));
            parseRelative(path, true);
            return;
        }
        parseRelative(path, false);
    }

    void parseRelative(detail::PathWork &path, bool descendant)
    {
        while (true) {
            parseStep(path, descendant);
            if (peek().kind != Tok::Slash && peek().kind != Tok::DSlash) break;
            descendant = peek().kind == Tok::DSlash;
            out_ += take().text;
        }
    }

    // A step, after "//" when `descendant`: the search below the contexts
    // reaches the nodes a child step tests; before "." or ".." or an
    // attribute it is a step of its own.
    void parseStep(detail::PathWork &path, bool descendant)
    {
        const Token t = peek();
        const qsizetype stepAt = out_.size();
        Step step;
        detail::StepWork work;
        work.axis = descendant ? detail::Axis::Descendant : detail::Axis::Child;
        auto searchFirst = [&] {
            if (descendant) path.steps.push_back(stepOn(detail::Axis::Descendant));
        };
        switch (t.kind) {
        case Tok::Dot:
            ++pos_;
            out_ += u'.';
            searchFirst();
            path.steps.push_back(stepOn(detail::Axis::Self));
            return;
        case Tok::DDot:
            ++pos_;
            out_ += QStringLiteral("..");
            searchFirst();
            path.steps.push_back(stepOn(detail::Axis::Parent));
            return;
        case Tok::At:
            ++pos_;
            searchFirst();
            work.axis = detail::Axis::Attribute;
            if (peek().kind == Tok::Name) {
                const QString name = take().text;
                work.name = name.toStdString();
                out_ += u'@' + name;
            } else if (peek().kind == Tok::Star) {
                ++pos_;
                out_ += QStringLiteral("@*");
                work.axis = detail::Axis::Attributes;
            } else {
                unexpected();
            }
            break;
        case Tok::Star:
            ++pos_;
            step.test = QStringLiteral("*");
            work.test = detail::NodeTest::Element;
            break;
        case Tok::Name:
            ++pos_;
            step.test = t.text;
            if (t.text.endsWith(QStringLiteral(":*"))) {
                work.test = detail::NodeTest::Prefix;
                work.name = t.text.chopped(1).toStdString();
            } else {
                work.test = detail::NodeTest::Name;
                work.name = t.text.toStdString();
            }
            break;
        case Tok::Function:
            if (!nodeTestFunction(t.text)) unexpected();
            ++pos_;
            expect(Tok::RParen);
            step.test = t.text == u"pi" ? QStringLiteral("processing-instruction()") : t.text + QStringLiteral("()");
            work.test = t.text == u"text"      ? detail::NodeTest::Text
                        : t.text == u"comment" ? detail::NodeTest::Comment
                        : t.text == u"pi"      ? detail::NodeTest::Instruction
                                               : detail::NodeTest::Any;
            break;
        default: unexpected();
        }
        out_ += step.test;
        // Where the step's predicates start: a predicate that takes its
        // position from the step's walk is moved there, before the filters
        // read ahead of it.
        const qsizetype predicatesAt = out_.size();
        step.onePass = onePass_ && !step.test.isEmpty();
        while (peek().kind == Tok::LBracket) {
            const Nest nest(*this);
            ++pos_;
            work.predicates = work.predicates == detail::StepWork::Predicates::None && isNumberOne()
                                  ? detail::StepWork::Predicates::FirstNode
                                  : detail::StepWork::Predicates::Other;
            const qsizetype at = out_.size();
            out_ += u'[';
            Step *outerStep = step_;
            detail::StepWork *outerWork = work_;
            step_ = &step;
            work_ = &work;
            step.usesPosition = false;
            const Value value = parsePredicate();
            step_ = outerStep;
            work_ = outerWork;
            out_ += u']';
            expect(Tok::RBracket);
            if (step.usesPosition || value == Value::MaybeNumber) work.positional = true;
            if (step.onePass && step.usesPosition) {
                if (at != predicatesAt) {
                    const QString moved = out_.mid(at);
                    out_.truncate(at);
                    out_.insert(predicatesAt, moved);
                }
                step.onePass = false;
            } else if (value == Value::MaybeNumber) {
                // XPath keeps only the node at that position among those let
                // through so far: a position read later cannot go before it.
                step.onePass = false;
            }
        }
        if (!work_) work.xpath = out_.mid(stepAt).toStdString();
        path.steps.push_back(std::move(work));
    }

    // Whether the predicate from here to its "]" is the number 1 and nothing
    // else, in parentheses or not ("1.0", "(1)"): the form pugixml evaluates
    // as the first node. A bare integer ("[1]") is a position from 0 here,
    // and is translated otherwise.
    bool isNumberOne() const
    {
        int ahead = 0;
        int open = 0;
        while (peek(ahead).kind == Tok::LParen) ++ahead, ++open;
        const Token &n = peek(ahead);
        if (n.kind != Tok::Number || (open == 0 && !n.text.contains(u'.'))) return false;
        bool ok = false;
        if (n.text.toDouble(&ok) != 1.0 || !ok) return false;
        ++ahead;
        for (int i = 0; i < open; ++i, ++ahead)
            if (peek(ahead).kind != Tok::RParen) return false;
        return peek(ahead).kind == Tok::RBracket;
    }

    // index(), end() and x[n] of the step being read.
    void position(qsizetype pos)
    {
        if (step_->test.isEmpty()) fail(src_, pos, QStringLiteral("index() and end() need an element or node step."));
        step_->usesPosition = true;
        if (!step_->onePass) work_->tests.emplace_back().steps.push_back(stepOn(detail::Axis::Siblings));
    }

    Value parsePredicate()
    {
        // x[n]: the n-th node that the step matches under its parent, from 0.
        if (peek().kind == Tok::Number && peek(1).kind == Tok::RBracket && !peek().text.contains(u'.')
            && !peek().text.startsWith(u'-')) {
            const Token n = take();
            position(n.pos);
            if (step_->onePass) out_ += QStringLiteral("position()=%1+1").arg(n.text);
            else out_ += QStringLiteral("count(preceding-sibling::%1)=%2").arg(step_->test, n.text);
            return Value::Boolean;
        }
        return parseOr();
    }

    Value parseOr()
    {
        Value value = parseAnd();
        while (peek().kind == Tok::Or || isWord("or")) {
            ++pos_;
            out_ += QStringLiteral(" or ");
            parseAnd();
            value = Value::Boolean;
        }
        return value;
    }

    Value parseAnd()
    {
        Value value = parseCompare();
        while (peek().kind == Tok::And || isWord("and")) {
            ++pos_;
            out_ += QStringLiteral(" and ");
            parseCompare();
            value = Value::Boolean;
        }
        return value;
    }

    // A path compared is evaluated in full and its nodes' string values
    // taken; two compared with each other, every pair of them.
    Value parseCompare()
    {
        std::vector<detail::PathWork> &tests = work_->tests;
        const size_t before = tests.size();
        const Value left = parsePrimary();
        if (peek().kind != Tok::Cmp) return left;
        const size_t between = tests.size();
        out_ += take().text;
        const Value right = parsePrimary();
        // A node set is the last path read on its side; compared with a
        // boolean, it is only a test of a node's presence.
        const bool leftPath = left == Value::NodeSet && between > before;
        const bool rightPath = right == Value::NodeSet && tests.size() > between;
        if (leftPath && right != Value::Boolean) tests[between - 1].valued = true;
        if (rightPath && left != Value::Boolean) tests.back().valued = true;
        if (leftPath && rightPath) work_->setComparisons.emplace_back(between - 1, tests.size() - 1);
        return Value::Boolean;
    }

    Value parsePrimary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Literal: ++pos_; out_ += t.text; return Value::Text;
        case Tok::Number: case Tok::Variable: ++pos_; out_ += t.text; return Value::MaybeNumber;
        case Tok::LParen: {
            const Nest nest(*this);
            ++pos_;
            out_ += u'(';
            const Value value = parseOr();
            expect(Tok::RParen);
            out_ += u')';
            return value;
        }
        case Tok::Function: {
            if (nodeTestFunction(t.text)) return parseInnerPath();
            ++pos_;
            expect(Tok::RParen);
            if (t.text == u"index") {
                position(t.pos);
                if (step_->onePass) out_ += QStringLiteral("string(position()-1)");
                else out_ += QStringLiteral("string(count(preceding-sibling::%1))").arg(step_->test);
                return Value::Text;
            }
            if (t.text == u"end") {
                position(t.pos);
                if (step_->onePass) out_ += QStringLiteral("(position()=last())");
                else out_ += QStringLiteral("(count(following-sibling::%1)=0)").arg(step_->test);
                return Value::Boolean;
            }
            if (t.text == u"nodeName") { out_ += QStringLiteral("name()"); return Value::Text; }
            if (t.text == u"value") {
                out_ += QStringLiteral("string(.)");
                work_->ownValue = true;
                return Value::Text;
            }
            fail(src_, t.pos, QStringLiteral("The function %1() is not supported.").arg(t.text));
        }
        case Tok::Slash: case Tok::DSlash: case Tok::Dot: case Tok::DDot: case Tok::At: case Tok::Star: case Tok::Name:
            return parseInnerPath();
        default: unexpected();
        }
    }

    // A path inside a predicate: followed from every node the step reaches.
    Value parseInnerPath()
    {
        detail::PathWork path;
        parsePath(path);
        work_->tests.push_back(std::move(path));
        return Value::NodeSet;
    }

    QString src_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    bool onePass_ = true;
    QString out_;
    std::vector<detail::PathWork> branches_;
    Step *step_ = nullptr;
    detail::StepWork *work_ = nullptr;
    int nesting_ = 0;
};

}  // namespace

QString translatePattern(const QString &pattern, PositionForm form)
{
    return Translator(pattern, form).run().xpath;
}

namespace detail {

Translation translate(const QString &pattern)
{
    return Translator(pattern, PositionForm::OnePass).run();
}

namespace {

// Whether a pattern's work may grow faster than the tree is read from a
// model of the tree by its measures alone, each as large as the tree may make
// it (one node holding all the others, or all of them in one line): work that
// follows the tree once per step stays a small multiple of it.
struct TreeShape {
    double nodes = 0;
    double depth = 0;
    double attributes = 0;
    double widestChildren = 0;    // the most children one node has
    double widestAttributes = 0;  // the most attributes one node has
    double siblingPairs = 0;      // the sum of each node's children squared: a walk of every node's siblings
    double rootChildren = 0;      // the children of the node a path from "/" starts at
};

// Follows a path `evaluations` times, each from one node, no node starting
// more than `shared` of them; gives the visits it makes in a tree of that
// shape.
//
// At each step: c, the nodes one evaluation holds (its contexts); e, in how
// many evaluations one node can be. A step's visits are bounded twice: by
// the evaluations times what each context can reach, and by what the tree
// holds times e (children of different nodes are different nodes; a node is
// below at most `depth` others; the siblings of every node are
// `siblingPairs`). A predicate is tested on every node a step reaches, as
// often as the step reaches it (before duplicates are dropped), and each of
// its paths is followed from there.
double follow(const PathWork &path, double evaluations, double shared, const TreeShape &t)
{
    const double m = evaluations;
    double c = 1;
    double e = shared;
    enum class From { Any, Root, Parents } from = From::Any;
    double sharedBelowParents = 1;  // e of the nodes whose parents the contexts are
    double work = 0;
    for (const StepWork &s : path.steps) {
        double visits = m * c;
        double tested = e;  // the most times one node reached is tested
        double nextC = c;
        double nextE = e;
        From next = From::Any;
        switch (s.axis) {
        case Axis::Self:
            next = from;
            break;
        case Axis::Parent:
            tested = e * std::min(c, t.widestChildren);
            nextE = std::min(e * t.widestChildren, m);
            next = From::Parents;
            sharedBelowParents = e;
            break;
        case Axis::Root:
            visits = m;
            tested = m;
            nextC = 1;
            nextE = m;
            next = From::Root;
            break;
        case Axis::Child:
            visits = std::min(m * c * t.widestChildren, e * t.nodes);
            nextC = std::min(c * t.widestChildren, t.nodes);
            if (from == From::Root) {
                visits = std::min(visits, m * t.rootChildren);
                nextC = std::min(nextC, t.rootChildren);
            } else if (from == From::Parents) {
                visits = std::min(visits, sharedBelowParents * t.siblingPairs);
            }
            break;
        case Axis::Attribute:
        case Axis::Attributes:
            visits = std::min(m * c * t.widestAttributes, e * t.attributes);
            nextC = std::min(s.axis == Axis::Attribute ? c : c * t.widestAttributes, t.attributes);
            break;
        case Axis::Descendant:
            visits = std::min(m * std::min(c, t.depth) * t.nodes, e * t.depth * t.nodes);
            tested = e * std::min(c, t.depth);
            nextC = t.nodes;
            nextE = std::min(e * t.depth, m);
            break;
        case Axis::Siblings:
            visits = std::min(m * c * t.widestChildren, e * t.siblingPairs);
            tested = e * std::min(c, t.widestChildren);
            nextC = std::min(c * t.widestChildren, t.nodes);
            nextE = std::min(e * t.widestChildren, m);
            break;
        }
        work += visits;
        tested = std::min(tested, visits);
        for (const PathWork &test : s.tests) work += follow(test, visits, tested, t);
        c = std::max(1.0, nextC);
        e = std::max(1.0, nextE);
        from = next;
    }
    return work;
}

// A string value taken inside a predicate that may be an element's: it
// costs the element's subtree each time.
bool takesElementValues(const PathWork &path);

bool comparesWhatGrows(const StepWork &s)
{
    if (s.ownValue || !s.setComparisons.empty()) return true;
    for (const PathWork &test : s.tests)
        if (takesElementValues(test)) return true;
    return false;
}

bool takesElementValues(const PathWork &path)
{
    for (const StepWork &s : path.steps)
        if (comparesWhatGrows(s)) return true;
    if (!path.valued || path.steps.empty()) return false;
    const StepWork &last = path.steps.back();
    switch (last.axis) {
    case Axis::Attribute:
    case Axis::Attributes:
    case Axis::Siblings: return false;
    default: return last.test != NodeTest::Text && last.test != NodeTest::Comment && last.test != NodeTest::Instruction;
    }
}

}  // namespace

bool mayGrowFasterThanTree(const std::vector<PathWork> &branches)
{
    constexpr double kSize = 1e9;
    const TreeShape huge{kSize, kSize, kSize, kSize, kSize, kSize * kSize, kSize};
    double work = 0;
    for (const PathWork &branch : branches) {
        work += follow(branch, 1, 1, huge);
        for (const StepWork &s : branch.steps)
            if (comparesWhatGrows(s)) return true;
    }
    return work > kSize * 1e4;
}

}  // namespace detail

}  // namespace msxml
