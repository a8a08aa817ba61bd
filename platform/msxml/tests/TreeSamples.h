#pragma once
// Documents and selection patterns made from a seed, and where a node
// stands, for the tests that check the translation against the counted form
// of every position evaluated by pugixml alone.
#include "platform/msxml/Dom.h"
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

namespace treesamples {

// Where a node stands: the positions among its parent's children, from the
// document down ("0.3.1"), and an attribute's name after them ("0.3.1@x").
inline QString whereInDom(msxml::Node n)
{
    QString attribute;
    if (n.nodeType() == msxml::NodeType::Attribute) {
        attribute = u'@' + n.nodeName();
        n = n.selectSingleNode(QStringLiteral(".."));
    }
    QStringList steps;
    for (msxml::Node p = n.parentNode(); p; n = p, p = p.parentNode()) {
        int i = 0;
        for (msxml::Node s = n.previousSibling(); s; s = s.previousSibling()) ++i;
        steps.prepend(QString::number(i));
    }
    return steps.join(u'.') + attribute;
}

inline QString whereInTree(const pugi::xpath_node &x)
{
    pugi::xml_node n = x.attribute() ? x.parent() : x.node();
    QStringList steps;
    for (pugi::xml_node p = n.parent(); p; n = p, p = p.parent()) {
        int i = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) ++i;
        steps.prepend(QString::number(i));
    }
    const QString at = x.attribute() ? u'@' + QString::fromUtf8(x.attribute().name()) : QString();
    return steps.join(u'.') + at;
}

// Numbers from a seed, the same on every machine.
class Draw {
public:
    explicit Draw(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
    unsigned below(unsigned n)
    {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % n;
    }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    unsigned state_;
};

// A document of elements r (the root), a, b and c, two to four deep, each
// element above the last level holding half its width to all of it (at most
// twelve, text and comments among them), most with an x of 0, 1 or 2, some
// with a y.
inline QString generatedDocument(unsigned seed)
{
    Draw d(seed);
    const unsigned depth = 2 + d.below(3);
    const unsigned width = 1 + d.below(12);
    QString out;
    auto element = [&](auto &self, const QString &name, unsigned level) -> void {
        out += u'<' + name;
        if (d.chance(60)) out += QStringLiteral(" x='%1'").arg(d.below(3));
        if (d.chance(20)) out += QStringLiteral(" y='%1'").arg(d.below(2));
        out += u'>';
        const unsigned children = level < depth ? width - d.below(width / 2 + 1) : 0;
        for (unsigned i = 0; i < children; ++i) {
            const unsigned kind = d.below(20);
            if (kind == 0) out += QStringLiteral("<!--c-->");
            else if (kind < 3) out += u't';
            else self(self, QString(QChar(u'a' + int(d.below(3)))), level + 1);
        }
        out += QStringLiteral("</") + name + u'>';
    };
    element(element, QStringLiteral("r"), 1);
    return out;
}

// A document as above with one element (one of the first few) holding
// `width` more elements a, b and c, most with an x, and texts among them:
// one wide node beside narrow ones, widths from 1 to 20,000.
inline QString generatedWideDocument(unsigned seed)
{
    Draw d(seed ^ 0x9e3779b9u);
    static const unsigned widths[] = {1, 3, 20, 150, 1000, 4000, 20000};
    const unsigned width = widths[d.chance(10) ? 6 : d.below(6)];
    const unsigned wideAt = d.below(4);
    const unsigned depth = 2 + d.below(3);
    const unsigned narrow = 1 + d.below(8);
    unsigned elements = 0;
    QString out;
    auto element = [&](auto &self, const QString &name, unsigned level) -> void {
        out += u'<' + name;
        if (d.chance(60)) out += QStringLiteral(" x='%1'").arg(d.below(3));
        if (d.chance(20)) out += QStringLiteral(" y='%1'").arg(d.below(2));
        out += u'>';
        if (elements++ == wideAt) {
            for (unsigned i = 0; i < width; ++i) {
                if (d.chance(10)) out += u't';
                const QChar n(u'a' + int(d.below(3)));
                out += d.chance(70) ? QStringLiteral("<%1 x='%2'/>").arg(n).arg(d.below(3)) : QStringLiteral("<%1/>").arg(n);
            }
        }
        const unsigned children = level < depth ? narrow - d.below(narrow / 2 + 1) : 0;
        for (unsigned i = 0; i < children; ++i) {
            const unsigned kind = d.below(20);
            if (kind == 0) out += QStringLiteral("<!--c-->");
            else if (kind < 3) out += u't';
            else self(self, QString(QChar(u'a' + int(d.below(3)))), level + 1);
        }
        out += QStringLiteral("</") + name + u'>';
    };
    element(element, QStringLiteral("r"), 1);
    return out;
}

// A pattern of the forms the translation treats apart: unions, paths from
// the root and from "//", parent and root paths inside predicates, several
// position predicates on one step, numeric predicates and variables ($n is
// bound to a number, $s to a text), nested predicates. A search of the
// whole tree ("//" or ".//") appears at most once inside predicates, so the
// counted form stays within a second on the documents above.
class PatternMaker {
public:
    // With `comparisons`, predicates also compare node sets with each other
    // and the string values of elements.
    explicit PatternMaker(unsigned seed, bool comparisons = false) : d_(seed ^ 0x5bd1e995u), comparisons_(comparisons) {}

