/*
 * Holds the one table of settings keys, with each key's places, rules, defaults and accessors, and
 * runs the file's reads and writes through it. A reader walks keysInOrder for its order and hands
 * each key to SettingsPass::read. That sends the four page margins through a plan made once per
 * pass, and every other key through readByRule. readByRule fetches raw text with readRaw or
 * readValue and stores it through the key's set, so conversion and range checks live in the
 * setters. Writers choose keys by writer bit or by a bill order and store valueText of each target
 * through writeKeys.
 */
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/grid/GridLimits.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace greport {

PrinterSettings::~PrinterSettings() = default;

namespace settings {

namespace {
using V = vb::Variant;

// Every printer key's get and set passes through here, so a context without a printer makes each
// of those steps raise instead of touching anything.
PrinterSettings &printerOf(Context &c)
{
    if (!c.printer)
        throw vb::Error(vb::err::ObjectVariableNotSet, QStringLiteral("没有打印控件"));
    return *c.printer;
}

// Each of these raises when the text does not convert, which leaves the key's target unchanged
// because the whole set step is skipped.
bool flagOf(const QString &t) { return vb::CBool(V(t)); }
int32_t wholeOf(const QString &t) { return vb::CLng(V(t)); }
float decimalOf(const QString &t) { return vb::CSng(V(t)); }

// Marks "no built-in default": readByRule sees the empty Variant and falls back on the target's
// current value.
V none() { return V(); }

// A file edited by hand may hold values that neither the print document nor
// the grids can take: a font size of 0 leaves the whole report blank, a
// width percent of 99999999 drops the main table. Such a value is refused
// like a value the printer refuses, so the reader falls back on the defaults
// section or the value in use.
[[noreturn]] void refuse() { throw vb::Error(380, QStringLiteral("属性值无效")); }

// Written as a negated range test so that a NaN size is refused too.
double fontSizeOf(const QString &t)
{
    const double size = vb::CDbl(V(t));
    if (!(size > 0 && size <= grid::limits::kMaxFontSize))
        refuse();
    return size;
}

// The width percent the settings dialogs take.
int32_t widthPercentOf(const QString &t)
{
    // For example, a stored "0" or "1001" is refused, while "1" and "1000" pass.
    const int32_t rate = wholeOf(t);
    if (rate < 1 || rate > 1000)
        refuse();
    return rate;
}

// A margin as the printer takes it; the four page margins of a file are
// weighed together by SettingsPass before they get here.
void setMarginOf(Context &c, PrinterSettings::Margin m, const QString &t) { printerOf(c).setMargin(m, V(t)); }

// Reading a font attribute of a font field of the state.
using FontField = automation::FontRef (ReportState::*)();

}  // namespace

// Key holds plain function pointers, so every lambda these macros build must stay captureless to
// convert to them. The casts make each getter's Variant carry the type that matches the row's
// Kind.
#define FIELD_FLAG(F) \
    [](Context &c) { return V(c.rs.F); }, [](Context &c, const QString &t) { c.rs.F = flagOf(t); }
#define FIELD_WHOLE(F) \
    [](Context &c) { return V(int32_t(c.rs.F)); }, [](Context &c, const QString &t) { c.rs.F = wholeOf(t); }
#define FIELD_DEC(F) \
    [](Context &c) { return V(float(c.rs.F)); }, [](Context &c, const QString &t) { c.rs.F = decimalOf(t); }
#define FIELD_TEXT(F) \
    [](Context &c) { return V(c.rs.F); }, [](Context &c, const QString &t) { c.rs.F = t; }
#define FONT_NAME(F) \
    [](Context &c) { return V(c.rs.F()->Name()); }, [](Context &c, const QString &t) { c.rs.F()->setName(t); }
#define FONT_SIZE(F) \
    [](Context &c) { return V(float(c.rs.F()->Size())); }, \
        [](Context &c, const QString &t) { c.rs.F()->setSize(fontSizeOf(t)); }
#define FONT_FLAG(F, Get, Set) \
    [](Context &c) { return V(c.rs.F()->Get()); }, [](Context &c, const QString &t) { c.rs.F()->Set(flagOf(t)); }
#define MARGIN(M) \
    [](Context &c) { return V(printerOf(c).margin(PrinterSettings::M)); }, \
        [](Context &c, const QString &t) { setMarginOf(c, PrinterSettings::M, t); }
#define DEF(x) []() { return V(x); }

// Each row: name, place in the report's read, the bill's read, the bill's
// OK and the bill's "保存设置" (0: not there), printer setting, value form,
// writers, report rule and default, bill rule and default, template chooser,
// and the target's get and set.
const std::array<Key, 72> &keys()
{
    // Built once, on the first call. Each row follows Key's member order; a place of 0 keeps a key
    // out of that order. 纸张宽度 and 纸张高度 have setters that do nothing: they appear only in the
    // bill's OK order, and readers take them raw in readCustomSheet. The two chooser rows belong
    // to no writer and no read order; only readTemplateList reads them.
    static const std::array<Key, 72> table{{
        // ---- shared by reports and bills ----
        {u"打印机", {2, 29, 43, 29}, true, Kind::Text, RO | RD | BO | BD, Rule::Chain, none, Rule::Chain, none, false,
         [](Context &c) { return V(printerOf(c).Device()); },
         [](Context &c, const QString &t) { printerOf(c).setDevice(t); }},
        {u"纸张大小", {3, 30, 44, 30}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(9)), Rule::Chain, DEF(int32_t(9)), false,
         [](Context &c) { return V(printerOf(c).PaperSize()); },
         [](Context &c, const QString &t) { printerOf(c).setPaperSize(wholeOf(t)); }},
        {u"纸张方向", {4, 31, 45, 31}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false,
         [](Context &c) { return V(printerOf(c).Orientation()); },
         [](Context &c, const QString &t) { printerOf(c).setOrientation(wholeOf(t)); }},
        {u"上边距", {10, 37, 46, 32}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Top)},
        {u"下边距", {5, 32, 47, 33}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Bottom)},
        {u"左边距", {8, 35, 48, 34}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Left)},
        {u"右边距", {9, 36, 49, 35}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Right)},
        {u"页眉", {7, 34, 50, 36}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false, MARGIN(Header)},
        {u"页脚", {6, 33, 51, 37}, true, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false, MARGIN(Footer)},
        {u"纸张宽度", {0, 0, 54, 0}, true, Kind::Whole, RO | BO, Rule::NotRead, none, Rule::NotRead, none, false,
         [](Context &c) { return V(printerOf(c).PaperWidth()); }, [](Context &, const QString &) {}},
        {u"纸张高度", {0, 0, 55, 0}, true, Kind::Whole, RO | BO, Rule::NotRead, none, Rule::NotRead, none, false,
         [](Context &c) { return V(printerOf(c).PaperHeight()); }, [](Context &, const QString &) {}},
        {u"用户页眉", {25, 5, 5, 5}, false, Kind::Flag, RO | RD | BO | BD, Rule::Zero, none, Rule::Zero, none, false, FIELD_FLAG(IsShowClientInfo)},
        {u"显示图标", {36, 51, 52, 50}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(true), Rule::Chain, DEF(true), false, FIELD_FLAG(IsShowLogo)},
        {u"表格样式", {12, 38, 32, 40}, false, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(2)), Rule::Chain, DEF(int32_t(2)), false, FIELD_WHOLE(GridLineStyle)},
        {u"自动换行", {13, 39, 53, 41}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FIELD_FLAG(IsWordWrap)},
        {u"满页显示", {14, 40, 29, 38}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(true), Rule::Chain, DEF(false), false, FIELD_FLAG(IsFitWidth)},
        {u"表宽比例", {15, 41, 30, 39}, false, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(100)), Rule::Chain, DEF(int32_t(100)), false,
         [](Context &c) { return V(c.rs.TableWidthRate); },
         [](Context &c, const QString &t) { c.rs.TableWidthRate = widthPercentOf(t); }},
        {u"页码位置", {20, 44, 40, 49}, false, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1)), Rule::Chain, DEF(int32_t(1)), false, FIELD_WHOLE(PageCount)},
        {u"标题字体名称", {21, 45, 33, 42}, false, Kind::Text, RO | RD | BO | BD, Rule::Chain, DEF("黑体"), Rule::Chain, DEF("黑体"), false, FONT_NAME(TitleFont)},
        {u"标题字体大小", {22, 46, 34, 43}, false, Kind::Decimal, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(20)), Rule::Chain, DEF(int32_t(20)), false, FONT_SIZE(TitleFont)},
        {u"标题字体粗体", {27, 47, 35, 44}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Bold, setBold)},
        {u"标题字体斜体", {28, 48, 36, 45}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Italic, setItalic)},
        {u"标题字体下划线", {29, 49, 37, 46}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Underline, setUnderline)},
        {u"标题字体删除线", {30, 50, 38, 47}, false, Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Strikethrough, setStrikethrough)},
        {u"标题前景色", {31, 0, 39, 48}, false, Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::NotRead, none, false, FIELD_WHOLE(TitleColor)},
        {u"表格颜色", {11, 0, 31, 0}, false, Kind::Flag, RO | RD | BO, Rule::Chain, DEF(true), Rule::NotRead, none, false, FIELD_FLAG(IsOriginalColor)},
        // ---- report ----
        {u"报表分栏", {1, 0, 0, 0}, false, Kind::Whole, RO | RD, Rule::Chain, none, Rule::NotRead, none, false,
         [](Context &c) { return V(c.rs.ReportCols); },
         [](Context &c, const QString &t) {
             // The report document is built for one to four columns only.
             const int32_t n = wholeOf(t);
             if (n < 1 || n > 4)
                 throw vb::Error(380, QStringLiteral("报表分栏只能是1到4"));
             c.rs.ReportCols = n;
         }},
        {u"用户标题", {26, 0, 0, 0}, false, Kind::Flag, RO | RD, Rule::Zero, none, Rule::NotRead, none, false, FIELD_FLAG(IsShowTitle)},
        {u"表格字体名称", {23, 0, 0, 0}, false, Kind::Text, RO | RD, Rule::Chain, DEF("宋体"), Rule::NotRead, none, false, FONT_NAME(TableFont)},
        {u"表格字体大小", {24, 0, 0, 0}, false, Kind::Decimal, RO | RD, Rule::Chain, DEF(int32_t(9)), Rule::NotRead, none, false, FONT_SIZE(TableFont)},
        {u"表格字体粗体", {32, 0, 0, 0}, false, Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Bold, setBold)},
        {u"表格字体斜体", {33, 0, 0, 0}, false, Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Italic, setItalic)},
        {u"表格字体下划线", {34, 0, 0, 0}, false, Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Underline, setUnderline)},
        {u"表格字体删除线", {35, 0, 0, 0}, false, Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Strikethrough, setStrikethrough)},
        {u"主体顺序", {16, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColOrder)},
        {u"主体隐藏", {17, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColVisible)},
        {u"表列宽度", {18, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColWidths)},
        {u"表列名称", {19, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColNames)},
        {u"对齐方式", {37, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColAligns)},
        {u"格式字符", {39, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColFormats)},
        {u"表栏排序", {38, 0, 0, 0}, false, Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColSorts)},
        // ---- bill ----
        {u"票据行数", {0, 1, 1, 1}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(PageRowCount)},
        {u"空行填充", {0, 2, 2, 2}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsRowFillNull)},
        {u"显示标题", {0, 3, 3, 3}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowCaption)},
        {u"单页打印", {0, 4, 4, 4}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsAllInOnePage)},
        {u"条码字体名称", {0, 6, 6, 6}, false, Kind::Text, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_TEXT(BarFontName)},
        {u"条码键值", {0, 7, 7, 7}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(BarKey)},
        {u"注释1键值", {0, 8, 14, 18}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note1Key)},
        {u"注释2键值", {0, 9, 15, 19}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note2Key)},
        {u"注释3键值", {0, 10, 16, 20}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note3Key)},
        {u"条码字体尺寸", {0, 11, 8, 8}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarFontSize)},
        {u"条码角度", {0, 12, 9, 9}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(BarAngle)},
        {u"条码X位置", {0, 13, 10, 10}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarX)},
        {u"条码Y位置", {0, 14, 11, 11}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarY)},
        {u"条码显示", {0, 15, 12, 12}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowBar)},
        {u"注释字体名称", {0, 16, 13, 16}, false, Kind::Text, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_TEXT(NoteFontName)},
        {u"注释字体尺寸", {0, 17, 17, 17}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(NoteFontSize)},
        {u"注释角度", {0, 18, 18, 21}, false, Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(NoteAngle)},
        {u"注释X1位置", {0, 19, 19, 22}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note1X)},
        {u"注释Y1位置", {0, 20, 20, 23}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note1Y)},
        {u"注释X2位置", {0, 21, 21, 24}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note2X)},
        {u"注释X3位置", {0, 22, 23, 26}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note3X)},
        {u"注释Y2位置", {0, 23, 22, 25}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note2Y)},
        {u"注释Y3位置", {0, 24, 24, 27}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note3Y)},
        {u"注释显示", {0, 25, 25, 28}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowNote)},
        {u"分隔显示", {0, 26, 26, 13}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowSplit)},
        {u"分隔垂直", {0, 27, 27, 14}, false, Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsSplitVertical)},
        {u"分隔位置", {0, 28, 28, 15}, false, Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(SplitPos)},
        {u"票据注释", {0, 42, 41, 0}, false, Kind::Text, BO, Rule::NotRead, none, Rule::Current, DEF(""), false, FIELD_TEXT(ResultString)},
        {u"注释文件", {0, 43, 42, 0}, false, Kind::Text, BO, Rule::NotRead, none, Rule::Current, DEF(""), false, FIELD_TEXT(ResultFile)},
        // ---- template chooser (written by no part of the system) ----
        {u"系统模版", {0, 0, 0, 0}, false, Kind::List, 0, Rule::NotRead, none, Rule::NotRead, none, true,
         [](Context &) { return V(); }, [](Context &, const QString &) {}},
        {u"系统模版文件", {0, 0, 0, 0}, false, Kind::List, 0, Rule::NotRead, none, Rule::NotRead, none, true,
         [](Context &) { return V(); }, [](Context &, const QString &) {}},
    }};
    // Callers keep pointers into this static array (keysInOrder, keysOf), which stay valid for the
    // whole process.
    return table;
}

