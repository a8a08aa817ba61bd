/*
 * Tests for the string functions. They check that lengths and positions count UTF-16 units and
 * start at 1. A start past the end gives an empty text or 0, while a zero or negative argument
 * makes the call raise err::InvalidCall, as errorOf reports it. Binary comparison goes by unit
 * value, and the Text method ignores letter case.
 */
#include "platform/vb/Strings.h"
#include "platform/vb/testing/TestSupport.h"
#include <gtest/gtest.h>

using namespace vb;

namespace {

// Shorthand for the case-blind compare method passed below, so that "ABC" finds "b".
const auto Text = CompareMethod::Text;

TEST(Strings, PiecesCountUtf16Units)
{
    EXPECT_EQ(Len(QStringLiteral("中文ab")), 4);
    // The emoji lies outside the basic plane and takes a surrogate pair, so it counts as two
    // units.
    EXPECT_EQ(Len(QStringLiteral("😀")), 2);
    EXPECT_EQ(Left(QStringLiteral("中文ab"), 3), QStringLiteral("中文a"));
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right(QStringLiteral("中文ab"), 3), QStringLiteral("文ab"));
    EXPECT_EQ(Mid("abc", 2), "bc");
    EXPECT_EQ(Mid("abc", 2, 5), "bc");
    // A start one past the end gives an empty text rather than an error; only a start below 1 is
    // an error.
    EXPECT_EQ(Mid("abc", 4), "");
    EXPECT_EQ(Mid("abc", 9, 1), "");
    EXPECT_EQ(Mid("abc", 1, 0), "");
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Mid("abc", 1, -1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Right("abc", -1); }), err::InvalidCall);
}

TEST(Strings, InStrAndInStrRev)
{
    EXPECT_EQ(InStr("abcabc", "bc"), 2);
    EXPECT_EQ(InStr(3, "abcabc", "bc"), 5);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(3, "abc", ""), 3);
    // Empty search text gives the start itself while the start lies within the text, and 0 one
    // past the end.
    EXPECT_EQ(InStr(4, "abc", ""), 0);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStr("ABC", "b"), 0);
    EXPECT_EQ(InStr("ABC", "b", Text), 2);
    EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), err::InvalidCall);

    EXPECT_EQ(InStrRev("abcabc", "abc"), 4);
    EXPECT_EQ(InStrRev("abcabc", "abc", 5), 1);  // the later match would end past 5
    EXPECT_EQ(InStrRev("abcabc", "abc", 2), 0);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    // With no start given (-1, as on the Text line below), empty search text gives the length, 3.
    EXPECT_EQ(InStrRev("abc", ""), 3);
    EXPECT_EQ(InStrRev("abc", "a", 4), 0);
    EXPECT_EQ(InStrRev("a\\b\\c", "\\"), 4);
    EXPECT_EQ(InStrRev("ABC", "b", -1, Text), 2);
    EXPECT_EQ(errorOf([] { InStrRev("abc", "a", 0); }), err::InvalidCall);
    // -1 is the whole-text default, so only -2 and other negatives fail.
    EXPECT_EQ(errorOf([] { InStrRev("abc", "a", -2); }), err::InvalidCall);
}

TEST(Strings, Replace)
{
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Replace("a-b-c", "-", "+", 1, 1), "a+b-c");
    EXPECT_EQ(Replace("a-b-c", "-", "+", 3), "b+c");  // the text before start is dropped
    EXPECT_EQ(Replace("aAa", "a", "x", 1, -1, Text), "xxx");
    EXPECT_EQ(Replace("aAa", "a", "x"), "xAx");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    // Matches do not overlap: "aa" at 1 is replaced and the lone "a" left over stays, giving "ba".
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    // A start past the end drops the whole text before it, leaving nothing.
    EXPECT_EQ(Replace("abc", "b", "x", 9), "");
    EXPECT_EQ(errorOf([] { Replace("abc", "a", "b", 0); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Replace("abc", "a", "b", 1, -2); }), err::InvalidCall);
}

TEST(Strings, TrimTakesBlanksOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    // Only the plain space is trimmed; tabs and the ideographic space stay.
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim(QStringLiteral("　a　")), QStringLiteral("　a　"));
    EXPECT_EQ(Trim("   "), "");
}

TEST(Strings, CaseSpaceAndRepeat)
{
    EXPECT_EQ(UCase(QStringLiteral("abc中ß")), QStringLiteral("ABC中ß"));  // one unit each, length kept
    EXPECT_EQ(LCase("ABC"), "abc");
    EXPECT_EQ(Space(3), "   ");
    // Only the first unit of the text is repeated.
    EXPECT_EQ(String(3, "xy"), "xxx");
    EXPECT_EQ(String(2, QChar(u'—')), QStringLiteral("——"));
    EXPECT_EQ(errorOf([] { Space(-1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { String(2, ""); }), err::InvalidCall);
}

TEST(Strings, SplitKeepsTrailingEmptyPiece)
{
    EXPECT_EQ(Split("a,b,,c", ","), QStringList({"a", "b", "", "c"}));
    EXPECT_EQ(Split("a,", ","), QStringList({"a", ""}));
    EXPECT_EQ(Split(",", ","), QStringList({"", ""}));
    // Empty input gives no pieces at all, while "," alone gives two empty ones.
    EXPECT_TRUE(Split("", ",").isEmpty());
    EXPECT_EQ(Split("a,b,c", ",", 2), QStringList({"a", "b,c"}));
    // A limit of 0 gives no pieces, and -1 means no limit.
    EXPECT_TRUE(Split("a,b", ",", 0).isEmpty());
    // An empty delimiter leaves the text whole, as one piece.
    EXPECT_EQ(Split("a,b", ""), QStringList({"a,b"}));
    EXPECT_EQ(Split("a b"), QStringList({"a", "b"}));
    EXPECT_EQ(Split("aXbxc", "x", -1, Text), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Split("a|$|b", "|$|"), QStringList({"a", "b"}));
    EXPECT_EQ(errorOf([] { Split("a", ",", -2); }), err::InvalidCall);
    EXPECT_EQ(Join({"a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(Join({"a", "b"}), "a b");
}

TEST(Strings, StrComp)
{
    EXPECT_EQ(StrComp("a", "B"), 1);  // binary: by unit value
    EXPECT_EQ(StrComp("a", "B", Text), -1);
    EXPECT_EQ(StrComp("abc", "ABC", Text), 0);
    EXPECT_EQ(StrComp("", "a"), -1);
    EXPECT_EQ(StrComp("b", "b"), 0);
}

TEST(Strings, ChrWAndAscW)
{
    EXPECT_EQ(AscW("A"), 65);
    EXPECT_EQ(AscW(QStringLiteral("中")), 20013);
    EXPECT_EQ(AscW(QStringLiteral("非")), -26786);  // U+975E read as the language's Integer
    EXPECT_EQ(ChrW(-26786), QStringLiteral("非"));
    // 38750 is 65536 − 26786, so both numbers name U+975E; 65536 itself is out of range.
    EXPECT_EQ(ChrW(38750), QStringLiteral("非"));
    EXPECT_EQ(ChrW(13) + ChrW(10), "\r\n");
    EXPECT_EQ(errorOf([] { AscW(""); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { ChrW(65536); }), err::InvalidCall);
}

}  // namespace
