// The pull reader's own rules, on small documents: which elements and texts
// the caller sees, attributes by namespace, the bounds on depth and on what
// the parser holds between chunks, and a reader destroyed before its thread
// has run.
#include "platform/workbook/XmlPull.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using workbook::XmlPull;

namespace {

const std::string kMain = "urn:main";
const std::string kRel = "urn:rel";

// A source that hands out `text` in pieces of at most `piece` bytes.
XmlPull::Source sourceOf(std::string text, size_t piece = XmlPull::kChunk)
{
    auto at = std::make_shared<size_t>(0);
    auto all = std::make_shared<std::string>(std::move(text));
    return [=](char *buf, size_t room) {
        const size_t n = std::min({room, piece, all->size() - *at});
        std::memcpy(buf, all->data() + *at, n);
        *at += n;
        return n;
    };
}

// Every element the reader hands out, "name" at its start and "/" at its
// end; the text of elements named "t" as "name=text".
std::string walk(const std::string &xml)
{
    XmlPull x(sourceOf(xml), kMain, {kRel});
    std::string seen;
    for (;;) {
        const XmlPull::Event e = x.next();
        if (e == XmlPull::Event::Done) return seen;
        if (e == XmlPull::Event::End) {
            seen += "/ ";
        } else if (x.name() == "t") {
            seen += "t=" + x.elementText() + " / ";
        } else {
            seen += std::string(x.name()) + ' ';
        }
    }
}

// The refusal of a document, "" when it reads.
std::string refusalOf(const std::string &xml)
{
    try {
        walk(xml);
    } catch (const XmlPull::Refusal &r) {
        return r.why + " @" + std::to_string(r.line) + ':' + std::to_string(r.column);
    }
    return std::string();
}

}  // namespace

