/*
 * Builds test windows whose bars are filled through the same calls the system's windows use.
 * addTool and its helpers create each tool, set its kind, caption, tip and picture, then run the
 * shared afterEachTool hook. dockForm turns a form into a band holding one form tool. ProjectPanel
 * has a bar with no bands and places its grid from ClientAreaResize, while PreviewWindow and
 * DesignerWindow fill toolbar, drop-down and status bands and call RecalcLayout once all are in
 * place.
 */
#pragma once
// Windows built in the tests the way the report preview, its analysis panel
// and the template designer build their bars.
#include "platform/forms/Form.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/ImageList.h"
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <functional>

namespace demo {

// A small picture: a coloured square with a letter, as toolbar images are.
inline automation::PictureRef glyph(QColor colour, const QString &letter, int size = 32)
{
    // The transparent fill keeps the corners outside the rounded square see-through.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker());
    // The square is inset one pixel so its outline fits, and the corner radius and letter height
    // scale with size: at 16 pixels the radius is about 2.7 and the font is 10 pixels.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(size * 2 / 3);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, letter);
    p.end();
    return automation::Picture::fromImage(img);
}

// Run after each tool the windows below add, once it has its settings (a
// test that wants the bar shown after every tool).
inline std::function<void(toolbar::Band &)> &afterEachTool()
{
    // A function-local static, so one hook is shared by every window and test in the process. It
    // stays empty, and is skipped, until a test assigns it.
    static std::function<void(toolbar::Band &)> hook;
    return hook;
}

inline toolbar::Tool &addTool(toolbar::Band &band, const QString &key, toolbar::ToolType kind, const QString &caption,
                              const QString &tip = QString(), automation::PictureRef picture = {})
{
    // Ids run 1, 2, 3 in the order tools are added to the band, separators included.
    toolbar::Tool &t = band.tools().Add(band.tools().Count() + 1, key);
    // setControlType rebuilds the band only when the kind differs from the default Button.
    t.setControlType(kind);
    t.setCaption(caption);
    t.setToolTipText(tip);
    if (picture)
        t.setPicture(std::move(picture));
    // The hook runs after the settings above but before any calls the caller then makes on the
    // returned tool, such as setSubBand or AddItem.
    if (afterEachTool())
        afterEachTool()(band);
    return t;
}

// Separators have an empty key, so any number of them can go in one band.
inline void separator(toolbar::Band &band) { addTool(band, QString(), toolbar::ToolType::Separator, QString()); }

inline void label(toolbar::Band &band, const QString &key, const QString &caption)
{
    addTool(band, key, toolbar::ToolType::Label, caption);
}

// A form docked into a bar as a band of its own, step by step as the
// system's dockable forms do it.
inline void dockForm(toolbar::Bar &bar, forms::Form &form, bool visible, int16_t dockingArea, int16_t grabHandleStyle,
                     int32_t dockingOffset)
{
    // Bands::Add raises 457 when a band of the form's name already exists, so a form docks once
    // per bar.
    toolbar::Band &band = bar.bands().Add(form.Name());
    band.setCaption(form.Caption());
    band.setDockingArea(dockingArea);
    band.setDockingOffset(dockingOffset);
    band.setGrabHandleStyle(grabHandleStyle);
    // Adds bit 2048 to the band's existing flags without replacing them.
    band.setFlags(band.Flags() | 2048);
    band.setVisible(visible);
    // The id is the form's native window id narrowed to 32 bits, and the key is the form's name
    // with a fixed suffix.
    toolbar::Tool &t = band.tools().Add(int32_t(form.winId()), form.Name() + "IWillDockToActiveBarTool_");
    // A form tool turns the band's kind into DockedForm through Band::kind, whatever its type.
    t.setControlType(toolbar::ToolType::Form);
    t.setCaption(form.Caption());
    // Handed over last, so the tool records the form's size as it is at this moment.
    t.setHostedForm(&form);
}

// The analysis panel: its own bar without bands, whose client area its grid fills.
class ProjectPanel : public forms::Form {
public:
    ProjectPanel() : forms::Form(QStringLiteral("FmProject"))
    {
        setCaption(QStringLiteral("在线分析(OLAP)"));
        resize(640, 150);
        ActiveBar = new toolbar::Bar(this, QStringLiteral("ActiveBar"));
        VSFlexGrid1 = new QTableWidget(4, 5, this);
        VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
        const QStringList heads = {"商品", "数量", "单价", "金额", "仓库"};
        VSFlexGrid1->setHorizontalHeaderLabels(heads);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                VSFlexGrid1->setItem(r, c, new QTableWidgetItem(QString::number((r + 1) * (c + 3))));
        QObject::connect(ActiveBar, &toolbar::Bar::ClientAreaResize, this,
                         [this](int left, int top, int width, int height) {
                             // The bar reports the client area in twips. The rectangle is kept for
                             // tests, and the grid is placed on it and raised above its siblings.
                             lastClientArea = QRect(left, top, width, height);
                             forms::setTwipsGeometry(VSFlexGrid1, left, top, width, height);
                             VSFlexGrid1->raise();
                         });
        // Called after the connect, so any ClientAreaResize this layout raises already reaches the
        // grid.
        ActiveBar->RecalcLayout();
    }

