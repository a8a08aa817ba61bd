#pragma once
// The attributes of property set layers ("L") and fields ("F"), the
// enumerations that select them, their defaults, their links between a
// layer's list and its fields, and the texts the attributes with named
// choices take. Tproperty builds and edits its documents from these tables.
#include <QString>
#include <array>
#include <cstdint>

namespace lxdom {

enum QEBByWhat : int32_t { ByIndex = 0, ByName = 1 };

enum enmLockbyuser : int32_t { isAdminUser = 0, isNormalUser = 1 };

enum QEBLayerPropertytype : int32_t {
    l_Name = 0,
    l_CaptionString = 1,
    l_CategoryString = 2,
    l_ShowFixCount = 3,
    l_IcoID = 4,
    l_Visible = 5,
    l_FieldCount = 6,
    l_BackColor = 7,
    l_RowPartString = 8,
    l_ColPartString = 9,
    l_SumString = 10,
    l_ColFixCount = 11,
    l_RowFixCount = 12,
    l_GridView = 13,
    l_GridStyle = 14,
    l_ActionString = 15,
    l_DefaultFieldWidth = 16,
    l_Widthstring = 17,
    l_IndexOrderstring = 18,
    l_Aligntypestring = 19,
    l_IsCommonString = 20,
    l_UnBindString = 21,
    l_UnUseString = 22,
    l_VisibleString = 23,
    l_EnableString = 24,
    l_KeyName = 25,
    l_MaskKeyName = 26,
};

enum QEBFieldPropertytype : int32_t {
    f_Name = 0,
    f_Caption = 1,
    f_DefaultValue = 2,
    f_Formatstring = 3,
    f_Formattype = 4,
    f_Limitstring = 5,
    f_Locked = 6,
    f_LockType = 7,
    f_MaskKeyName = 8,
    f_Parttype = 9,
    f_ToolTipText = 10,
    f_Visible = 11,
    f_Width = 12,
    f_Left = 13,
    f_Top = 14,
    f_Aligntype = 15,
    f_Category = 16,
    f_FontName = 17,
    f_Fontcolor = 18,
    f_FontSize = 19,
    f_FontStyle = 20,
    f_ListKeyName = 21,
    f_PropertyType = 22,
    f_ActiveXtype = 23,
    f_ShowState = 24,
    f_IcoID = 25,
    f_SortOrder = 26,
    f_CalculationType = 27,
    f_ExcludeString = 28,
    f_ColPart = 29,
    f_RowPart = 30,
    f_IsKey = 31,
    f_IsCommon = 32,
    f_UnUse = 33,
    f_UnBind = 34,
    f_Enable = 35,
    f_IndexOrder = 36,
};

// Declared for hosts; no member of the library takes these as a parameter
// (QEbFormattype is the parameter type of TXmlRecords.GetFormatValue).
enum QEBPropertyType : int32_t {
    QEBNormalText = 0,
    QEBNormalColor = 1,
    QEBNormalBool = 2,
    QEBNormalFont = 3,
    QEBNormalFontName = 4,
    QEBNormalValue = 5,
    QEBNormalComb = 6,
    QEbActiveX = 7,
};
enum class QEbParttype : int32_t { QEBPart = 0, QEBSum = 1, QEBExplan = 2 };
enum class QEbLocktype : int32_t {
    QEBAlwaysLock = 0,
    QEBEditLock = 1,
    QEBVerifyLock = 2,
    QEBPassedLock = 3,
    QEBAffirmLock = 4,
    QEBHaltLock = 5,
    QEBRepealLock = 6,
    QEBUnLock = 7,
};
enum class QEBShowStyle : int32_t {
    QEBtextbox = 0,
    QEBDateSelect = 1,
    QEBBoolBox = 2,
    QEBBoolSelect = 3,
    QEBList = 4,
    QEBCmdButton = 5,
};
enum class QEbFormattype : int32_t {
    QEBNoFormat = 0,
    QEBNumberFormat = 2,
    QEBDateFormat = 3,
    QEBCurrencyFormat = 6,
    QEBBooleanFormat = 11,
    QEBStringFormat = 205,
    QEBSelectColFormat = -1,
    QEbPictureFormat = -2,
};

// How an edit of a list attribute reaches the other side: none, entry by
// entry (spread), or cut to the field count and rebuilt from the fields
// (trimmed).
enum class AttributeLink { None, Spread, Trimmed };

// Defaults that are not fixed texts.
enum class LayerDefault {
    Fixed,       // the text in the table
    FieldList,   // the field names as the layer string gives them
    Count,       // the field count
    PerField,    // the table's text once per field, joined by ","
    Positions,   // 0 to n-1 joined by ","
};

struct LayerAttribute {
    const char16_t *name;
    LayerDefault kind;
    const char16_t *value;    // the fixed text, or the entry of a per-field list
    const char16_t *linked;   // the field attribute it feeds, or nullptr
    AttributeLink link;
};

struct FieldAttribute {
    const char16_t *name;
    const char16_t *value;    // the default; nullptr where it is computed or not written
    const char16_t *linked;   // the layer list it rewrites, or nullptr
    AttributeLink link;
};

inline constexpr int32_t kLastLayerProperty = l_MaskKeyName;
inline constexpr int32_t kLastFieldProperty = f_IndexOrder;

// Indexed by QEBLayerPropertytype; the attributes of a new layer follow "L"
// in this order.
inline constexpr std::array<LayerAttribute, kLastLayerProperty + 1> kLayerAttributes{{
    {u"N", LayerDefault::Fixed, nullptr, nullptr, AttributeLink::None},
    {u"CaptionString", LayerDefault::FieldList, nullptr, u"Caption", AttributeLink::Spread},
    {u"CategoryString", LayerDefault::PerField, u"\u2014", u"Category", AttributeLink::Spread},
    {u"ShowFixCount", LayerDefault::Fixed, u"0", nullptr, AttributeLink::None},
    {u"IcoID", LayerDefault::Fixed, u"0", nullptr, AttributeLink::None},
    {u"Visible", LayerDefault::Fixed, u"1", nullptr, AttributeLink::None},
    {u"FieldCount", LayerDefault::Count, nullptr, nullptr, AttributeLink::None},
    {u"BackColor", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"RowPartString", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"ColPartString", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"SumString", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"ColFixCount", LayerDefault::Fixed, u"0", nullptr, AttributeLink::None},
    {u"RowFixCount", LayerDefault::Fixed, u"0", nullptr, AttributeLink::None},
    {u"GridView", LayerDefault::Fixed, u"QEBNormalView", nullptr, AttributeLink::None},
    {u"GridStyle", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"ActionString", LayerDefault::Fixed, u"0", nullptr, AttributeLink::None},
    {u"DefaultFieldWidth", LayerDefault::Fixed, u"2000", nullptr, AttributeLink::None},
    {u"WidthString", LayerDefault::PerField, u"2000", u"Width", AttributeLink::Spread},
    {u"IndexOrderstring", LayerDefault::Positions, nullptr, nullptr, AttributeLink::None},
    {u"Aligntypestring", LayerDefault::PerField, u"0", u"Aligntype", AttributeLink::Spread},
    {u"IsCommonString", LayerDefault::Fixed, u"", u"IsCommon", AttributeLink::Spread},
    {u"UnBindString", LayerDefault::PerField, u"0", u"UnBind", AttributeLink::Trimmed},
    {u"UnUseString", LayerDefault::PerField, u"0", u"UnUse", AttributeLink::Trimmed},
    {u"VisibleString", LayerDefault::PerField, u"1", u"Visible", AttributeLink::Spread},
    {u"EnableString", LayerDefault::PerField, u"1", nullptr, AttributeLink::None},
    {u"KeyName", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
    {u"MaskKeyName", LayerDefault::Fixed, u"", nullptr, AttributeLink::None},
}};

// Indexed by QEBFieldPropertytype; the attributes of a new field follow "N"
// in this order, without "LockType". "Caption" defaults to the field's name
// and "IndexOrder" to its position.
inline constexpr std::array<FieldAttribute, kLastFieldProperty + 1> kFieldAttributes{{
    {u"N", nullptr, nullptr, AttributeLink::None},
    {u"Caption", nullptr, u"CaptionString", AttributeLink::Spread},
    {u"DefaultValue", u"0", nullptr, AttributeLink::None},
    {u"Formatstring", u"", nullptr, AttributeLink::None},
    {u"Formattype", u"QEBNoFormat", nullptr, AttributeLink::None},
    {u"Limitstring", u"", nullptr, AttributeLink::None},
    {u"Locked", u"0", nullptr, AttributeLink::None},
    {u"LockType", nullptr, nullptr, AttributeLink::None},
    {u"MaskKeyName", u"", nullptr, AttributeLink::None},
    {u"Parttype", u"QEBNOPart", nullptr, AttributeLink::None},
    {u"ToolTipText", u"", nullptr, AttributeLink::None},
    {u"Visible", u"1", nullptr, AttributeLink::None},
    {u"Width", u"2000", u"WidthString", AttributeLink::Spread},
    {u"Left", u"0", nullptr, AttributeLink::None},
    {u"Top", u"0", nullptr, AttributeLink::None},
    {u"Aligntype", u"Left", u"Aligntypestring", AttributeLink::Spread},
    {u"Category", u"\u2014", u"CategoryString", AttributeLink::Spread},
    {u"FontName", u"宋体", nullptr, AttributeLink::None},
    {u"Fontcolor", u"5345453", nullptr, AttributeLink::None},
    {u"FontSize", u"9", nullptr, AttributeLink::None},
    {u"FontStyle", u"B", nullptr, AttributeLink::None},
    {u"ListKeyName", u"", nullptr, AttributeLink::None},
    {u"PropertyType", u"QEBNormalText", nullptr, AttributeLink::None},
    {u"ActiveXtype", u"QEBTextBox", nullptr, AttributeLink::None},
    {u"ShowState", u"0", nullptr, AttributeLink::None},
    {u"IcoID", u"0", nullptr, AttributeLink::None},
    {u"SortOrder", u"QEBNoOrder", nullptr, AttributeLink::None},
    {u"CalculationType", u"QEBNonValue", nullptr, AttributeLink::None},
    {u"ExcludeString", u"", nullptr, AttributeLink::None},
    {u"ColPart", u"", nullptr, AttributeLink::None},
    {u"RowPart", u"", nullptr, AttributeLink::None},
    {u"IsKey", u"0", nullptr, AttributeLink::None},
    {u"IsCommon", u"0", u"IsCommonString", AttributeLink::Spread},
    {u"UnUse", u"0", u"UnUseString", AttributeLink::Trimmed},
    {u"UnBind", u"1", u"UnBindString", AttributeLink::Trimmed},
    {u"Enable", u"1", u"EnableString", AttributeLink::Spread},
    {u"IndexOrder", nullptr, nullptr, AttributeLink::None},
}};

// Value vocabularies: the text an attribute stores and the caption the
// property dialog shows, in the order of the dialog's lists.
struct VocabularyEntry {
    const char16_t *value;
    const char16_t *caption;
};
inline constexpr std::array<VocabularyEntry, 7> kFormattypeVocabulary{{
    {u"QEBNoFormat", u"无格式"},
    {u"QEBDateFormat", u"日期格式"},
    {u"QEBStringFormat", u"字符格式"},
    {u"QEBBooleanFormat", u"布尔格式"},
    {u"QEBNumberFormat", u"数字格式"},
    {u"QEBSelectColFormat", u"选择集格式"},
    {u"QEBPictureFormat", u"图片格式"},
}};
inline constexpr std::array<VocabularyEntry, 7> kParttypeVocabulary{{
    {u"QEBNOPart", u"无分组"},
    {u"QEBRowPart", u"行分组"},
    {u"QEBColPart", u"列分组"},
    {u"QEBSum", u"统计"},
    {u"QEBExplan", u"说明"},
    {u"QEBColExpandSum", u"列分组求和"},
    {u"QEBRowExpandSum", u"行分组求和"},
}};
inline constexpr std::array<VocabularyEntry, 3> kAligntypeVocabulary{{
    {u"Left", u"居左"},
    {u"Center", u"居中"},
    {u"Right", u"居右"},
}};
inline constexpr std::array<VocabularyEntry, 10> kActiveXtypeVocabulary{{
    {u"QEBTextBox", u"文本框"},
    {u"QEBMaskComb", u"掩码框"},
    {u"QEBLmtComb", u"限定下拉"},
    {u"QEBUnlmtComb", u"非限定下拉"},
    {u"QEBCmdButton", u"命令按钮"},
    {u"QEBDateSelect", u"日期选择"},
    {u"QEBBoolSelect", u"布尔选择"},
    {u"QEBBoolBox", u"布尔框"},
    {u"QEBGridSelect", u"网格"},
    {u"QEBCategorySelect", u"种类"},
}};
inline constexpr std::array<VocabularyEntry, 3> kSortOrderVocabulary{{
    {u"QEBNoOrder", u"不排序"},
    {u"QEBAscending", u"升序"},
    {u"QEBDescending", u"降序"},
}};
inline constexpr std::array<VocabularyEntry, 5> kCalculationTypeVocabulary{{
    {u"QEBNonValue", u"无值"},
    {u"QEBSumValue", u"求和值"},
    {u"QEBCountValue", u"汇总值"},
    {u"QEBAverageValue", u"平均值"},
    {u"QEBCalculatedValue", u"计算值"},
}};
// New fields take "QEBNormalText", the name of QEBPropertyType's member 0;
// the other kinds are stored as the names of the other members, and the two
// kinds after them (web page and e-mail address) under names of their own.
inline constexpr std::array<VocabularyEntry, 10> kPropertyTypeVocabulary{{
    {u"QEBNormalText", u"普通文本"},
    {u"QEBNormalColor", u"普通颜色"},
    {u"QEBNormalBool", u"普通布尔"},
    {u"QEBNormalFont", u"普通字体"},
    {u"QEBNormalFontName", u"字体名"},
    {u"QEBNormalValue", u"数字"},
    {u"QEBNormalComb", u"普通下拉"},
    {u"QEbActiveX", u"ActiveX"},
    {u"QEBNormalWeb", u"网页"},
    {u"QEBNormalEmail", u"电子邮件"},
}};
inline constexpr std::array<const char16_t *, 5> kGridViewVocabulary{
    u"QEBNormalView", u"QEBPartTreeView", u"QEBSumTreeView", u"QEBExpandTreeView", u"QEBPropertyTreeView",
};
inline constexpr std::array<const char16_t *, 3> kGridStyleVocabulary{
    u"QEBNormalStyle", u"QEBLightStyle", u"QEBColorStyle",
};

}  // namespace lxdom