// What the caller sees of a document: the elements of its namespace, never
// anything inside an element of another, and an element's own text only.
TEST(WorkbookPull, ElementsAndTextsOfTheReadersNamespace)
{
    struct Case {
        const char *what;
        std::string xml, seen;
    } cases[] = {
        {"an element of the reader's namespace inside another's is skipped with it",
         "<r xmlns='urn:main' xmlns:f='urn:f'><f:x><a/><f:y><b/></f:y></f:x><c/></r>", "r c / / "},
        {"text inside an element of another namespace is left out",
         "<r xmlns='urn:main' xmlns:f='urn:f'><t>a<f:x>hidden<t>no</t></f:x>b</t></r>", "r t=ab / / "},
        {"the text of inner elements is left out of an element's own",
         "<r xmlns='urn:main'><t>a<u>inner</u>b<![CDATA[c]]></t></r>", "r t=abc / / "},
        {"the default namespace undeclared makes elements of none",
         "<r xmlns='urn:main'><x xmlns=''><a/></x><b/></r>", "r b / / "},
        {"a prefix is bound until its element's end",
         "<p:r xmlns:p='urn:main'><p:a/><b xmlns:p='urn:f'><p:c/></b><p:d/></p:r>", "r a / d / / "},
        {"the default namespace likewise",
         "<r xmlns='urn:main'><x xmlns='urn:f'><a/></x><y xmlns='urn:main'><b/></y><c/></r>", "r y b / / c / / "},
        {"a root of another namespace is skipped whole", "<r xmlns='urn:f'><a xmlns='urn:main'/></r>", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(walk(c.xml), c.seen) << c.what;
}

// An attribute without a prefix is the element's own; a prefixed one belongs
// to its namespace, whatever the prefix, and only there.
TEST(WorkbookPull, AttributesByNamespace)
{
    const std::string xml =
        "<r xmlns='urn:main' xmlns:o='urn:other' xmlns:rel='urn:rel' xmlns:m='urn:main'>"
        "<a o:id='other' rel:id='rel' id='own'/>"
        "<b o:id='other'/>"
        "<c m:r='prefixed' q:id='q' xmlns:q='urn:rel'/>"
        "</r>";
    XmlPull x(sourceOf(xml), kMain, {kRel});
    ASSERT_EQ(x.next(), XmlPull::Event::Start);
    EXPECT_EQ(x.rootNamespace(), kMain);
    EXPECT_EQ(x.rootName(), "r");
    auto value = [](std::optional<std::string_view> v) { return v ? std::string(*v) : std::string("(none)"); };
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(value(x.attribute(kRel, "id")), "rel");
    EXPECT_EQ(value(x.attribute("id")), "own");
    EXPECT_EQ(value(x.attribute("urn:other", "id")), "(none)");  // a namespace the reader was not given
    x.skipElement();
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(value(x.attribute(kRel, "id")), "(none)");
    EXPECT_EQ(value(x.attribute("id")), "(none)");
    x.skipElement();
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(value(x.attribute("r")), "(none)");
    EXPECT_EQ(value(x.attribute(kMain, "r")), "prefixed");
    EXPECT_EQ(value(x.attribute(kRel, "id")), "q");
    x.skipElement();
    EXPECT_FALSE(x.nextChild());
    EXPECT_EQ(x.next(), XmlPull::Event::Done);
}

// skipElement and elementText read on only from an element's start: after
// its end, or after the input's, they return at once.
TEST(WorkbookPull, SkippingOutsideAnElementReturnsAtOnce)
{
    XmlPull x(sourceOf("<r xmlns='urn:main'><a>text</a><b/></r>"), kMain);
    ASSERT_EQ(x.next(), XmlPull::Event::Start);
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(x.elementText(), "text");
    // At a's end: nothing of b or r is taken.
    EXPECT_EQ(x.elementText(), "");
    x.skipElement();
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(x.name(), "b");
    x.skipElement();
    EXPECT_FALSE(x.nextChild());
    EXPECT_EQ(x.next(), XmlPull::Event::Done);
    x.skipElement();
    EXPECT_EQ(x.elementText(), "");
    EXPECT_EQ(x.next(), XmlPull::Event::Done);
}

// The offset is where the element in hand starts, at its end too.
TEST(WorkbookPull, TheOffsetIsWhereTheElementStarts)
{
    const std::string xml = "<r xmlns='urn:main'><a><b/>x</a></r>";
    XmlPull x(sourceOf(xml, 3), kMain);
    ASSERT_EQ(x.next(), XmlPull::Event::Start);
    EXPECT_EQ(x.offset(), 0u);
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(x.offset(), xml.find("<a>"));
    ASSERT_TRUE(x.nextChild());
    EXPECT_EQ(x.offset(), xml.find("<b/>"));
    EXPECT_FALSE(x.nextChild());
    EXPECT_EQ(x.offset(), xml.find("<b/>"));
    EXPECT_FALSE(x.nextChild());
    EXPECT_EQ(x.offset(), xml.find("<a>"));
}

// What namespace-aware readers refuse is refused with its line and column;
// the bounds on a namespace's name and on the declarations in force hold at
// the bound and one past it.
TEST(WorkbookPull, NamespaceRulesAndBounds)
{
    auto declarations = [](size_t n) {
        std::string s = "<r xmlns='urn:main'";
        for (size_t i = 0; i < n; ++i) s += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
        return s + "/>";
    };
    // Declarations in force over nested elements count together: n of them
    // over elements of 300 each.
    auto nested = [](size_t n) {
        std::string s = "<r xmlns='urn:main'>";
        size_t levels = 0;
        for (size_t i = 0; i < n; ++levels) {
            s += "<e";
            for (size_t k = 0; k < 300 && i < n; ++k, ++i) s += " xmlns:p" + std::to_string(k) + "='urn:" + std::to_string(i) + "'";
            s += ">";
        }
        for (size_t i = 0; i < levels; ++i) s += "</e>";
        return s + "</r>";
    };
    const std::string uriAtTheBound(XmlPull::kMaxNamespaceUri, 'u');
    struct Case {
        const char *what;
        std::string xml, reason;  // reason "" when read
    } cases[] = {
        {"an unbound element prefix", "<r xmlns='urn:main'>\n <x:a/></r>", "unbound prefix @2:2"},
        {"an unbound attribute prefix", "<r xmlns='urn:main'><a x:b='1'/></r>", "unbound prefix @1:21"},
        {"an unbound prefix inside a skipped element", "<r xmlns='urn:main'><o xmlns='urn:o'><x:a/></o></r>",
         "unbound prefix"},
        {"one namespace and name under two prefixes",
         "<r xmlns='urn:main' xmlns:a='urn:z' xmlns:b='urn:z'><c a:x='1' b:x='2'/></r>", "duplicate attribute"},
        {"a prefix declared on the tag it names", "<a:r xmlns:a='urn:main' a:x='1'/>", ""},
        {"the xml prefix, bound everywhere", "<r xmlns='urn:main' xml:space='preserve'/>", ""},
        {"the xml prefix declared as it is", "<r xmlns='urn:main' xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", ""},
        {"the xml prefix bound elsewhere", "<r xmlns='urn:main' xmlns:xml='urn:x'/>", "reserved prefix (xml)"},
        {"the xmlns prefix declared", "<r xmlns='urn:main' xmlns:xmlns='urn:x'/>", "reserved prefix (xmlns)"},
        {"a prefix bound to the xml namespace", "<r xmlns:a='http://www.w3.org/XML/1998/namespace'/>",
         "reserved namespace"},
        {"the default bound to the xmlns namespace", "<r xmlns='http://www.w3.org/2000/xmlns/'/>", "reserved namespace"},
        {"a prefix undeclared", "<r xmlns='urn:main' xmlns:a=''/>", "must not undeclare prefix"},
        {"a name with two colons", "<r xmlns='urn:main' xmlns:a='urn:a'><a:b:c/></r>", "not well-formed"},
        {"an attribute with two colons", "<r xmlns='urn:main' xmlns:a='urn:a' a:b:c='1'/>", "not well-formed"},
        {"a name with an empty prefix", "<r xmlns='urn:main'><:a/></r>", "not well-formed"},
        {"a declaration of an empty prefix", "<r xmlns:='urn:main'/>", "not well-formed"},
        {"a namespace name at the bound", "<r xmlns='urn:main' xmlns:u='" + uriAtTheBound + "' u:a='1'/>", ""},
        {"a namespace name one past it", "<r xmlns='urn:main'>\n<a xmlns:u='" + uriAtTheBound + "u'/></r>",
         "命名空间的名称长于 1024 字节，超出了读取上限 @2:1"},
        {"a prefix at the bound", "<r xmlns='urn:main' xmlns:" + uriAtTheBound + "='urn:u' " + uriAtTheBound + ":a='1'/>", ""},
        {"a prefix one past it", "<r xmlns='urn:main'>\n<a xmlns:" + uriAtTheBound + "u='urn:u'/></r>",
         "命名空间的前缀长于 1024 字节，超出了读取上限 @2:1"},
        {"declarations in force at the bound", declarations(XmlPull::kMaxDeclarations - 1), ""},
        {"declarations in force one past it", declarations(XmlPull::kMaxDeclarations), "多于 1024 个"},
        {"nested declarations at the bound", nested(XmlPull::kMaxDeclarations - 1), ""},
        {"nested declarations one past it", nested(XmlPull::kMaxDeclarations), "多于 1024 个"},
        // Undone at each element's end: as many as wanted one after another.
        {"declarations one after another", "<r xmlns='urn:main'>" + std::string(4000, ' ') + [] {
             std::string s;
             for (int i = 0; i < 4000; ++i) s += "<e xmlns:p='urn:" + std::to_string(i) + "' p:x='1'/>";
             return s;
         }() + "</r>",
         ""},
    };
    for (const Case &c : cases) {
        const std::string why = refusalOf(c.xml);
        if (c.reason.empty()) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
            EXPECT_EQ(why.find("@0:"), std::string::npos) << c.what << ": " << why;
        }
    }
}

// Whatever the input varies, the parse holds no more than its budget: names
// never repeated (expat keeps every distinct name it meets) are refused a
// few megabytes into the input, with the place; the largest tokens a part
// may hold take well under the budget.
TEST(WorkbookPull, OneMemoryBudgetWhateverTheNamesVary)
{
    // A run of names: `head`, then `before` n `after` for n = 0, 1, ... over
    // 64 MiB, then the root's end (so that a reader without the budget
    // ends, having read it all).
    constexpr size_t names = size_t(64) << 20;
    auto run = [](std::string head, std::string before, std::string after, size_t &fed) -> XmlPull::Source {
        auto pending = std::make_shared<std::string>(std::move(head));
        auto n = std::make_shared<unsigned long long>(0);
        auto ended = std::make_shared<bool>(false);
        return [=, &fed](char *buf, size_t room) {
            while (pending->size() < room && !*ended) {
                if (fed + pending->size() < names) {
                    *pending += before + std::to_string((*n)++) + after;
                } else {
                    *pending += "</r>";
                    *ended = true;
                }
            }
            const size_t got = std::min(room, pending->size());
            std::memcpy(buf, pending->data(), got);
            pending->erase(0, got);
            fed += got;
            return got;
        };
    };
    struct Case {
        const char *what;
        std::string before, after;
    } cases[] = {
        {"element names", "<e", "/>"},
        {"attribute names, one to an element", "<row a", "='1'/>"},
        {"prefixes, one to an element", "<e xmlns:p", "='urn:p'/>"},
        {"names of skipped elements", "<o:e", " xmlns:o='urn:o'/>"},
    };
    for (const Case &c : cases) {
        size_t fed = 0;
        std::string why;
        unsigned long long line = 0;
        {
            XmlPull x(run("<r xmlns='urn:main'>", c.before, c.after, fed), kMain);
            try {
                while (x.next() != XmlPull::Event::Done) {
                }
            } catch (const XmlPull::Refusal &r) {
                why = r.why;
                line = r.line;
            }
        }
        std::printf("%s: refused after %zu bytes\n", c.what, fed);
        EXPECT_NE(why.find("解析部件占用的内存多于 33554432 字节，超出了读取上限"), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(line, 1u) << c.what;
        EXPECT_LT(fed, names / 2) << c.what;
    }

    const std::string bound(XmlPull::kMaxToken - 64, 'a');
    struct Legit {
        const char *what;
        std::string xml;
    } legit[] = {
        {"an attribute value at the token bound", "<r xmlns='urn:main'><a x='" + bound + "'/><b/></r>"},
        {"a text at the token bound", "<r xmlns='urn:main'><t>" + bound + "</t></r>"},
        {"a comment at the token bound", "<r xmlns='urn:main'><!--" + bound + "--><b/></r>"},
        {"a CJK attribute value at the token bound in UTF-16", [&] {
             // "中" is two bytes here and three once expat has made it UTF-8.
             std::string head = "<r xmlns='urn:main'><a x='", tail = "'/><b/></r>", s = "\xFF\xFE";
             for (char ch : head) s += std::string{ch, '\0'};
             for (size_t i = 0; i < (XmlPull::kMaxToken - 64) / 2; ++i) s += "\x2D\x4E";
             for (char ch : tail) s += std::string{ch, '\0'};
             return s;
         }()},
        {"a tag of 100,000 attributes", "<r xmlns='urn:main'><a" + [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
             return s;
         }() + "/></r>"},
        {"cells as a sheet writes them", "<r xmlns='urn:main'>" + [] {
             std::string s;
             for (int i = 0; i < 200000; ++i) s += "<c r='A" + std::to_string(i) + "' s='1'><v>" + std::to_string(i) + "</v></c>";
             return s;
         }() + "</r>"},
    };
    for (const Legit &c : legit) {
        XmlPull x(sourceOf(c.xml), kMain);
        while (x.next() != XmlPull::Event::Done) {
        }
        std::printf("%s: %zu bytes held at most\n", c.what, x.memoryPeak());
        EXPECT_LT(x.memoryPeak(), XmlPull::kMaxParserMemory) << c.what;
    }
}

// A tag under the token bound is read whatever the encoding, the namespace
// and the tag's length, and one past the bound is refused by the token bound,
// not by the memory budget: the budget is sized for a tag at the bound in its
// costliest layout, its values in the encoding that grows most in UTF-8 and
// split where expat's blocks double, after a run of small elements.
TEST(WorkbookPull, ATagUnderTheTokenBoundIsReadInEveryEncoding)
{
    enum class Encoding { Utf8, Utf16Le, Utf16Be, Latin1 };
    struct Text {
        const char *name;
        Encoding encoding;
        std::string unit;  // one character as the part writes it
    } texts[] = {
        {"CJK text in UTF-16", Encoding::Utf16Le, "\x2D\x4E"},
        {"CJK text in UTF-16, big-endian", Encoding::Utf16Be, "\x4E\x2D"},
        {"Latin text in UTF-16", Encoding::Utf16Le, std::string("a\0", 2)},
        {"accents in ISO-8859-1", Encoding::Latin1, "\xE9"},
        {"CJK text in UTF-8", Encoding::Utf8, "\xE4\xB8\xAD"},
    };
    auto encoded = [](Encoding e, const std::string &ascii) {
        if (e != Encoding::Utf16Le && e != Encoding::Utf16Be) return ascii;
        std::string s;
        for (char c : ascii) s += e == Encoding::Utf16Le ? std::string{c, '\0'} : std::string{'\0', c};
        return s;
    };
    // A part whose tag <z> is `tagBytes` long as written, its values split
    // at `splits` (fractions of the values' bytes), after `before`.
    auto part = [&](const Text &t, const std::string &ns, size_t tagBytes, std::vector<double> splits, const std::string &before) {
        std::string s = t.encoding == Encoding::Utf16Le ? "\xFF\xFE" : t.encoding == Encoding::Utf16Be ? "\xFE\xFF" : "";
        if (t.encoding == Encoding::Latin1) s += "<?xml version='1.0' encoding='ISO-8859-1'?>";
        s += encoded(t.encoding, "<r xmlns='" + ns + "'>" + before);
        splits.push_back(1.0);
        std::string open = encoded(t.encoding, "<z");
        size_t fixed = open.size() + encoded(t.encoding, "/>").size();
        for (size_t i = 0; i < splits.size(); ++i) fixed += encoded(t.encoding, " v" + std::to_string(i) + "=''").size();
        const size_t values = (tagBytes - fixed) / t.unit.size();  // characters
        std::string characters;
        for (characters = t.unit; characters.size() < values * t.unit.size();) characters += characters;
        std::string tag = open;
        size_t given = 0;
        for (size_t i = 0; i < splits.size(); ++i) {
            const size_t upTo = i + 1 == splits.size() ? values : std::min(values, size_t(double(values) * splits[i]));
            tag += encoded(t.encoding, " v" + std::to_string(i) + "='");
            tag.append(characters, 0, (upTo - given) * t.unit.size());
            given = upTo;
            tag += encoded(t.encoding, "'");
        }
        tag += encoded(t.encoding, "/>");
        // Padded within a character of the length asked.
        return s + tag + encoded(t.encoding, "<b/></r>");
    };
    auto refusal = [](const std::string &xml, const std::string &ns, size_t &peak) {
        XmlPull x(sourceOf(xml), ns);
        std::string why;
        try {
            while (x.next() != XmlPull::Event::Done) {
            }
        } catch (const XmlPull::Refusal &r) {
            why = r.why;
        }
        peak = x.memoryPeak();
        return why;
    };
    const std::string spreadsheet = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    std::string smallElements;
    for (int i = 0; smallElements.size() < 6 * XmlPull::kChunk; ++i)
        smallElements += i % 3 == 0 ? "<a/><a/><a/><a/>" : "<a b='' c='' d='' e='' f=''/>";
    struct Layout {
        const char *name;
        std::vector<double> splits;
        std::string before;
    } layouts[] = {
        {"one value", {}, ""},
        {"three values split where blocks double, after small elements", {0.126, 0.251}, smallElements},
    };
    size_t highest = 0;
    for (const Text &t : texts)
        for (const std::string &ns : {spreadsheet, kMain})
            for (const Layout &layout : layouts)
                for (const size_t shortOf : {size_t(0), size_t(64), size_t(1000), size_t(300000), size_t(2000000)}) {
                    if (layout.splits.size() > 0 && shortOf != 0) continue;
                    const size_t tagBytes = XmlPull::kMaxToken - shortOf;
                    size_t peak = 0;
                    const std::string why = refusal(part(t, ns, tagBytes, layout.splits, layout.before), ns, peak);
                    EXPECT_EQ(why, "") << t.name << ", " << layout.name << ", " << shortOf << " bytes short of the bound, in " << ns;
                    highest = std::max(highest, peak);
                }
    std::printf("a tag at the token bound: %zu bytes held at most\n", highest);
    // One past the bound (a whole character past it), in each encoding and
    // layout: the token bound's refusal.
    for (const Text &t : texts)
        for (const Layout &layout : layouts) {
            size_t peak = 0;
            const std::string why =
                refusal(part(t, spreadsheet, XmlPull::kMaxToken + 2 * t.unit.size() + 2, layout.splits, layout.before), spreadsheet, peak);
            EXPECT_NE(why.find("单个标记或文字长于 4194304 字节"), std::string::npos) << t.name << ", " << layout.name << ": " << why;
        }
}

// A batch gives back, when emptied, the room above 2 MiB that a large tag
// took: tags at the bound one after another each cost what one costs, not
// one more batch's room each until every batch holds one.
TEST(WorkbookPull, ABatchGivesBackTheRoomOfALargeTag)
{
    auto parts = [](int tags) {
        std::string s = "\xFF\xFE";
        auto utf16 = [&](const std::string &ascii) {
            for (char c : ascii) s += std::string{c, '\0'};
        };
        utf16("<r xmlns='urn:main'>");
        for (int i = 0; i < tags; ++i) {
            utf16("<a x='");
            for (size_t k = 0; k < (XmlPull::kMaxToken - 64) / 2; ++k) s += "\x2D\x4E";
            utf16("'/>");
        }
        utf16("<b/></r>");
        return s;
    };
    size_t peak[2] = {0, 0};
    const int counts[2] = {1, 6};
    for (int i = 0; i < 2; ++i) {
        XmlPull x(sourceOf(parts(counts[i])), kMain);
        int seen = 0;
        for (XmlPull::Event e; (e = x.next()) != XmlPull::Event::Done;)
            if (e == XmlPull::Event::Start && x.name() == "a") {
                EXPECT_EQ(x.attribute("x")->size(), (XmlPull::kMaxToken - 64) / 2 * 3);
                ++seen;
            }
        EXPECT_EQ(seen, counts[i]);
        peak[i] = x.memoryPeak();
        std::printf("%d tags at the token bound: %zu bytes held at most\n", counts[i], peak[i]);
    }
    // Kept, the room of each tag (6 MiB of UTF-8) would stay in every batch.
    EXPECT_LT(peak[1], peak[0] + XmlPull::kChunk * 4);
}

// Elements nest up to the bound and no deeper.
TEST(WorkbookPull, TheDepthBoundIsExact)
{
    auto nested = [](size_t depth) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += "<e xmlns='urn:main'>";
        for (size_t i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    EXPECT_EQ(refusalOf(nested(XmlPull::kMaxDepth)), "");
    EXPECT_NE(refusalOf(nested(XmlPull::kMaxDepth + 1)).find("元素嵌套多于 256 层，超出了读取上限"), std::string::npos);
}

// A tag that never ends is refused once expat holds more than the token
// bound of it, a chunk or two later, not when the tag's end or the input's
// is reached: expat would keep parsing the tag again with each chunk.
TEST(WorkbookPull, WhatTheParserHoldsBetweenChunksIsBound)
{
    const size_t total = size_t(64) << 20;
    size_t fed = 0;
    XmlPull::Source endless = [&](char *buf, size_t room) {
        const std::string_view head = "<r xmlns='urn:main'><a x='";
        const size_t n = std::min(room, total - fed);
        for (size_t i = 0; i < n; ++i) buf[i] = fed + i < head.size() ? head[fed + i] : 'a';
        fed += n;
        return n;
    };
    std::string why;
    {
        XmlPull x(endless, kMain);
        try {
            while (x.next() != XmlPull::Event::Done) {
            }
        } catch (const XmlPull::Refusal &r) {
            why = r.why;
        }
    }
    EXPECT_NE(why.find("单个标记或文字长于 4194304 字节"), std::string::npos) << why;
    // The reader's thread reads up to three chunks ahead of the refusal.
    EXPECT_LE(fed, XmlPull::kMaxToken + 4 * XmlPull::kChunk);
}

// Readers made and dropped at once, before their threads have run: each
// thread works on what it was handed, so no order of their ends races.
TEST(WorkbookPull, ReadersDroppedAtOnce)
{
    for (int i = 0; i < 20000; ++i) {
        XmlPull x(sourceOf("<r xmlns='urn:main'/>"), kMain, {kRel});
        if (i % 2 == 1) {
            EXPECT_EQ(x.next(), XmlPull::Event::Start);
        }
    }
}