#undef FIELD_FLAG
#undef FIELD_WHOLE
#undef FIELD_DEC
#undef FIELD_TEXT
#undef FONT_NAME
#undef FONT_SIZE
#undef FONT_FLAG
#undef MARGIN
#undef DEF

// Linear search by name. An unknown name raises std::invalid_argument, not a vb::Error.
const Key &key(const QString &name)
{
    for (const Key &k : keys())
        if (k.keyName() == name)
            return k;
    throw std::invalid_argument("unknown settings key");
}

std::vector<const Key *> keysInOrder(Order o)
{
    // Keys whose place in this order is 0 are left out; the rest are sorted by place, 1 first.
    std::vector<const Key *> out;
    for (const Key &k : keys())
        if (k.place(o) > 0)
            out.push_back(&k);
    std::sort(out.begin(), out.end(), [o](const Key *a, const Key *b) { return a->place(o) < b->place(o); });
    return out;
}

// For a report named "Sales" the sections are "Sales" and "SalesDefault".
QString currentSection(const QString &reportName) { return reportName; }
QString defaultsSection(const QString &reportName) { return reportName + QStringLiteral("Default"); }

namespace {
// A default no stored value can equal: tells a missing key from a stored one.
const QString kMissing = QStringLiteral("\x01QEB-missing\x01");

std::optional<QString> readRaw(lxdom::IniFile &ini, const QString &section, const QString &name)
{
    // ReadData returns the sentinel when the key is absent, so an empty stored value still counts
    // as present.
    const QString v = vb::CStr(ini.ReadData(section, name, V(kMissing)));
    if (v == kMissing)
        return std::nullopt;
    return v;
}

const QString kWidthKey = QStringLiteral("表宽比例");
const QString kOldWidthKey = QStringLiteral("缩放比例");

// The stored text of a key in a section, or the default's text when it is
// missing; the width key falls back to its older name.
QString readValue(lxdom::IniFile &ini, const QString &section, const QString &name, const vb::Variant &dflt)
{
    // The older name is tried only when the new key is absent altogether; a stored empty width
    // does not fall back.
    std::optional<QString> v = readRaw(ini, section, name);
    if (!v && name == kWidthKey)
        v = readRaw(ini, section, kOldWidthKey);
    // The default is turned into text so the setter parses it exactly as it would parse file text.
    return v ? *v : vb::CStr(dflt);
}

// "0" and "0.0" read as zero; a non-numeric text such as "abc" does not.
bool readsAsZero(const QString &t) { return vb::IsNumeric(V(t)) && vb::CDbl(V(t)) == 0; }
}  // namespace

