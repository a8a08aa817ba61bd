/*
 * Answers common dialogs in tests from a queue of responders. Each choose helper queues a lambda
 * that fills the dialog and accepts only when the dialog kind matches, and cancels otherwise. run
 * pops one responder per dialog, in order, and records the preset settings and the resulting file
 * name. An answer is used up even when its kind does not match, so the script must follow the
 * order in which dialogs open.
 */
#include "platform/forms/ScriptedDialogService.h"
#include <QPrinter>

namespace forms {

ScriptedDialogService &ScriptedDialogService::respond(Responder r)
{
    // Answers are appended at the back and run takes them from the front, so they are used first
    // in, first out.
    answers_.push_back(std::move(r));
    return *this;
}

ScriptedDialogService &ScriptedDialogService::chooseFile(const QString &path, int16_t filterIndex)
{
    return respond([path, filterIndex](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::Open && kind != DialogKind::Save)
            return false;
        d.acceptFile(path, filterIndex);
        return true;
    });
}

ScriptedDialogService &ScriptedDialogService::cancel()
{
    // Cancels whatever dialog comes next, of any kind.
    return respond([](DialogKind, CommonDialog &) { return false; });
}

ScriptedDialogService &ScriptedDialogService::chooseColor(automation::OleColor c)
{
    return respond([c](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::Color)
            return false;
        d.setColor(c);
        return true;
    });
}

ScriptedDialogService &ScriptedDialogService::chooseFont(const automation::Font &f,
                                                         std::optional<automation::OleColor> color)
{
    return respond([f = f.clone(), color](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::Font)
            return false;
        // The colour list is there only with the effects box.
        if (color && (d.Flags() & cdlCFEffects))
            d.setColor(*color);
        d.setFontName(f->Name());
        d.setFontSize(f->Size());
        d.setFontBold(f->Bold());
        d.setFontItalic(f->Italic());
        d.setFontUnderline(f->Underline());
        d.setFontStrikethru(f->Strikethrough());
        return true;
    });
}

ScriptedDialogService &ScriptedDialogService::choosePrinter(int16_t copies, int16_t fromPage, int16_t toPage,
                                                            const QString &printerName)
{
    return respond([=](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::Printer)
            return false;
        d.setCopies(copies);
        d.setFromPage(fromPage);
        d.setToPage(toPage);
        d.setPrinterName(printerName);
        return true;
    });
}

ScriptedDialogService &ScriptedDialogService::choosePrinterSettings(std::function<void(QPrinter &)> choose)
{
    return respond([choose = std::move(choose)](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::Printer)
            return false;
        QPrinter &printer = *d.Printer();
        choose(printer);
        // Copies the printer's copy count back into the dialog's Copies, so both agree after the
        // answer.
        d.setCopies(int16_t(printer.copyCount()));
        return true;
    });
}

ScriptedDialogService &ScriptedDialogService::choosePageSetup(std::function<void(QPrinter &)> choose)
{
    return respond([choose = std::move(choose)](DialogKind kind, CommonDialog &d) {
        if (kind != DialogKind::PageSetup)
            return false;
        choose(*d.Printer());
        return true;
    });
}

bool ScriptedDialogService::run(DialogKind kind, CommonDialog &d, QWidget *)
{
    // Read before the responder runs, so the record shows the settings as preset; only
    // resultFileName is read afterwards.
    DialogRecord rec{kind,           d.DialogTitle(), d.FileName(), d.Filter(), d.FilterIndex(), d.DefaultExt(),
                     d.InitDir(),    d.Flags(),       false,        false,      QString()};
    if (!answers_.empty()) {
        Responder r = std::move(answers_.front());
        // The responder is popped before it runs, so a responder that opens another dialog gets
        // the next answer.
        answers_.pop_front();
        rec.scripted = true;
        rec.accepted = r(kind, d);
    }
    // With no answer queued, accepted stays false and the dialog counts as cancelled.
    rec.resultFileName = d.FileName();
    records_.push_back(rec);
    return rec.accepted;
}

}  // namespace forms