    toolbar::Bar *ActiveBar;
    QTableWidget *VSFlexGrid1;
    QRect lastClientArea;  // twips
};

// The report preview window with its two bands and a client standing for the preview.
class PreviewWindow : public QWidget {
public:
    PreviewWindow()
    {
        using toolbar::ToolType;
        setObjectName(QStringLiteral("F_RptPrev"));
        setWindowTitle(QStringLiteral("报表打印"));
        resize(1180, 620);
        AB2 = new toolbar::Bar(this, QStringLiteral("AB2"));
        // Made without a parent and given to the bar as its client area below.
        VP = new QLabel(QStringLiteral("预览"));
        VP->setObjectName(QStringLiteral("VP"));
        VP->setAlignment(Qt::AlignCenter);
        VP->setAutoFillBackground(true);
        QPalette pal = VP->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        VP->setPalette(pal);
        AB2->setClientArea(VP);

        toolbar::Band &top = AB2->bands().Add(QStringLiteral("BandTop"));
        top.setCaption(QStringLiteral("打印标题栏"));
        addTool(top, "ToolPrint", ToolType::Button, "打印", "打印", glyph(QColor(40, 90, 160), "P", 16));
        separator(top);
        addTool(top, "ToolSet", ToolType::Button, "设置", "报表设置", glyph(QColor(90, 90, 90), "S", 16));
        separator(top);
        // Picture buttons get an empty caption, so only their picture and tool tip tell them apart
        // on the bar.
        addTool(top, "ToolOne", ToolType::PictureButton, "", "单页显示", glyph(QColor(30, 140, 80), "1", 16));
        addTool(top, "ToolMult", ToolType::PictureButton, "", "多页显示", glyph(QColor(30, 140, 80), "M", 16));
        separator(top);
        addTool(top, "ToolZoomIn", ToolType::PictureButton, "", "缩小", glyph(QColor(170, 100, 20), "-", 16));
        addTool(top, "ToolZoomOut", ToolType::Button, "放大", "放大", glyph(QColor(170, 100, 20), "+", 16));
        toolbar::Tool &zoom = addTool(top, "ToolZoom", ToolType::ComboBox, "缩放比例", "缩放比例");
        // The items are added after addTool returned, so an afterEachTool hook sees this combo box
        // still empty. Each AddItem also rebuilds the band.
        for (const char *item : {"25%", "50%", "75%", "100%", "200%", "400%", "页宽", "整页"})
            zoom.AddItem(QString::fromUtf8(item));
        separator(top);
        addTool(top, "ToolFirst", ToolType::Button, "第一页", "第一页", glyph(QColor(120, 60, 150), "|", 16));
        addTool(top, "ToolPrev", ToolType::Button, "上一页", "上一页", glyph(QColor(120, 60, 150), "<", 16));
        addTool(top, "ToolPage", ToolType::TextBox, "第N页", "第N页");
        addTool(top, "ToolNext", ToolType::Button, "下一页", "下一页", glyph(QColor(120, 60, 150), ">", 16));
        addTool(top, "ToolLast", ToolType::Button, "最末页", "最末页", glyph(QColor(120, 60, 150), "|", 16));
        separator(top);
        addTool(top, "ToolPro", ToolType::Button, "在线分析", "数据分析", glyph(QColor(200, 60, 60), "A", 16));
        separator(top);
        addTool(top, "ToolEXP", ToolType::Button, "导出报表", "导出报表", glyph(QColor(20, 120, 140), "E", 16));
        addTool(top, "ToolExpMain", ToolType::Button, "导出数据", "导出数据", glyph(QColor(20, 120, 140), "D", 16));
        addTool(top, "ToolSend", ToolType::Button, "发送", "发送", glyph(QColor(20, 120, 140), "@", 16));

        toolbar::Band &bott = AB2->bands().Add(QStringLiteral("BandBott"));
        bott.setCaption(QStringLiteral("状态栏"));
        // The type is set before the area. Moving to Bottom is not a drop-down change, so it only
        // sends bandChanged.
        bott.setType(toolbar::BandType::Status);
        bott.setDockingArea(toolbar::area::Bottom);
        // Labels with an empty key are fixed captions and may repeat; the keyed ones start blank
        // and can be reached by key.
        label(bott, "", "打印机");
        label(bott, "ToolPrinter", "");
        label(bott, "", "纸张");
        label(bott, "ToolPaper", "");
        label(bott, "", "页码");
        label(bott, "ToolPCount", "");
        label(bott, "", "日期");
        label(bott, "", "2006-07-27");
        label(bott, "", "如果视觉效果不理想,请尝试调整预览比例");
        AB2->RecalcLayout();
    }