// Each file access and each set runs in its own vb::step, so one failure leaves the target as it
// was and the rule goes on with its next step.
void readByRule(Context &ctx, lxdom::IniFile &ini, const QString &reportName, const Key &k, Rule rule,
                const vb::Variant &builtIn)
{
    const QString name = k.keyName();
    const QString cur = currentSection(reportName);
    const QString def = defaultsSection(reportName);
    switch (rule) {
    case Rule::NotRead:
        return;
    case Rule::Chain: {
        vb::step([&] {
            // Without a built-in default, the defaults section is read over what the target holds
            // now.
            const V d = builtIn.isEmpty() ? k.get(ctx) : builtIn;
            k.set(ctx, readValue(ini, def, name, d));
        });
        // Reads the target back after the first step, so a value the printer refused is replaced
        // by what it kept. Example: defaults lacks 纸张大小, so the built-in 9 is set; the current
        // section holds "abc", which fails to convert, so the step is skipped and 9 stays.
        vb::step([&] { k.set(ctx, readValue(ini, cur, name, k.get(ctx))); });
        return;
    }
    case Rule::Zero: {
        std::optional<QString> current;
        vb::step([&] { current = readRaw(ini, cur, name); });
        // Example: 票据行数 stored as "0" in the current section fails this test, so the defaults
        // section decides. If that section lacks the key too, the target is set from its own
        // value.
        if (current && !current->isEmpty() && !readsAsZero(*current)) {
            vb::step([&] { k.set(ctx, *current); });
            return;
        }
        vb::step([&] { k.set(ctx, readValue(ini, def, name, k.get(ctx))); });
        return;
    }
    case Rule::Current:
        // The defaults section is never consulted: a key missing from the current section takes
        // the built-in text, or else the target's own value.
        vb::step([&] { k.set(ctx, readValue(ini, cur, name, builtIn.isEmpty() ? k.get(ctx) : builtIn)); });
        return;
    }
}

