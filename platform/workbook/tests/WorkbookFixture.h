#pragma once
// The bill-template-like workbook the round-trip and outside-client tests
// share: markers with their comments, CJK texts, texts with blanks and a
// leading "=", a 2 x 3 merged block whose cells keep different edges, fonts
// with and without underline, every alignment pair and the general one, the
// three edge kinds on each side, and the sizes the templates use.
#include "platform/workbook/Workbook.h"
#include <QString>
#include <QStringList>
#include <array>

namespace wbtest {

// Twips the template grid uses: 18.75 a point, 140.625 a character.
inline double pointsOfTwips(double twips) { return twips / 18.75; }
inline double charactersOfTwips(double twips) { return twips / 140.625; }

struct AlignmentCase {
    workbook::HAlign h;
    workbook::VAlign v;
};
inline constexpr std::array<AlignmentCase, 10> kAlignments{{
    {workbook::HAlign::Left, workbook::VAlign::Top},
    {workbook::HAlign::Left, workbook::VAlign::Center},
    {workbook::HAlign::Left, workbook::VAlign::Bottom},
    {workbook::HAlign::Center, workbook::VAlign::Top},
    {workbook::HAlign::Center, workbook::VAlign::Center},
    {workbook::HAlign::Center, workbook::VAlign::Bottom},
    {workbook::HAlign::Right, workbook::VAlign::Top},
    {workbook::HAlign::Right, workbook::VAlign::Center},
    {workbook::HAlign::Right, workbook::VAlign::Bottom},
    {workbook::HAlign::General, workbook::VAlign::Bottom},  // the general one
}};

inline workbook::Workbook templateWorkbook()
{
    using namespace workbook;
    Workbook book;
    Worksheet &s = book.firstWorksheet();
    // Row 1 and column A are the template grid's fixed row and column.
    s.setRowHeight(1, pointsOfTwips(300));          // 16 points
    s.setColumnWidth(1, charactersOfTwips(300));
    s.setRowHeight(2, 15);                          // 281 twips
    s.setRowHeight(3, pointsOfTwips(281));
    s.setColumnWidth(2, 8.43);                      // 1185 twips
    s.setColumnWidth(3, charactersOfTwips(1125));   // 8 characters
    s.setColumnWidth(4, charactersOfTwips(2000));

    s.setValue(2, 2, QStringLiteral("[开始]"));
    s.setComment(2, 2, QStringLiteral("表格开始标志，请不要更改此格内容！"));
    s.setValue(2, 3, QStringLiteral("销售出库单"));
    s.setValue(2, 4, QStringLiteral("  两头有空格  "));
    s.setValue(2, 5, QStringLiteral("=1+1"));
    s.setValue(2, 6, QStringLiteral("_x0041_ 不是转义"));
    s.setValue(3, 2, QStringLiteral("[数据]"));
    s.setComment(3, 2, QStringLiteral("表格打印内容标志，请不要更改此格内容！"));
    s.setValue(3, 3, QStringLiteral("100"));
    s.setValue(3, 4, QStringLiteral("[小计]"));
    s.setComment(3, 4, QStringLiteral("表格小计打印内容标志，请不要更改此格内容！"));

    // A 2 x 3 merged block at D5: each cell its own edges.
    s.merge(Area{5, 4, 2, 3});
    s.setValue(5, 4, QStringLiteral("合计金额（大写）"));
    const std::array<BorderStyle, 3> kinds{BorderStyle::None, BorderStyle::Thin, BorderStyle::Medium};
    for (int r = 5; r <= 6; ++r)
        for (int c = 4; c <= 6; ++c) {
            CellFormat f;
            f.font.name = QStringLiteral("宋体");
            f.font.size = 10.5;
            const int k = (r - 5) * 3 + (c - 4);
            f.setEdge(Edge::Left, kinds[size_t(k % 3)]);
            f.setEdge(Edge::Top, kinds[size_t((k + 1) % 3)]);
            f.setEdge(Edge::Right, kinds[size_t((k + 2) % 3)]);
            f.setEdge(Edge::Bottom, kinds[size_t(k / 2 % 3)]);
            s.setFormat(r, c, f);
        }

    // Fonts: single underline and none, bold and italic.
    CellFormat under;
    under.font = Font{QStringLiteral("黑体"), 14, true, false, Underline::Single};
    s.setFormat(2, 3, under);
    CellFormat plainItalic;
    plainItalic.font = Font{QStringLiteral("Arial"), 9, false, true, Underline::None};
    s.setFormat(2, 4, plainItalic);

    // Row 8: the alignment pairs, each cell with a different edge per side.
    for (size_t i = 0; i < kAlignments.size(); ++i) {
        const int c = 2 + int(i);
        CellFormat f;
        f.horizontal = kAlignments[i].h;
        f.vertical = kAlignments[i].v;
        f.setEdge(Edge(i % 4), BorderStyle::Thin);
        f.setEdge(Edge((i + 1) % 4), BorderStyle::Medium);
        s.setFormat(8, c, f);
        s.setValue(8, c, QStringLiteral("对齐%1").arg(i));
    }

    // Latin texts in fonts of their own.
    CellFormat serif;
    serif.font = Font{QStringLiteral("Times New Roman"), 12, false, false, Underline::Single};
    serif.horizontal = HAlign::Right;
    s.setFormat(9, 2, serif);
    s.setValue(9, 2, QStringLiteral("Total"));
    CellFormat mono;
    mono.font = Font{QStringLiteral("Courier New"), 10, true, true, Underline::None};
    s.setFormat(9, 3, mono);
    s.setValue(9, 3, QStringLiteral("12.50"));

    s.setValue(10, 8, QStringLiteral("[结束]"));
    s.setComment(10, 8, QStringLiteral("表格结束标志，请不要更改此格内容！"));
    return book;
}

// Texts a plain writer gets wrong: every C0 control (tab, line feed and
// carriage return among them), U+FFFE and U+FFFF, surrogates without their
// pair, texts shaped like the format's escapes (one directly after another,
// one with the underscore's own escape), beside a real pair and CJK text.
inline QStringList hostileTexts()
{
    QString controls;
    for (char16_t u = 0; u < 0x20; ++u) controls += QChar(u);
    return {
        controls,
        QString(QChar(0xFFFE)) + QStringLiteral("中") + QChar(0xFFFF),
        QStringLiteral("_x005F_x0041_"),
        QStringLiteral("_x0041_"),
        QStringLiteral("_x0041__x0042_ 与 __x0043_ _x004g_"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
        QString(QChar(0xDC00)) + QChar(0xD800) + QStringLiteral("颠倒"),
        QStringLiteral("\U0001F600 成对"),
    };
}

// The hostile texts down column A, each with the same text as its comment,
// and a font whose name holds a control character at B1.
inline workbook::Workbook hostileWorkbook()
{
    using namespace workbook;
    Workbook book;
    Worksheet &s = book.firstWorksheet();
    const QStringList texts = hostileTexts();
    for (int i = 0; i < texts.size(); ++i) {
        s.setValue(i + 1, 1, texts[i]);
        s.setComment(i + 1, 1, texts[i]);
    }
    CellFormat odd;
    odd.font.name = QStringLiteral("Arial") + QChar(0x01) + QChar(0xFFFF);
    s.setFormat(1, 2, odd);
    s.setValue(1, 2, QStringLiteral("字体"));
    return book;
}

}  // namespace wbtest
