#include "platform/msxml/Pattern.h"
#include "platform/msxml/Dom.h"
#include "platform/msxml/XmlName.h"
#include "platform/vb/Error.h"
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
        return {std::move(out_), std::move(walks_)};
    }

private:
    // The step whose predicates are being read: what it matches among its
    // siblings, and whether a position may be taken from the step's own walk
    // (XPath's position() and last()). That holds in a predicate that is
    // evaluated first on the step's nodes: the step's first predicate, or the
    // first that asks for a position when every one before it asks for none
    // (those are only filters, so it can be moved before them). Any later
    // one counts the siblings before the node instead.
    struct Step {
        QString test;
        bool onePass = false;
        bool usesPosition = false;  // the predicate being read asks for a position
    };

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
        parsePath();
        while (peek().kind == Tok::Pipe) {
            ++pos_;
            out_ += QStringLiteral(" | ");
            parsePath();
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

    void parsePath()
    {
        if (peek().kind == Tok::Slash) {
            ++pos_;
            out_ += u'/';
            if (startsStep()) parseRelative(true);
            return;
        }
        if (peek().kind == Tok::DSlash) {
            ++pos_;
            out_ += QStringLiteral("//");
            parseRelative(true);
            return;
        }
        parseRelative(false);
    }

    // Inside a predicate a path is followed from every node the predicate
    // tests. Going down from where the path went up (or from the root) visits
    // the siblings of the node tested (or of its ancestors) every time: each
    // such run of steps is a walk the query budget counts.
    void parseRelative(bool fromRoot)
    {
        detail::PatternWalk walk;
        bool walking = fromRoot && predicates_ > 0;
        auto endWalk = [&] {
            if (walking && (walk.childSteps > 0 || walk.attribute)) walks_.push_back(walk);
            walk = {};
        };
        while (true) {
            switch (parseStep()) {
            case StepKind::Up:
                endWalk();
                walking = predicates_ > 0;
                break;
            case StepKind::Self: break;
            case StepKind::Attribute: walk.attribute = true; break;
            case StepKind::Child: ++walk.childSteps; break;
            }
            if (peek().kind != Tok::Slash && peek().kind != Tok::DSlash) break;
            out_ += take().text;
        }
        endWalk();
    }

    enum class StepKind { Self, Up, Child, Attribute };

    StepKind parseStep()
    {
        const Token t = peek();
        Step step;
        StepKind kind = StepKind::Child;
        switch (t.kind) {
        case Tok::Dot: ++pos_; out_ += u'.'; return StepKind::Self;
        case Tok::DDot: ++pos_; out_ += QStringLiteral(".."); return StepKind::Up;
        case Tok::At:
            ++pos_;
            kind = StepKind::Attribute;
            if (peek().kind == Tok::Name) out_ += u'@' + take().text;
            else if (peek().kind == Tok::Star) { ++pos_; out_ += QStringLiteral("@*"); }
            else unexpected();
            break;
        case Tok::Star: ++pos_; step.test = QStringLiteral("*"); break;
        case Tok::Name: ++pos_; step.test = t.text; break;
        case Tok::Function:
            if (!nodeTestFunction(t.text)) unexpected();
            ++pos_;
            expect(Tok::RParen);
            step.test = t.text == u"pi" ? QStringLiteral("processing-instruction()") : t.text + QStringLiteral("()");
            break;
        default: unexpected();
        }
        out_ += step.test;
        // Where the step's predicates start: a predicate that takes its
        // position from the step's walk is moved there, before the filters
        // read ahead of it.
        const qsizetype predicatesAt = out_.size();
        step.onePass = onePass_ && kind == StepKind::Child;
        while (peek().kind == Tok::LBracket) {
            const Nest nest(*this);
            ++pos_;
            const qsizetype at = out_.size();
            out_ += u'[';
            Step *outer = step_;
            step_ = &step;
            step.usesPosition = false;
            ++predicates_;
            parsePredicate();
            --predicates_;
            step_ = outer;
            out_ += u']';
            expect(Tok::RBracket);
            if (step.onePass && step.usesPosition) {
                if (at != predicatesAt) {
                    const QString moved = out_.mid(at);
                    out_.truncate(at);
                    out_.insert(predicatesAt, moved);
                }
                step.onePass = false;
            }
        }
        return kind;
    }

    // index(), end() and x[n] of the step being read.
    void position(qsizetype pos)
    {
        if (step_->test.isEmpty()) fail(src_, pos, QStringLiteral("index() and end() need an element or node step."));
        step_->usesPosition = true;
        if (!step_->onePass) walks_.push_back({1, false});
    }

    void parsePredicate()
    {
        // x[n]: the n-th node that the step matches under its parent, from 0.
        if (peek().kind == Tok::Number && peek(1).kind == Tok::RBracket && !peek().text.contains(u'.')
            && !peek().text.startsWith(u'-')) {
            const Token n = take();
            position(n.pos);
            if (step_->onePass) out_ += QStringLiteral("position()=%1+1").arg(n.text);
            else out_ += QStringLiteral("count(preceding-sibling::%1)=%2").arg(step_->test, n.text);
            return;
        }
        parseOr();
    }

    void parseOr()
    {
        parseAnd();
        while (peek().kind == Tok::Or || isWord("or")) {
            ++pos_;
            out_ += QStringLiteral(" or ");
            parseAnd();
        }
    }

    void parseAnd()
    {
        parseCompare();
        while (peek().kind == Tok::And || isWord("and")) {
            ++pos_;
            out_ += QStringLiteral(" and ");
            parseCompare();
        }
    }

    void parseCompare()
    {
        parsePrimary();
        if (peek().kind == Tok::Cmp) {
            out_ += take().text;
            parsePrimary();
        }
    }

    void parsePrimary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Literal: case Tok::Number: case Tok::Variable: ++pos_; out_ += t.text; return;
        case Tok::LParen: {
            const Nest nest(*this);
            ++pos_;
            out_ += u'(';
            parseOr();
            expect(Tok::RParen);
            out_ += u')';
            return;
        }
        case Tok::Function: {
            if (nodeTestFunction(t.text)) {
                parsePath();
                return;
            }
            ++pos_;
            expect(Tok::RParen);
            if (t.text == u"index") {
                position(t.pos);
                if (step_->onePass) out_ += QStringLiteral("string(position()-1)");
                else out_ += QStringLiteral("string(count(preceding-sibling::%1))").arg(step_->test);
                return;
            }
            if (t.text == u"end") {
                position(t.pos);
                if (step_->onePass) out_ += QStringLiteral("(position()=last())");
                else out_ += QStringLiteral("(count(following-sibling::%1)=0)").arg(step_->test);
                return;
            }
            if (t.text == u"nodeName") { out_ += QStringLiteral("name()"); return; }
            if (t.text == u"value") { out_ += QStringLiteral("string(.)"); return; }
            fail(src_, t.pos, QStringLiteral("The function %1() is not supported.").arg(t.text));
        }
        case Tok::Slash: case Tok::DSlash: case Tok::Dot: case Tok::DDot: case Tok::At: case Tok::Star: case Tok::Name:
            parsePath();
            return;
        default: unexpected();
        }
    }

    QString src_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    bool onePass_ = true;
    QString out_;
    std::vector<detail::PatternWalk> walks_;
    Step *step_ = nullptr;
    int predicates_ = 0;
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

}  // namespace detail

}  // namespace msxml