    toolbar::Bar *AB2;
    QLabel *VP;
};

// The template designer's bar: split buttons opening picture bands.
class DesignerWindow : public QWidget {
public:
    DesignerWindow()
    {
        using toolbar::ToolType;
        setObjectName(QStringLiteral("F_ShtModel"));
        resize(800, 400);
        AB2 = new toolbar::Bar(this, QStringLiteral("AB2"));
        auto *grid = new QTableWidget(8, 6);
        grid->setObjectName(QStringLiteral("VFgrid"));
        AB2->setClientArea(grid);

        toolbar::Band &top = AB2->bands().Add(QStringLiteral("BandTop"));
        top.setCaption(QStringLiteral("打印标题栏"));
        toolbar::Tool &lines = addTool(top, "ToolGridLine", ToolType::DropDown, "显示格线", "显示或隐去格线及修改宽度",
                                       glyph(QColor(60, 60, 160), "#", 16));
        // The sub-band is named before it exists: the link is by name only, and the bands added
        // below complete it.
        lines.setSubBand(QStringLiteral("BandGrid"));
        toolbar::Tool &agn = addTool(top, "ToolAgn", ToolType::DropDown, "对齐方式", "", glyph(QColor(60, 130, 60), "=", 16));
        agn.setSubBand(QStringLiteral("BandAgn"));
        addTool(top, "ToolMerge", ToolType::Button, "表格合并", "合并或将已合并的单元格拆分");
        separator(top);
        label(top, "ToolNowModel", "当前模版名称");

        toolbar::Band &gridBand = AB2->bands().Add(QStringLiteral("BandGrid"));
        gridBand.setCaption(QStringLiteral("格线工具"));
        // The two drop-down bands are made in the two ways Band::kind accepts: this one by area,
        // the next one by type.
        gridBand.setDockingArea(toolbar::area::DropDown);
        for (int i = 1; i <= 12; ++i)
            addTool(gridBand, QStringLiteral("TG%1").arg(i), ToolType::PictureButton, "", "",
                    glyph(QColor(40, 40, 40), QString::number(i), 16));
        toolbar::Band &agnBand = AB2->bands().Add(QStringLiteral("BandAgn"));
        agnBand.setCaption(QStringLiteral("对齐工具"));
        agnBand.setType(toolbar::BandType::DropDown);
        // Tools are added in this order, so their positions in the band follow this list and not
        // the numbers in their keys.
        for (int i : {1, 4, 7, 2, 5, 8, 3, 6, 9})
            addTool(agnBand, QStringLiteral("TA%1").arg(i), ToolType::PictureButton, "", "",
                    glyph(QColor(40, 100, 40), QString::number(i), 16));

        toolbar::Band &bott = AB2->bands().Add(QStringLiteral("BandBott"));
        bott.setCaption(QStringLiteral("Band2"));
        bott.setType(toolbar::BandType::Status);
        bott.setDockingArea(toolbar::area::Bottom);
        label(bott, "ToolLineBar", QString(20, QChar(0x3000)));
        AB2->RecalcLayout();
    }

    toolbar::Bar *AB2;
};

}  // namespace demo
