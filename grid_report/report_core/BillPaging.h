#pragma once
// Bill paging and head fields. A HeadItem is a text "name^value" (further
// "^" pieces are ignored); a HeadKeyIndex chooses where a barcode or note
// takes its text: 0 or less the program value, 1..n the value of HeadItem
// 1..n, n + 1 or more nothing.
#include "platform/vb/Collection.h"
#include <QString>
#include <cstdint>

namespace forms {
class ComboBox;
}

namespace greport {

// Sheet count of the bill: reads `Rows` and `FixedRows` of
// ReportState.MainGridObj by name and writes PageRowCount, PageTotal and
// PageNo (see the paging rules); `Page` is usually ReportState.PageNo itself.
void CalcPages(int32_t &Page);

// Refills the list: "<程序内部设定值>", "<name>" per HeadItem, "<不打印在票据上>".
// No list raises 91; later failures are skipped item by item.
void FillHeadKeyList(const vb::Collection *HeadCollection, forms::ComboBox *List);

// The text a HeadKeyIndex stands for: "程序内部设定值" for 0 or less,
// "不打印在票据上" past the items, else the item's value ("" without "^").
QString HeadItemValue(const vb::Collection *HeadCollection, int32_t Index);

// The name and value of a HeadItem text.
QString headItemName(const QString &item);
QString headItemValueOf(const QString &item);

}  // namespace greport
