#pragma once
// Windows of the forms toolkit. A Form is a top-level QWidget whose Qt
// objectName is its name (`W_Tool_S`), whose geometry is kept in twips, and
// which keeps its controls in the order they were made (the window's control
// order). It hosts controls (HostedControl) and gives them the bags saved with
// the form (FormData, a resource of the program).
//
// Life cycle: Load() runs Form_Load once; Show() and ShowModal() load first;
// Unload() (or the window's close box) runs Form_Unload, which may cancel,
// then hides the window and emits unloaded(). A form may unload itself while
// it loads; Show then shows nothing.
#include "platform/automation/FormData.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include "platform/forms/Control.h"
#include "platform/forms/Geometry.h"
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace forms {

class HostedControl;

class Form : public Colored<QWidget> {
    Q_OBJECT
public:
    explicit Form(const QString &name, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~Form() override;

    QString Name() const { return objectName(); }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &v) { setWindowTitle(v); }

    // The window's client area in twips (on this desktop the frame belongs to
    // the window manager). Left and Top are screen positions.
    int32_t Left() const { return twipsLeft(this); }
    int32_t Top() const { return twipsTop(this); }
    int32_t Width() const { return twipsWidth(this); }
    int32_t Height() const { return twipsHeight(this); }
    int32_t ScaleWidth() const { return twipsWidth(this); }
    int32_t ScaleHeight() const { return twipsHeight(this); }
    void setLeft(int32_t v) { setTwipsLeft(this, v); }
    void setTop(int32_t v) { setTwipsTop(this, v); }
    void setWidth(int32_t v) { setTwipsWidth(this, v); }
    void setHeight(int32_t v) { setTwipsHeight(this, v); }
    void Move(int32_t left, std::optional<int32_t> top = {}, std::optional<int32_t> width = {},
              std::optional<int32_t> height = {})
    {
        moveTwips(this, left, top, width, height);
    }
    // Places the window in the middle of the primary screen, keeping its size.
    void centerOnScreen();

    // The form's font, which hosted controls see as their ambient font.
    automation::FontRef Font() const { return font_; }
    void setFont(automation::FontRef f);
    using QWidget::setFont;
    // BackColor and ForeColor are the window's colours (Colored).
    automation::PictureRef Icon() const { return icon_; }
    void setIcon(automation::PictureRef p);

    // Controls in the window's order (creation order); controls that have
    // been deleted drop out.
    std::vector<QObject *> controls() const;
    QObject *control(const QString &name, int16_t index = -1) const;
    template <class T>
    T *control(const QString &name, int16_t index = -1) const { return qobject_cast<T *>(control(name, index)); }
    void addControl(QObject *c);

    // The data saved with the form; hosted controls read their bags from it
    // when they are hosted. Raises as FormData::load does.
    void loadFormData(const QString &pathOrResource);
    void setFormData(automation::FormData data) { formData_ = std::move(data); }
    const automation::FormData &formData() const { return formData_; }
    // The bags of all hosted controls as they would now be saved.
    automation::FormData saveFormData() const;

    // Places `control` on the form (or inside `container`) as a hosted
    // control named `name` of type `typeName`; the control reads its saved
    // bag, or takes its defaults when the form data hold none for it.
    HostedControl *host(const QString &name, QWidget *control, const QString &typeName, QWidget *container = nullptr);
    HostedControl *hosted(const QString &name) const;
    std::vector<HostedControl *> hostedControls() const;

    bool isLoaded() const { return loaded_; }
    void Load();
    void Show();
    // Shows the window modal to the whole program and returns when it has
    // been hidden or unloaded.
    void ShowModal();
    void Hide() { hide(); }
    // Returns false when Form_Unload cancelled.
    bool Unload();

signals:
    void unloaded();
    void hidden();

protected:
    virtual void Form_Load() {}
    // Set Cancel to a value other than 0 to keep the window.
    virtual void Form_Unload(int16_t &Cancel) { (void)Cancel; }

    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    std::vector<QPointer<QObject>> controls_;
    automation::FormData formData_;
    automation::FontRef font_;
    automation::PictureRef icon_;
    bool loaded_ = false;
    bool loading_ = false;
    bool unloadedWhileLoading_ = false;
};

// The form that holds a control (the nearest Form among its parents).
Form *formOf(const QObject *o);

}  // namespace forms
