/*
 * Checks and applies MousePointer values. checkMousePointer accepts 0 to 15 and 99, and
 * applyMousePointer checks again before turning the value into a Qt cursor on the widget. Values 1
 * to 15 index a fixed table of Qt shapes, 0 unsets the cursor, and 99 uses the MouseIcon picture.
 */
#include "platform/forms/MousePointer.h"
#include "platform/forms/Geometry.h"
#include "platform/vb/Error.h"
#include <QCursor>
#include <QPixmap>

namespace forms {

void checkMousePointer(int16_t pointer)
{
    // Negative values, 16 to 98, and anything above 99 raise.
    if ((pointer < 0 || pointer > 15) && pointer != vbCustom)
        throw vb::Error(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
}

void applyMousePointer(QWidget *w, int16_t pointer, const automation::PictureRef &icon)
{
    checkMousePointer(pointer);
    // Indexed by the pointer value. Entry 0 is never read because 0 unsets the cursor, and values
    // 1 and 4 both give the plain arrow.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,      Qt::ArrowCursor,    Qt::CrossCursor,   Qt::IBeamCursor,
        Qt::ArrowCursor,      Qt::SizeAllCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,  Qt::SizeHorCursor,  Qt::UpArrowCursor, Qt::WaitCursor,
        Qt::ForbiddenCursor,  Qt::BusyCursor,     Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    if (pointer == vbDefault) {
        w->unsetCursor();
    } else if (pointer == vbCustom) {
        // A custom pointer with no icon, or with an empty picture, falls back to the widget's own
        // cursor.
        if (icon && !icon->isNone())
            w->setCursor(QCursor(QPixmap::fromImage(icon->image())));
        else
            w->unsetCursor();
    } else {
        w->setCursor(shapes[pointer]);
    }
}

}  // namespace forms