// Keeps references only, so ctx, ini and the file's contents must outlive the pass.
SettingsPass::SettingsPass(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool bill)
    : ctx_(ctx), ini_(ini), name_(reportName), bill_(bill)
{
}

namespace {
using M = PrinterSettings::Margin;
// Only the four page margins are mapped; header and footer are not, so they go through readByRule
// like any other key.
bool pageMargin(const QString &name, M &m)
{
    static const std::pair<const char16_t *, M> table[] = {
        {u"上边距", M::Top}, {u"下边距", M::Bottom}, {u"左边距", M::Left}, {u"右边距", M::Right}};
    for (const auto &[n, which] : table)
        if (name == QStringView(n)) {
            m = which;
            return true;
        }
    return false;
}
}  // namespace

void SettingsPass::read(const Key &k)
{
    const QString name = k.keyName();
    M m = M::Top;
    // Without a printer a margin skips the plan and reaches readByRule, where printerOf raises and
    // the step is skipped.
    if (ctx_.printer && pageMargin(name, m)) {
        // In both read orders the printer, paper size and orientation come before the first
        // margin, so the plan weighs this file's page. It is made once, on whichever margin comes
        // first.
        if (!planned_)
            planMargins();
        // margins_ is indexed by the Margin value (Top 0 to Right 3). It stays empty for a pair
        // that found no fit, and the printer then keeps its margin.
        if (const std::optional<QString> &t = margins_[m])
            vb::step([&] { ctx_.printer->setMargin(m, V(*t)); });
        return;
    }
    readByRule(ctx_, ini_, name_, k, bill_ ? k.billRule : k.reportRule, bill_ ? k.billDefault() : k.reportDefault());
    // The paper is complete with its orientation: a custom size comes with it.
    if (ctx_.printer && name == QStringLiteral("纸张方向"))
        readCustomSheet();
}

