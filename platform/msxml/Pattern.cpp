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

class Translator {
public:
    explicit Translator(const QString &pattern) : src_(pattern), toks_(tokenize(pattern)) {}

    QString run()
    {
        if (peek().kind == Tok::End) fail(src_, 0, QStringLiteral("The query is empty."));
        QString out = parseUnion();
        if (peek().kind != Tok::End) unexpected();
        return out;
    }

private:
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

    static bool nodeTestFunction(const QString &name) { return name == u"text" || name == u"node" || name == u"comment" || name == u"pi"; }

    QString parseUnion()
    {
        QString out = parsePath();
        while (peek().kind == Tok::Pipe) {
            ++pos_;
            out += QStringLiteral(" | ") + parsePath();
        }
        return out;
    }

    bool startsStep() const
    {
        switch (peek().kind) {
        case Tok::Dot: case Tok::DDot: case Tok::At: case Tok::Star: case Tok::Name: return true;
        case Tok::Function: return nodeTestFunction(peek().text);
        default: return false;
        }
    }

    QString parsePath()
    {
        if (peek().kind == Tok::Slash) {
            ++pos_;
            return startsStep() ? QStringLiteral("/") + parseRelative() : QStringLiteral("/");
        }
        if (peek().kind == Tok::DSlash) {
            ++pos_;
            return QStringLiteral("//") + parseRelative();
        }
        return parseRelative();
    }

    QString parseRelative()
    {
        QString out = parseStep();
        while (peek().kind == Tok::Slash || peek().kind == Tok::DSlash) {
            out += take().text;
            out += parseStep();
        }
        return out;
    }

    QString parseStep()
    {
        const Token t = peek();
        QString out;
        QString test;  // what the step matches among siblings, for index() and end()
        switch (t.kind) {
        case Tok::Dot: ++pos_; return QStringLiteral(".");
        case Tok::DDot: ++pos_; return QStringLiteral("..");
        case Tok::At:
            ++pos_;
            if (peek().kind == Tok::Name) out = u'@' + take().text;
            else if (peek().kind == Tok::Star) { ++pos_; out = QStringLiteral("@*"); }
            else unexpected();
            break;
        case Tok::Star: ++pos_; out = test = QStringLiteral("*"); break;
        case Tok::Name: ++pos_; out = test = t.text; break;
        case Tok::Function:
            if (!nodeTestFunction(t.text)) unexpected();
            ++pos_;
            expect(Tok::RParen);
            out = test = (t.text == u"pi" ? QStringLiteral("processing-instruction()") : t.text + QStringLiteral("()"));
            break;
        default: unexpected();
        }
        while (peek().kind == Tok::LBracket) {
            ++pos_;
            out += u'[' + parsePredicate(test) + u']';
            expect(Tok::RBracket);
        }
        return out;
    }

    QString siblingsBefore(const QString &test, qsizetype pos) const
    {
        if (test.isEmpty()) fail(src_, pos, QStringLiteral("index() and end() need an element or node step."));
        return QStringLiteral("count(preceding-sibling::%1)").arg(test);
    }

    QString parsePredicate(const QString &test)
    {
        // x[n]: the n-th node that the step matches under its parent, from 0.
        if (peek().kind == Tok::Number && peek(1).kind == Tok::RBracket && !peek().text.contains(u'.')
            && !peek().text.startsWith(u'-')) {
            const Token n = take();
            return siblingsBefore(test, n.pos) + u'=' + n.text;
        }
        return parseOr(test);
    }

    QString parseOr(const QString &test)
    {
        QString out = parseAnd(test);
        while (peek().kind == Tok::Or || isWord("or")) {
            ++pos_;
            out += QStringLiteral(" or ") + parseAnd(test);
        }
        return out;
    }

    QString parseAnd(const QString &test)
    {
        QString out = parseCompare(test);
        while (peek().kind == Tok::And || isWord("and")) {
            ++pos_;
            out += QStringLiteral(" and ") + parseCompare(test);
        }
        return out;
    }

    QString parseCompare(const QString &test)
    {
        QString out = parsePrimary(test);
        if (peek().kind == Tok::Cmp) {
            out += take().text;
            out += parsePrimary(test);
        }
        return out;
    }

    QString parsePrimary(const QString &test)
    {
        const Token t = peek();
        switch (t.kind) {
        case Tok::Literal: case Tok::Number: case Tok::Variable: ++pos_; return t.text;
        case Tok::LParen: {
            ++pos_;
            QString inner = parseOr(test);
            expect(Tok::RParen);
            return u'(' + inner + u')';
        }
        case Tok::Function: {
            if (nodeTestFunction(t.text)) return parsePath();
            ++pos_;
            expect(Tok::RParen);
            if (t.text == u"index") return QStringLiteral("string(%1)").arg(siblingsBefore(test, t.pos));
            if (t.text == u"end") return QStringLiteral("(count(following-sibling::%1)=0)").arg(test.isEmpty() ? siblingsBefore(test, t.pos) : test);
            if (t.text == u"nodeName") return QStringLiteral("name()");
            if (t.text == u"value") return QStringLiteral("string(.)");
            fail(src_, t.pos, QStringLiteral("The function %1() is not supported.").arg(t.text));
        }
        case Tok::Slash: case Tok::DSlash: case Tok::Dot: case Tok::DDot: case Tok::At: case Tok::Star: case Tok::Name:
            return parsePath();
        default: unexpected();
        }
    }

    QString src_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

}  // namespace

QString translatePattern(const QString &pattern)
{
    return Translator(pattern).run();
}

}  // namespace msxml