    QString pattern()
    {
        QString p = branch();
        for (unsigned more = d_.chance(30) ? 1 + d_.below(2) : 0; more > 0; --more) p += QStringLiteral(" | ") + branch();
        return p;
    }

private:
    QString branch()
    {
        switch (d_.below(8)) {
        case 0: return QStringLiteral("//") + path(0);
        case 1: return QStringLiteral("/r/") + path(0);
        case 2: return QStringLiteral("../") + path(0);
        case 3: return QStringLiteral("//") + path(0);
        default: return path(0);
        }
    }

    QString path(int level)
    {
        QString p;
        const unsigned steps = 1 + d_.below(level == 0 ? 3 : 2);
        for (unsigned i = 0; i < steps; ++i) {
            if (i > 0) p += level == 0 && d_.chance(20) ? QStringLiteral("//") : QStringLiteral("/");
            p += step(level, i + 1 == steps);
        }
        return p;
    }

    QString step(int level, bool last)
    {
        static const char *const tests[] = {"a", "a", "b", "c", "*", "node()", "text()"};
        if (!last && d_.chance(8)) return QStringLiteral("..");
        if (last && d_.chance(6)) return d_.chance(50) ? QStringLiteral("@x") : QStringLiteral("@*");
        QString s = QString::fromLatin1(tests[d_.below(7)]);
        for (unsigned n = d_.below(level == 0 ? 4 : 3); n > 0; --n) s += u'[' + predicate(level + 1) + u']';
        return s;
    }

    QString predicate(int level)
    {
        const unsigned kind = d_.below(100);
        if (kind < 30) {
            static const char *const positions[] = {
                "0", "1", "2", "3", "end()", "index()>0", "index()>1", "index()=1", "index()<2", "index()='1'",
                "index() $ge$ 2", "end() and @x", "index()=0 or end()",
            };
            return QString::fromLatin1(positions[d_.below(13)]);
        }
        if (kind < 45) {
            static const char *const numbers[] = {"(1)", "1.0", "(2)", "2.0", "-1", "0.5", "$n", "($n)", "$s", "(0)"};
            return QString::fromLatin1(numbers[d_.below(10)]);
        }
        if (kind < 55 && level < 3) return path(level);
        static const char *const filters[] = {
            "@x", "@x='1'", "@x=1", "@x!=2", "@y", "b", "a", "*", "text()", "../b", "../a/@x='1'", "../*[@x='2']",
            "/r/a", "/r/*/b", "../../a", ". = 't'", "nodeName()='a'", "@x and b", "@x='0' or ../c", "$s",
        };
        if (comparisons_ && d_.chance(35)) {
            static const char *const compared[] = {
                "a = b", "@x = ../@x", "../a/@x = @y", ". = ../b", "* = 't'", "@x = ../*/@x", "b = ../a",
                ".. = 't'", "value() = 't'", "../* = .", "a/@x = ../b/@x", "text() = ../a",
            };
            return QString::fromLatin1(compared[d_.below(12)]);
        }
        if (searches_ > 0 && d_.chance(10)) {
            --searches_;
            return d_.chance(50) ? QStringLiteral("//c") : QStringLiteral(".//b[@x='1']");
        }
        return QString::fromLatin1(filters[d_.below(20)]);
    }

    Draw d_;
    bool comparisons_ = false;
    int searches_ = 1;
};

}  // namespace treesamples