void SettingsPass::readCustomSheet()
{
    // The sizes stand beside the number in the section that wrote it (the
    // dialogs' OK writes them into the current section).
    std::optional<QString> w, h;
    // The current section is tried first. Width and height are each taken from the first section
    // that holds them, so one may come from the current section and the other from the defaults.
    for (const QString &section : {currentSection(name_), defaultsSection(name_)}) {
        vb::step([&] {
            if (!w)
                w = readRaw(ini_, section, QStringLiteral("纸张宽度"));
            if (!h)
                h = readRaw(ini_, section, QStringLiteral("纸张高度"));
        });
    }
    // Set only when both sizes were found; a size that does not convert makes CDbl raise and the
    // step is skipped.
    if (w && h)
        vb::step([&] { ctx_.printer->setCustomSheet(vb::CDbl(V(*w)), vb::CDbl(V(*h))); });
}

void SettingsPass::planMargins()
{
    // Set first, so the remaining margins of the pass reuse this plan even if part of it failed.
    planned_ = true;
    PrinterSettings &p = *ctx_.printer;
    // With orientation 1 the paper's height runs across the page and its width down.
    const bool landscape = p.Orientation() == 1;
    const double across = landscape ? p.PaperHeight() : p.PaperWidth();
    const double down = landscape ? p.PaperWidth() : p.PaperHeight();
    // Each margin's choices, in the chain's order, as whole twips with the
    // text the printer is given; a value the page cannot take is no choice.
    struct Choice {
        QString text;
        int32_t twips;
    };
    // Candidate texts come in the chain's order: current section, defaults section, built-in
    // default, then "0". A text that does not convert, or falls outside 0 to the extent, is
    // dropped by its own step.
    const auto choices = [&](const Key &k, double extent) {
        std::vector<Choice> out;
        std::vector<QString> texts;
        for (const QString &section : {currentSection(name_), defaultsSection(name_)})
            vb::step([&] {
                if (const auto t = readRaw(ini_, section, k.keyName()))
                    texts.push_back(*t);
            });
        texts.push_back(vb::CStr(bill_ ? k.billDefault() : k.reportDefault()));
        texts.push_back(QStringLiteral("0"));
        for (const QString &t : texts)
            vb::step([&] {
                const int32_t v = vb::CLng(V(t));
                if (v >= 0 && v <= extent)
                    out.push_back({t, v});
            });
        return out;
    };
    // First the margin read first, then its opposite.
    const std::pair<M, M> pairs[] = {{M::Bottom, M::Top}, {M::Left, M::Right}};
    for (const auto &[first, second] : pairs) {
        const double extent = first == M::Left ? across : down;
        const std::vector<Choice> a = choices(key(first == M::Left ? QStringLiteral("左边距") : QStringLiteral("下边距")), extent);
        const std::vector<Choice> b = choices(key(first == M::Left ? QStringLiteral("右边距") : QStringLiteral("上边距")), extent);
        bool done = false;
        for (const Choice &x : a) {
            for (const Choice &y : b)
                if (double(x.twips) + y.twips < extent) {
                    margins_[first] = x.text;
                    margins_[second] = y.text;
                    done = true;
                    break;
                }
            if (done)
                break;
        }
    }
}

