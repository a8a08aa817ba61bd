/*
 * Implements the form's name and font, twip geometry, a creation-ordered list of weak control
 * pointers, hosting that reads each control's saved bag, and the load and unload cycle. Load marks
 * the form loaded before Form_Load runs and remembers whether an unload happened during it.
 * closeEvent runs Form_Unload and may refuse the close. ShowModal spins a local event loop until a
 * non-spontaneous hide or destruction.
 */
#include "platform/forms/Form.h"
#include "platform/forms/Control.h"
#include "platform/forms/Guard.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Screen.h"
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

namespace forms {

Form *formOf(const QObject *o)
{
    // Starts at the object itself, so a Form passed in is its own form.
    for (QObject *p = const_cast<QObject *>(o); p; p = p->parent())
        if (Form *f = qobject_cast<Form *>(p))
            return f;
    return nullptr;
}

Form::Form(const QString &name, QWidget *parent, Qt::WindowFlags flags)
    : Colored(parent, flags), font_(std::make_shared<automation::Font>())
{
    setObjectName(name);
    QWidget::setFont(font_->toQFont());
}

Form::~Form() = default;

void Form::centerOnScreen()
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect r = s->availableGeometry();
    // Works in twips: a screen area 28800 twips wide starting at 0, with a form 9600 twips wide,
    // gives Left 9600.
    const int32_t left = Screen::twipsX(r.x()) + (Screen::twipsX(r.width()) - Width()) / 2;
    const int32_t top = Screen::twipsY(r.y()) + (Screen::twipsY(r.height()) - Height()) / 2;
    Move(left, top);
}

void Form::setFont(automation::FontRef f)
{
    // Null resets to a new default font rather than keeping the old one.
    font_ = f ? std::move(f) : std::make_shared<automation::Font>();
    QWidget::setFont(font_->toQFont());
}

void Form::setIcon(automation::PictureRef p)
{
    icon_ = std::move(p);
    setWindowIcon(icon_ ? icon_->icon() : QIcon());
}

std::vector<QObject *> Form::controls() const
{
    std::vector<QObject *> out;
    for (const QPointer<QObject> &c : controls_)
        if (c)
            out.push_back(c.data());
    return out;
}

QObject *Form::control(const QString &name, int16_t index) const
{
    for (const QPointer<QObject> &c : controls_)
        if (c && controlName(c).compare(name, Qt::CaseInsensitive) == 0 && controlIndex(c) == index)
            return c.data();
    return nullptr;
}

void Form::addControl(QObject *c)
{
    // Adding the same control twice keeps its first place.
    for (const QPointer<QObject> &x : controls_)
        if (x == c)
            return;
    controls_.emplace_back(c);
}

void Form::loadFormData(const QString &pathOrResource) { formData_ = automation::FormData::load(pathOrResource); }

automation::FormData Form::saveFormData() const
{
    automation::FormData data;
    data.setFormName(objectName());
    for (HostedControl *h : hostedControls())
        data.setControl(h->Name(), h->TypeName(), h->saveProperties());
    return data;
}

HostedControl *Form::host(const QString &name, QWidget *control, const QString &typeName, QWidget *container)
{
    auto *h = new HostedControl(container ? container : this, name, control, typeName);
    addControl(control);
    h->loadProperties(formData_.bag(name));
    return h;
}

HostedControl *Form::hosted(const QString &name) const
{
    for (HostedControl *h : hostedControls())
        if (h->Name().compare(name, Qt::CaseInsensitive) == 0)
            return h;
    return nullptr;
}

std::vector<HostedControl *> Form::hostedControls() const
{
    std::vector<HostedControl *> out;
    for (QObject *c : controls())
        if (auto *w = qobject_cast<QWidget *>(c))
            if (HostedControl *h = hostedControlOf(w))
                out.push_back(h);
    return out;
}

void Form::Load()
{
    if (loaded_ || loading_)
        return;
    loading_ = true;
    unloadedWhileLoading_ = false;
    // Marked loaded before Form_Load runs, so a Load or Show called from inside it returns at
    // once, and an Unload from inside it reaches closeEvent.
    loaded_ = true;
    guard([this] { Form_Load(); });
    loading_ = false;
    // An unload that went through during Form_Load leaves the form unloaded, and Show then shows
    // nothing.
    if (unloadedWhileLoading_)
        loaded_ = false;
}

void Form::Show()
{
    Load();
    if (!loaded_)
        return;
    show();
}

void Form::ShowModal()
{
    Load();
    if (!loaded_)
        return;
    // The form may be deleted while the loop runs; self then turns null, so the form is not
    // touched afterwards.
    QPointer<Form> self(this);
    QEventLoop loop;
    connect(this, &Form::hidden, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    // If showing already hid or destroyed the form, exec would never quit, so it is skipped.
    if (self && isVisible())
        loop.exec();
    if (self)
        setWindowModality(Qt::NonModal);
}

bool Form::Unload()
{
    // Unloading a form that is not loaded succeeds with nothing run.
    if (!loaded_ && !loading_)
        return true;
    // close() asks closeEvent, which runs Form_Unload. A window that was
    // shown once and is hidden now gets no close event from its native
    // window, so a hidden form is asked directly.
    if (isHidden()) {
        QCloseEvent e;
        QCoreApplication::sendEvent(this, &e);
        return e.isAccepted();
    }
    return close();
}

void Form::closeEvent(QCloseEvent *e)
{
    int16_t cancel = 0;
    guard([&] { Form_Unload(cancel); });
    if (cancel != 0) {
        e->ignore();
        return;
    }
    e->accept();
    // closeEvent may come during Form_Load; Load reads this flag after Form_Load returns.
    if (loading_)
        unloadedWhileLoading_ = true;
    loaded_ = false;
    emit unloaded();
}

void Form::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // Hides the window system reports by itself emit nothing, so only hides the program makes end
    // ShowModal.
    if (!e->spontaneous())
        emit hidden();
}

}  // namespace forms
