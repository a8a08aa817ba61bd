#pragma once
// Manual drag and drop of a control inside its window, as the forms toolkit's
// Drag method starts it: no data is carried, only the control itself. The
// drag runs while the mouse button that started it is held; on release the
// control under the mouse gets DragDrop with the dragged control as Source
// and the point in its own twips, when it has a DropTarget. A release over a
// control without one drops nothing.
//
//   auto *drop = new forms::DropTarget(Pic);
//   drop->DragDrop = [this](QWidget *Source, float X, float Y) { ... };
//   forms::Drag(editor, forms::vbBeginDrag);   // in the editor's MouseDown
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace forms {

constexpr int16_t vbCancelDrag = 0;
constexpr int16_t vbBeginDrag = 1;
constexpr int16_t vbEndDrag = 2;

class DropTarget : public QObject {
public:
    // Handlers run guarded.
    std::function<void(QWidget *Source, float X, float Y)> DragDrop;

    // The target belongs to the control.
    explicit DropTarget(QWidget *control);
    QWidget *control() const { return control_; }

    // The drop target of a control, if it has one.
    static DropTarget *of(const QWidget *control);

private:
    QPointer<QWidget> control_;
};

// Starts (1), ends with a drop where the mouse is (2) or cancels (0) the
// manual drag of `source`. Another value raises 380.
void Drag(QWidget *source, int16_t action = vbBeginDrag);

// The control being dragged, or none.
QWidget *draggedControl();

}  // namespace forms