// Uses the report's rules and defaults; keys with no place in the report's read order are never
// touched.
void readReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName)
{
    SettingsPass pass(ctx, ini, reportName, false);
    for (const Key *k : keysInOrder(Order::ReportRead))
        pass.read(*k);
}

TemplateList readTemplateList(lxdom::IniFile &ini, const QString &reportName)
{
    TemplateList t;
    // Each list is read in its own step so that a failure on one leaves the other. A missing key
    // reads as "" and gives an empty list.
    vb::step([&] {
        t.names = decodeList(readValue(ini, currentSection(reportName), QStringLiteral("系统模版"), V("")),
                             QLatin1Char(','));
    });
    vb::step([&] {
        t.files = decodeList(readValue(ini, currentSection(reportName), QStringLiteral("系统模版文件"), V("")),
                             QLatin1Char(','));
    });
    return t;
}

// The stored form is the target's value converted by its kind, so a value that fails to convert
// makes the writer's step fail.
QString valueText(Kind kind, const vb::Variant &v)
{
    switch (kind) {
    case Kind::Flag:
        return vb::CStr(vb::CBool(v));
    case Kind::Whole:
        return vb::CStr(vb::CLng(v));
    case Kind::Decimal:
        return vb::CStr(vb::CSng(v));
    case Kind::Text:
    case Kind::List:
        return vb::CStr(v);
    }
    return vb::CStr(v);
}

