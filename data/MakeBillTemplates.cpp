// Writes the bill templates the program folder ships: the factory template
// that a new bill starts from and two system templates the template chooser
// offers, with a demo settings file whose section names the system templates.
//
//   <folder>/Default.vfg   the factory template (a delivery note)
//   <folder>/jh.vfg        进货单
//   <folder>/xh.vfg        销货单
//   <folder>/BillDemo.ini  section [票据演示]: 系统模版 and 系统模版文件
//
// Every file is written whole beside its name and renamed over it.
#include "grid_report/bill/SheetTemplate.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Error.h"
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

struct Form {
    QString title;
    QStringList head1;    // labels and fields of the first head row (six cells)
    QStringList head2;    // of the second
    QStringList columns;  // captions of the data block (six cells)
    QStringList data;     // the data row's fields
    QStringList sums;     // the subtotal row
    QStringList foot;     // the foot row
};

// Rows: 0 fixed, 1 start, 2 title, 3-4 head, 5 captions, 6 data, 7 subtotal,
// 8 foot, 9 end. Columns: 0 fixed, 1 markers, 2-7 body, 8 end.
void build(grid::GridModel &g, const Form &f)
{
    g.setRedraw(0);
    g.setRows(10);
    g.setCols(9);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setMergeCells(1);
    g.setColWidth(0, 300);
    g.setColWidth(1, 700);
    g.setColWidth(8, 700);
    const int widths[] = {900, 1500, 2100, 1000, 1100, 1400};
    for (int c = 2; c <= 7; ++c)
        g.setColWidth(c, widths[c - 2]);
    for (int r = 1; r < 10; ++r) {
        g.setRowHeight(r, r == 2 ? 600 : 330);
        g.setMergeRow(r, true);
    }
    sheet::setMarker(g, 1, 1, sheet::kStartMarker);
    sheet::setMarker(g, 6, 1, sheet::kDataMarker);
    sheet::setMarker(g, 7, 1, sheet::kSumMarker);
    sheet::setMarker(g, 9, 8, sheet::kEndMarker);
    auto row = [&](int r, const QStringList &cells) {
        for (int i = 0; i < cells.size() && i < 6; ++i)
            g.setTextMatrix(r, 2 + i, cells[i]);
    };
    for (int c = 2; c <= 7; ++c)
        g.setTextMatrix(2, c, f.title);
    row(3, f.head1);
    row(4, f.head2);
    row(5, f.columns);
    row(6, f.data);
    row(7, f.sums);
    row(8, f.foot);
    grid::CellFont title;
    title.name = QStringLiteral("黑体");
    title.size = 16;
    title.bold = true;
    g.setCellFont(2, 2, 2, 7, title);
    g.setCell(grid::CpAlignment, 2, 2, 2, 7, vb::Variant(int32_t(4)));
    g.setCell(grid::CpAlignment, 5, 2, 7, 7, vb::Variant(int32_t(4)));
    // The data block framed: captions, data and subtotal rows.
    g.Select(5, 2, 7, 7);
    g.CellBorder(0, 1, 1, 1, 1, 1, 1);
    g.Select(1, 1);
    g.setGridLines(1);
    g.setRedraw(1);
}

bool save(const grid::GridModel &g, const QString &path)
{
    try {
        g.SaveGrid(path, 0);
        return true;
    } catch (const vb::Error &e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.description()));
        return false;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir::cleanPath(QString::fromLocal8Bit(argv[1])) + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: cannot make the folder\n", qPrintable(folder));
        return 1;
    }
    const QString blank = sheet::kBlank;
    const Form delivery{QStringLiteral("送货单"),
                        {QStringLiteral("客户："), QStringLiteral("<客户>"), QStringLiteral("<客户>"),
                         QStringLiteral("日期："), QStringLiteral("<日期>"), QStringLiteral("<日期>")},
                        {QStringLiteral("单号："), QStringLiteral("<单号>"), QStringLiteral("<单号>"),
                         QStringLiteral("仓库："), QStringLiteral("<仓库>"), QStringLiteral("<仓库>")},
                        {QStringLiteral("序号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                         QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")},
                        {QStringLiteral("<单页序号>"), QStringLiteral("<编号>"), QStringLiteral("<名称>"),
                         QStringLiteral("<数量>"), QStringLiteral("<单价>"), QStringLiteral("<金额>")},
                        {QStringLiteral("合计"), blank, QStringLiteral(" "), QStringLiteral("4/#0.00"),
                         QStringLiteral("  "), QStringLiteral("6/###,0.00")},
                        {QStringLiteral("<票据页码>"), QStringLiteral("<票据页码>"), QStringLiteral("制单："),
                         QStringLiteral("<相关人员>"), QStringLiteral("打印日期："), QStringLiteral("<打印日期>")}};
    Form purchase = delivery;
    purchase.title = QStringLiteral("进货单");
    purchase.head1[0] = QStringLiteral("供应商：");
    purchase.head1[1] = purchase.head1[2] = QStringLiteral("<供应商>");
    Form sale = delivery;
    sale.title = QStringLiteral("销货单");
    sale.foot[2] = QStringLiteral("经手人：");

    bool ok = true;
    const std::pair<QString, const Form *> files[] = {
        {QStringLiteral("Default.vfg"), &delivery}, {QStringLiteral("jh.vfg"), &purchase}, {QStringLiteral("xh.vfg"), &sale}};
    for (const auto &[name, form] : files) {
        grid::GridModel g;
        build(g, *form);
        ok = save(g, folder + name) && ok;
    }
    // A UTF-8 settings file says so with its byte-order mark.
    QSaveFile ini(folder + QStringLiteral("BillDemo.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("\xEF\xBB\xBF");
        ini.write(QStringLiteral("[票据演示]\r\n系统模版=进货单,销货单\r\n系统模版文件=jh.vfg,xh.vfg\r\n").toUtf8());
        ok = ini.commit() && ok;
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}
