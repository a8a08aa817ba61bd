#pragma once
// What the exchange tests share: each test's own folder under the test home
// and workbooks holding nothing but the two markers.
#include "platform/workbook/Workbook.h"
#include "platform/testing/TestHome.h"
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace exchangetest {

// <test home>/exchange/<test name>, emptied.
inline QString testDir()
{
    const QString d = qebtest::testHome() + QStringLiteral("/exchange/") +
                      QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(d).removeRecursively();
    QDir().mkpath(d);
    return d;
}

// A workbook with "[开始]" and "[结束]" at the given cells and nothing else.
inline workbook::Workbook markerBook(workbook::CellRef start, workbook::CellRef end)
{
    workbook::Workbook b;
    b.firstWorksheet().setValue(start.row, start.column, QStringLiteral("[开始]"));
    b.firstWorksheet().setValue(end.row, end.column, QStringLiteral("[结束]"));
    return b;
}

}  // namespace exchangetest
