/*
 * Gives the windowless view its behaviour: notes and captions are kept only for valid indexes,
 * waits are summed instead of slept, and messages are answered at once.
 */
#include "repair_tool/StageView.h"

namespace repair {

StageView::~StageView() = default;

QString SilentStageView::note(int line) const { return line == 0 || line == 1 ? notes[line] : QString(); }

void SilentStageView::setNote(int line, const QString &text)
{
    if (line == 0 || line == 1) notes[line] = text;
}

void SilentStageView::setStageCaption(int index, const QString &caption)
{
    if (index >= 0 && index < 4) captions[index] = caption;
}

void SilentStageView::wait(double seconds) { waited += seconds; }

int32_t SilentStageView::showMessage(const QString &prompt, int32_t style, const QString &title)
{
    (void)title;
    messages << prompt;
    // The first button: OK, or Yes of a Yes/No question.
    return (style & 7) == 4 || (style & 7) == 3 ? 6 : 1;
}

void SilentStageView::hideNextButton() {}

}  // namespace repair
