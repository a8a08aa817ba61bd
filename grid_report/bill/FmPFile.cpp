/*
 * Builds the template chooser's window and keeps one per thread in the report state: instance()
 * creates and loads it, and its destructor clears it from the state. Each docking calls
 * ReadTemplates(), which fills TemplateFileNames and TemplateFolder and, through CombFile_Click(),
 * shows the first entry's path in Label1. chosenFile() checks the entry and takes that caption as
 * the path. "应用于当前" hands the path to applyTemplate, "保存为默认" copies a template that loads over the
 * default template file, and "退出" hides the chooser's band on the bar it was last docked to.
 */
#include "grid_report/bill/FmPFile.h"
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportSettings.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/files/Files.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Label.h"
#include "platform/forms/MessageService.h"
#include "platform/grid/GridModel.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Error.h"
#include "xml_model/ini_file/IniFile.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>

using greport::RS;

namespace {

// A name of the file list is taken only as a plain name inside the template
// folder: no folder part, no "." or "..".
bool isPlainFileName(const QString &name)
{
    // Trims only for the empty and dot tests; the separator tests look at the name as given, so "
    // .. " and "a/b.grd" are both refused.
    const QString t = name.trimmed();
    return !t.isEmpty() && t != QLatin1String(".") && t != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

// Each call gives a new tool id, counting up from 0x5001 and shared by every docking in the
// process.
int32_t nextFormToolId()
{
    static int32_t id = 0x5000;
    return ++id;
}

}  // namespace

FmPFile *FmPFile::current() { return greport::threadWindow<FmPFile>(&greport::ReportState::FmPFile); }

FmPFile *FmPFile::instance()
{
    // A null here means the thread has no chooser yet, so one is made.
    if (FmPFile *p = current())
        return p;
    auto *p = new FmPFile;
    // Stored in the state before Load(); the destructor clears this slot only while it still
    // points here.
    RS().FmPFile = p;
    // Kept for the thread's life; it goes with the program.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, p, &QObject::deleteLater);
    p->Load();
    return p;
}

FmPFile::FmPFile() : forms::Form(QStringLiteral("FmPFile"))
{
    setCaption(QStringLiteral("选择系统模版"));
    Move(0, 0, 5790, 1815);
    Label2 = forms::placeLabel(QStringLiteral("Label2"), this, 240, 300, 735, 255, QStringLiteral("模版名称"));
    CombFile = new forms::ComboBox(QStringLiteral("CombFile"), this);
    CombFile->setEditable(false);
    CombFile->Move(1080, 240, 4575, 300);
    Label3 = forms::placeLabel(QStringLiteral("Label3"), this, 240, 700, 735, 255, QStringLiteral("文件路径"));
    Label1 = forms::placeLabel(QStringLiteral("Label1"), this, 1080, 720, 4575, 495);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    forms::setTwipsGeometry(Frame1, 120, 1200, 5655, 135);
    addControl(Frame1);
    auto button = [this](const QString &name, const QString &caption, int32_t l, int32_t t, int32_t w, int32_t h) {
        auto *b = new forms::CommandButton(name, this);
        b->setCaption(caption);
        b->Move(l, t, w, h);
        return b;
    };
    CMDok = button(QStringLiteral("CMDok"), QStringLiteral("应用于当前"), 2160, 1440, 1215, 375);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("保存为默认"), 3480, 1440, 1215, 375);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("退出"), 4800, 1440, 975, 375);
    // The chooser's own bar holds no bands; it only lays itself out.
    ActiveBar = new toolbar::Bar(this, QStringLiteral("ActiveBar"));
    ActiveBar->hide();
    addControl(ActiveBar);
    setMinimumSize(size());

    connect(CombFile, &forms::ComboBox::Click, this, forms::guarded([this] { CombFile_Click(); }));
    connect(CMDok, &QPushButton::clicked, this, forms::guarded([this] { CMDok_Click(); }));
    connect(Command1, &QPushButton::clicked, this, forms::guarded([this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, forms::guarded([this] { Command2_Click(); }));
}

FmPFile::~FmPFile()
{
    if (RS().FmPFile == this)
        RS().FmPFile = nullptr;
}

void FmPFile::Form_Load() { ActiveBar->RecalcLayout(); }

void FmPFile::ReadTemplates()
{
    TemplateFileNames.clear();
    CombFile->Clear();
    Label1->setCaption(QString());
    const greport::settings::TemplateList list =
        greport::settings::readTemplateList(*RS().ReportIni(), RS().ReportName);
    const QString names = list.names.join(QLatin1Char(','));
    // The join only tests whether there is anything to show: no names, or a single empty one,
    // leave the chooser cleared and TemplateFolder as it was.
    if (names.isEmpty())
        return;
    // The file names first, so that choosing an entry finds its file.
    for (int i = 0; i < list.names.size(); ++i)
        TemplateFileNames << (i < list.files.size() ? list.files[i] : QString());
    // The blocker lasts to the end of the method, so neither the added items nor setListIndex(0)
    // raise Click; the path comes from the direct call below.
    const QSignalBlocker quiet(CombFile);
    for (const QString &n : list.names)
        CombFile->AddItem(n);
    const QString def = RS().DefaultModelFile;
    // Keeps the folder with its "/": "/tpl/default.grd" gives "/tpl/", and a path with no "/"
    // gives an empty folder.
    TemplateFolder = def.left(def.lastIndexOf(QLatin1Char('/')) + 1);
    CombFile->setListIndex(0);
    CombFile_Click();
    ActiveBar->RecalcLayout();
}

void FmPFile::CombFile_Click()
{
    const int i = CombFile->ListIndex();
    // An index out of range leaves the path label as it is.
    if (i < 0 || i >= TemplateFileNames.size())
        return;
    Label1->setCaption(TemplateFolder + TemplateFileNames[i]);
}

QString FmPFile::chosenFile() const
{
    const int i = CombFile->ListIndex();
    // The path is Label1's caption, so it is right only when CombFile_Click() ran for the current
    // entry. An entry with no file name or with a folder part gives no path, and so does a path
    // that is not an existing file.
    if (CombFile->Text().trimmed().isEmpty() || i < 0 || i >= TemplateFileNames.size())
        return QString();
    if (TemplateFileNames[i].trimmed().isEmpty() || !isPlainFileName(TemplateFileNames[i]))
        return QString();
    const QString path = Label1->Caption();
    return QFileInfo(path).isFile() ? path : QString();
}

void FmPFile::failed(const QString &file, const QString &reason)
{
    // The text is the file in brackets, an ideographic full stop, a line break and the reason,
    // shown as a warning.
    forms::MsgBox(QStringLiteral("模版文件[") + file + QStringLiteral("]") + QChar(0x3002) + QLatin1Char('\n') + reason,
                  forms::vbExclamation, forms::defaultMessageTitle(), this);
}

void FmPFile::CMDok_Click()
{
    const QString file = chosenFile();
    // With no chosen file or no handler set by the designer, the click ends silently.
    if (file.isEmpty() || !applyTemplate)
        return;
    applyTemplate(file);
}

void FmPFile::Command1_Click()
{
    const QString file = chosenFile();
    if (file.isEmpty())
        return;
    const QString target = RS().DefaultModelFile;
    try {
        // Only a template that loads becomes the default; the copy is written
        // whole beside the default and renamed over it.
        grid::GridModel probe;
        // A throwaway grid loads the file; a load that throws a vb::Error skips the copy and shows
        // the error's text.
        probe.LoadGrid(file, 0);
        files::copyFile(file, target, true);
    } catch (const vb::Error &e) {
        failed(file, e.description());
        return;
    }
    // Reached only after a copy that did not throw; the bill control makes the same 0.2 wait after
    // it copies a template.
    greport::WaitTime(0.2f);
}

void FmPFile::Command2_Click()
{
    if (!dockedBar_)
        return;
    // The band carries the form's name; with no bar, a bar since deleted, or no such band, the
    // click does nothing.
    if (toolbar::Band *band = dockedBar_->bands().find(Name())) {
        band->setVisible(false);
        dockedBar_->RecalcLayout();
    }
}

vb::Variant FmPFile::DockYourselfTo(toolbar::Bar &bar, bool parmIsVisible, int16_t paramDockingarea,
                                    int16_t paramGrabHandleStyle, int32_t paramDockingOffset)
{
    // Another bill may name another section: the list is read at each docking.
    ReadTemplates();
    // Kept before the docking, so "退出" uses this bar even when a later step fails.
    dockedBar_ = &bar;
    try {
        greport::dockFormToBar(*this, bar, parmIsVisible, paramDockingarea, paramGrabHandleStyle, paramDockingOffset,
                               nextFormToolId());
    } catch (const vb::Error &) {
        // A step that fails ends the docking without a word.
    }
    return vb::Variant();
}