namespace {
// The keys a writer stores, in the table's order.
std::vector<const Key *> keysOf(unsigned writer)
{
    std::vector<const Key *> out;
    for (const Key &k : keys())
        if (k.writers & writer)
            out.push_back(&k);
    return out;
}

// Only the width key takes widthText, and only when it is given; every other key writes its
// target's current value.
bool writeKeys(Context &ctx, lxdom::IniFile &ini, const QString &section, const std::vector<const Key *> &order,
               const std::optional<QString> &widthText, bool skipRowCount)
{
    // Every key is tried; the caller learns whether one of them failed.
    bool all = true;
    for (const Key *k : order) {
        const QString name = k->keyName();
        // The bill skips the row count while single-page printing is on, so the stored count stays
        // as it was.
        if (skipRowCount && name == QStringLiteral("票据行数"))
            continue;
        // A WriteData that reports failure is raised as error 75 inside the step, so the key
        // counts as failed and the loop moves to the next key.
        const bool done = vb::step([&] {
            const QString text = name == kWidthKey && widthText ? *widthText : valueText(k->kind, k->get(ctx));
            if (!ini.WriteData(section, name, V(text)))
                throw vb::Error(75);
        });
        all = all && done;
    }
    return all;
}
}  // namespace

// The report side writes in table order: keys marked RD go to the defaults section and keys marked
// RO to the current section.
bool writeReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                         const std::optional<QString> &widthText)
{
    return writeKeys(ctx, ini, asDefaults ? defaultsSection(reportName) : currentSection(reportName),
                     keysOf(asDefaults ? RD : RO), widthText, false);
}

// The bill side writes in its dialog's order for OK or "保存设置", not in table order.
bool writeBillSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                       const std::optional<QString> &widthText)
{
    return writeKeys(ctx, ini, asDefaults ? defaultsSection(reportName) : currentSection(reportName),
                     keysInOrder(asDefaults ? Order::BillDefaults : Order::BillWrite), widthText,
                     ctx.rs.IsAllInOnePage);
}

// ',' and '/' are escaped whichever separator is used. Example: entry "a,b%" becomes "a%2Cb%25".
QString encodeList(const QStringList &entries, QChar separator)
{
    QStringList out;
    for (const QString &e : entries) {
        QString s;
        for (QChar ch : e) {
            switch (ch.unicode()) {
            case '%': s += QStringLiteral("%25"); break;
            case ',': s += QStringLiteral("%2C"); break;
            case '/': s += QStringLiteral("%2F"); break;
            case '\r': s += QStringLiteral("%0D"); break;
            case '\n': s += QStringLiteral("%0A"); break;
            default: s += ch;
            }
        }
        out << s;
    }
    return out.join(separator);
}

// An empty text gives an empty list rather than one empty entry.
QStringList decodeList(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return {};
    QStringList out;
    for (const QString &e : text.split(separator)) {
        // Entries without '%' are copied as they stand, so lists written before escaping existed
        // read unchanged.
        if (!e.contains(QLatin1Char('%'))) {
            out << e;
            continue;
        }
        QString s;
        for (qsizetype i = 0; i < e.size(); ++i) {
            // Looks at the two characters after a '%'; at the end of an entry there are fewer than
            // two, and the '%' is kept as it is.
            const QStringView code = QStringView(e).mid(i + 1, 2);
            if (e[i] == QLatin1Char('%') && code.size() == 2) {
                // Matched without regard to case, so "%2c" decodes as well as "%2C"; an unknown
                // code such as "%41" is left as written.
                const QString c = code.toString().toUpper();
                const QChar decoded = c == QLatin1String("25")   ? QChar('%')
                                      : c == QLatin1String("2C") ? QChar(',')
                                      : c == QLatin1String("2F") ? QChar('/')
                                      : c == QLatin1String("0D") ? QChar('\r')
                                      : c == QLatin1String("0A") ? QChar('\n')
                                                                 : QChar();
                if (!decoded.isNull()) {
                    s += decoded;
                    // Skips the two code characters; with the loop's ++i the scan resumes after
                    // the code. Example: "50%2C60" becomes "50,60".
                    i += 2;
                    continue;
                }
            }
            s += e[i];
        }
        out << s;
    }
    return out;
}

}  // namespace settings
}  // namespace greport
