#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <stdexcept>
#include <vector>

namespace greport {

PrinterSettings::~PrinterSettings() = default;

namespace settings {

namespace {
using V = vb::Variant;

PrinterSettings &printerOf(Context &c)
{
    if (!c.printer)
        throw vb::Error(vb::err::ObjectVariableNotSet, QStringLiteral("没有打印控件"));
    return *c.printer;
}

bool flagOf(const QString &t) { return vb::CBool(V(t)); }
int32_t wholeOf(const QString &t) { return vb::CLng(V(t)); }
float decimalOf(const QString &t) { return vb::CSng(V(t)); }

V none() { return V(); }

// Reading a font attribute of a font field of the state.
using FontField = automation::FontRef (ReportState::*)();

}  // namespace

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
        [](Context &c, const QString &t) { c.rs.F()->setSize(vb::CDbl(V(t))); }
#define FONT_FLAG(F, Get, Set) \
    [](Context &c) { return V(c.rs.F()->Get()); }, [](Context &c, const QString &t) { c.rs.F()->Set(flagOf(t)); }
#define MARGIN(M) \
    [](Context &c) { return V(printerOf(c).margin(PrinterSettings::M)); }, \
        [](Context &c, const QString &t) { printerOf(c).setMargin(PrinterSettings::M, V(t)); }
#define DEF(x) []() { return V(x); }

const std::array<Key, 72> &keys()
{
    static const std::array<Key, 72> table{{
        // ---- shared by reports and bills ----
        {u"打印机", Kind::Text, RO | RD | BO | BD, Rule::Chain, none, Rule::Chain, none, false,
         [](Context &c) { return V(printerOf(c).Device()); },
         [](Context &c, const QString &t) { printerOf(c).setDevice(t); }},
        {u"纸张大小", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(9)), Rule::Chain, DEF(int32_t(9)), false,
         [](Context &c) { return V(printerOf(c).PaperSize()); },
         [](Context &c, const QString &t) { printerOf(c).setPaperSize(wholeOf(t)); }},
        {u"纸张方向", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false,
         [](Context &c) { return V(printerOf(c).Orientation()); },
         [](Context &c, const QString &t) { printerOf(c).setOrientation(wholeOf(t)); }},
        {u"上边距", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Top)},
        {u"下边距", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Bottom)},
        {u"左边距", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Left)},
        {u"右边距", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1440)), Rule::Chain, DEF(int32_t(1440)), false, MARGIN(Right)},
        {u"页眉", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false, MARGIN(Header)},
        {u"页脚", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::Chain, DEF(int32_t(0)), false, MARGIN(Footer)},
        {u"纸张宽度", Kind::Whole, RO | BO, Rule::NotRead, none, Rule::NotRead, none, false,
         [](Context &c) { return V(printerOf(c).PaperWidth()); }, [](Context &, const QString &) {}},
        {u"纸张高度", Kind::Whole, RO | BO, Rule::NotRead, none, Rule::NotRead, none, false,
         [](Context &c) { return V(printerOf(c).PaperHeight()); }, [](Context &, const QString &) {}},
        {u"用户页眉", Kind::Flag, RO | RD | BO | BD, Rule::Zero, none, Rule::Zero, none, false, FIELD_FLAG(IsShowClientInfo)},
        {u"显示图标", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(true), Rule::Chain, DEF(true), false, FIELD_FLAG(IsShowLogo)},
        {u"表格样式", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(2)), Rule::Chain, DEF(int32_t(2)), false, FIELD_WHOLE(GridLineStyle)},
        {u"自动换行", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FIELD_FLAG(IsWordWrap)},
        {u"满页显示", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(true), Rule::Chain, DEF(false), false, FIELD_FLAG(IsFitWidth)},
        {u"表宽比例", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(100)), Rule::Chain, DEF(int32_t(100)), false, FIELD_WHOLE(TableWidthRate)},
        {u"页码位置", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(1)), Rule::Chain, DEF(int32_t(1)), false, FIELD_WHOLE(PageCount)},
        {u"标题字体名称", Kind::Text, RO | RD | BO | BD, Rule::Chain, DEF("黑体"), Rule::Chain, DEF("黑体"), false, FONT_NAME(TitleFont)},
        {u"标题字体大小", Kind::Decimal, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(20)), Rule::Chain, DEF(int32_t(20)), false, FONT_SIZE(TitleFont)},
        {u"标题字体粗体", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Bold, setBold)},
        {u"标题字体斜体", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Italic, setItalic)},
        {u"标题字体下划线", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Underline, setUnderline)},
        {u"标题字体删除线", Kind::Flag, RO | RD | BO | BD, Rule::Chain, DEF(false), Rule::Chain, DEF(false), false, FONT_FLAG(TitleFont, Strikethrough, setStrikethrough)},
        {u"标题前景色", Kind::Whole, RO | RD | BO | BD, Rule::Chain, DEF(int32_t(0)), Rule::NotRead, none, false, FIELD_WHOLE(TitleColor)},
        {u"表格颜色", Kind::Flag, RO | RD | BO, Rule::Chain, DEF(true), Rule::NotRead, none, false, FIELD_FLAG(IsOriginalColor)},
        // ---- report ----
        {u"报表分栏", Kind::Whole, RO | RD, Rule::Chain, none, Rule::NotRead, none, false,
         [](Context &c) { return V(c.rs.ReportCols); },
         [](Context &c, const QString &t) {
             // The report document is built for one to four columns only.
             const int32_t n = wholeOf(t);
             if (n < 1 || n > 4)
                 throw vb::Error(380, QStringLiteral("报表分栏只能是1到4"));
             c.rs.ReportCols = n;
         }},
        {u"用户标题", Kind::Flag, RO | RD, Rule::Zero, none, Rule::NotRead, none, false, FIELD_FLAG(IsShowTitle)},
        {u"表格字体名称", Kind::Text, RO | RD, Rule::Chain, DEF("宋体"), Rule::NotRead, none, false, FONT_NAME(TableFont)},
        {u"表格字体大小", Kind::Decimal, RO | RD, Rule::Chain, DEF(int32_t(9)), Rule::NotRead, none, false, FONT_SIZE(TableFont)},
        {u"表格字体粗体", Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Bold, setBold)},
        {u"表格字体斜体", Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Italic, setItalic)},
        {u"表格字体下划线", Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Underline, setUnderline)},
        {u"表格字体删除线", Kind::Flag, RO | RD, Rule::Chain, DEF(false), Rule::NotRead, none, false, FONT_FLAG(TableFont, Strikethrough, setStrikethrough)},
        {u"主体顺序", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColOrder)},
        {u"主体隐藏", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColVisible)},
        {u"表列宽度", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColWidths)},
        {u"表列名称", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColNames)},
        {u"对齐方式", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColAligns)},
        {u"格式字符", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColFormats)},
        {u"表栏排序", Kind::List, RO | RD, Rule::Chain, DEF(""), Rule::NotRead, none, false, FIELD_TEXT(MainColSorts)},
        // ---- bill (the zero rule in this order; 用户页眉 is shared) ----
        {u"票据行数", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(PageRowCount)},
        {u"空行填充", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsRowFillNull)},
        {u"显示标题", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowCaption)},
        {u"单页打印", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsAllInOnePage)},
        {u"条码字体名称", Kind::Text, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_TEXT(BarFontName)},
        {u"条码键值", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(BarKey)},
        {u"注释1键值", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note1Key)},
        {u"注释2键值", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note2Key)},
        {u"注释3键值", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(Note3Key)},
        {u"条码字体尺寸", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarFontSize)},
        {u"条码角度", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(BarAngle)},
        {u"条码X位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarX)},
        {u"条码Y位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(BarY)},
        {u"条码显示", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowBar)},
        {u"注释字体名称", Kind::Text, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_TEXT(NoteFontName)},
        {u"注释字体尺寸", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(NoteFontSize)},
        {u"注释角度", Kind::Whole, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_WHOLE(NoteAngle)},
        {u"注释X1位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note1X)},
        {u"注释Y1位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note1Y)},
        {u"注释X2位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note2X)},
        {u"注释X3位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note3X)},
        {u"注释Y2位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note2Y)},
        {u"注释Y3位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(Note3Y)},
        {u"注释显示", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowNote)},
        {u"分隔显示", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsShowSplit)},
        {u"分隔垂直", Kind::Flag, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_FLAG(IsSplitVertical)},
        {u"分隔位置", Kind::Decimal, BO | BD, Rule::NotRead, none, Rule::Zero, none, false, FIELD_DEC(SplitPos)},
        {u"票据注释", Kind::Text, BO, Rule::NotRead, none, Rule::Current, DEF(""), false, FIELD_TEXT(ResultString)},
        {u"注释文件", Kind::Text, BO, Rule::NotRead, none, Rule::Current, DEF(""), false, FIELD_TEXT(ResultFile)},
        // ---- template chooser (written by no part of the system) ----
        {u"系统模版", Kind::List, 0, Rule::NotRead, none, Rule::NotRead, none, true,
         [](Context &) { return V(); }, [](Context &, const QString &) {}},
        {u"系统模版文件", Kind::List, 0, Rule::NotRead, none, Rule::NotRead, none, true,
         [](Context &) { return V(); }, [](Context &, const QString &) {}},
    }};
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

const Key &key(const QString &name)
{
    for (const Key &k : keys())
        if (k.keyName() == name)
            return k;
    throw std::invalid_argument("unknown settings key");
}

QString currentSection(const QString &reportName) { return reportName; }
QString defaultsSection(const QString &reportName) { return reportName + QStringLiteral("Default"); }

namespace {
// A default no stored value can equal: tells a missing key from a stored one.
const QString kMissing = QStringLiteral("\x01QEB-missing\x01");

std::optional<QString> readRaw(lxdom::IniFile &ini, const QString &section, const QString &name)
{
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
    std::optional<QString> v = readRaw(ini, section, name);
    if (!v && name == kWidthKey)
        v = readRaw(ini, section, kOldWidthKey);
    return v ? *v : vb::CStr(dflt);
}

bool readsAsZero(const QString &t) { return vb::IsNumeric(V(t)) && vb::CDbl(V(t)) == 0; }
}  // namespace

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
            const V d = builtIn.isEmpty() ? k.get(ctx) : builtIn;
            k.set(ctx, readValue(ini, def, name, d));
        });
        vb::step([&] { k.set(ctx, readValue(ini, cur, name, k.get(ctx))); });
        return;
    }
    case Rule::Zero: {
        std::optional<QString> current;
        vb::step([&] { current = readRaw(ini, cur, name); });
        if (current && !current->isEmpty() && !readsAsZero(*current)) {
            vb::step([&] { k.set(ctx, *current); });
            return;
        }
        vb::step([&] { k.set(ctx, readValue(ini, def, name, k.get(ctx))); });
        return;
    }
    case Rule::Current:
        vb::step([&] { k.set(ctx, readValue(ini, cur, name, builtIn.isEmpty() ? k.get(ctx) : builtIn)); });
        return;
    }
}

void readReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName)
{
    static const char16_t *const order[] = {
        u"报表分栏",
        u"打印机", u"纸张大小", u"纸张方向", u"下边距", u"页脚", u"页眉", u"左边距", u"右边距", u"上边距",
        u"表格颜色", u"表格样式", u"自动换行", u"满页显示", u"表宽比例",
        u"主体顺序", u"主体隐藏", u"表列宽度", u"表列名称",
        u"页码位置",
        u"标题字体名称", u"标题字体大小", u"表格字体名称", u"表格字体大小",
        u"用户页眉", u"用户标题",
        u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线", u"标题前景色",
        u"表格字体粗体", u"表格字体斜体", u"表格字体下划线", u"表格字体删除线", u"显示图标",
        u"对齐方式", u"表栏排序", u"格式字符",
    };
    for (const char16_t *n : order) {
        const Key &k = key(QString::fromUtf16(n));
        readByRule(ctx, ini, reportName, k, k.reportRule, k.reportDefault());
    }
}

TemplateList readTemplateList(lxdom::IniFile &ini, const QString &reportName)
{
    TemplateList t;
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

// The keys in the order the bill dialog writes them: its OK and its
// "保存设置" each have an order of their own.
std::vector<const Key *> keysInOrder(std::initializer_list<const char16_t *> names)
{
    std::vector<const Key *> out;
    for (const char16_t *n : names)
        out.push_back(&key(QString::fromUtf16(n)));
    return out;
}

const std::vector<const Key *> &billCurrentOrder()
{
    static const std::vector<const Key *> order = keysInOrder({
        u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉",
        u"条码字体名称", u"条码键值", u"条码字体尺寸", u"条码角度", u"条码X位置", u"条码Y位置", u"条码显示",
        u"注释字体名称", u"注释1键值", u"注释2键值", u"注释3键值", u"注释字体尺寸", u"注释角度",
        u"注释X1位置", u"注释Y1位置", u"注释X2位置", u"注释Y2位置", u"注释X3位置", u"注释Y3位置", u"注释显示",
        u"分隔显示", u"分隔垂直", u"分隔位置", u"满页显示", u"表宽比例", u"表格颜色", u"表格样式",
        u"标题字体名称", u"标题字体大小", u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线",
        u"标题前景色", u"页码位置", u"票据注释", u"注释文件", u"打印机", u"纸张大小", u"纸张方向",
        u"上边距", u"下边距", u"左边距", u"右边距", u"页眉", u"页脚", u"显示图标", u"自动换行",
        u"纸张宽度", u"纸张高度",
    });
    return order;
}

const std::vector<const Key *> &billDefaultsOrder()
{
    static const std::vector<const Key *> order = keysInOrder({
        u"票据行数", u"空行填充", u"显示标题", u"单页打印", u"用户页眉",
        u"条码字体名称", u"条码键值", u"条码字体尺寸", u"条码角度", u"条码X位置", u"条码Y位置", u"条码显示",
        u"分隔显示", u"分隔垂直", u"分隔位置", u"注释字体名称", u"注释字体尺寸", u"注释1键值", u"注释2键值",
        u"注释3键值", u"注释角度", u"注释X1位置", u"注释Y1位置", u"注释X2位置", u"注释Y2位置", u"注释X3位置",
        u"注释Y3位置", u"注释显示", u"打印机", u"纸张大小", u"纸张方向", u"上边距", u"下边距", u"左边距",
        u"右边距", u"页眉", u"页脚", u"满页显示", u"表宽比例", u"表格样式", u"自动换行",
        u"标题字体名称", u"标题字体大小", u"标题字体粗体", u"标题字体斜体", u"标题字体下划线", u"标题字体删除线",
        u"标题前景色", u"页码位置", u"显示图标",
    });
    return order;
}

bool writeKeys(Context &ctx, lxdom::IniFile &ini, const QString &section, const std::vector<const Key *> &order,
               const std::optional<QString> &widthText, bool skipRowCount)
{
    // Every key is tried; the caller learns whether one of them failed.
    bool all = true;
    for (const Key *k : order) {
        const QString name = k->keyName();
        if (skipRowCount && name == QStringLiteral("票据行数"))
            continue;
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

bool writeReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                         const std::optional<QString> &widthText)
{
    return writeKeys(ctx, ini, asDefaults ? defaultsSection(reportName) : currentSection(reportName),
                     keysOf(asDefaults ? RD : RO), widthText, false);
}

bool writeBillSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                       const std::optional<QString> &widthText)
{
    return writeKeys(ctx, ini, asDefaults ? defaultsSection(reportName) : currentSection(reportName),
                     asDefaults ? billDefaultsOrder() : billCurrentOrder(), widthText, ctx.rs.IsAllInOnePage);
}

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

QStringList decodeList(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return {};
    QStringList out;
    for (const QString &e : text.split(separator)) {
        if (!e.contains(QLatin1Char('%'))) {
            out << e;
            continue;
        }
        QString s;
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QStringView code = QStringView(e).mid(i + 1, 2);
            if (e[i] == QLatin1Char('%') && code.size() == 2) {
                const QString c = code.toString().toUpper();
                const QChar decoded = c == QLatin1String("25")   ? QChar('%')
                                      : c == QLatin1String("2C") ? QChar(',')
                                      : c == QLatin1String("2F") ? QChar('/')
                                      : c == QLatin1String("0D") ? QChar('\r')
                                      : c == QLatin1String("0A") ? QChar('\n')
                                                                 : QChar();
                if (!decoded.isNull()) {
                    s += decoded;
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
