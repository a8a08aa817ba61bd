/*
 * Provides the form and the hosted control that the form tests use. ProbeButton describes its
 * Caption property and its click event through a type description shared by all its instances. It
 * takes its values either from InitProperties or from a property bag, and writes them back through
 * WriteProperties. SampleForm loads its saved data and then creates its five controls in a fixed
 * order, which the tests check through controls(). Its Form_Load and Form_Unload overrides count
 * loads and can unload or cancel on request.
 */
#pragma once
// A small form for the tests: a label, a text box, a timer and two hosted
// controls of a button-like kind, with its saved data in a resource.
#include "platform/automation/UserControl.h"
#include "platform/forms/Form.h"
#include "platform/forms/HostedControl.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include <QMouseEvent>
#include <QWidget>

namespace sample {

// A hosted control with a caption, a borders flag, a click event (dispatch id
// 1) and a property bag, the way the product's controls are built.
class ProbeButton : public QWidget, public automation::UserControl {
    Q_OBJECT
public:
    static constexpr int32_t kCaption = int32_t(0x6803000A);
    static constexpr int32_t kClick = 1;

    const automation::TypeInfo &typeInfo() const override
    {
        // Built once and shared by all instances.
        static const automation::TypeInfo info =
            automation::TypeInfoBuilder<ProbeButton>(QStringLiteral("ProbeButton"))
                .property(QStringLiteral("Caption"), kCaption, &ProbeButton::Caption, &ProbeButton::setCaption)
                .event(QStringLiteral("CLICK"), kClick)
                .build();
        return info;
    }

    QString Caption() const { return caption_; }
    void setCaption(const QString &v)
    {
        caption_ = v;
        // Tells the host of the change, which the tests see as the host being dirty.
        PropertyChanged(QStringLiteral("Caption"));
    }
    bool UseBorders() const { return useBorders_; }

    void InitProperties() override
    {
        caption_ = QStringLiteral("按钮");
        useBorders_ = true;
        // The ambient font may be null; the name is then empty.
        ambientFontName_ = Ambient().font ? Ambient().font->Name() : QString();
    }
    void ReadProperties(automation::PropertyBag &bag) override
    {
        // The fallbacks match InitProperties, so a bag without these keys gives the same values as
        // a new control.
        caption_ = bag.readString(QStringLiteral("Caption"), QStringLiteral("按钮"));
        useBorders_ = bag.readBoolean(QStringLiteral("UseBorders"), true);
    }
    void WriteProperties(automation::PropertyBag &bag) override
    {
        bag.WriteProperty(QStringLiteral("Caption"), vb::Variant(caption_), vb::Variant("按钮"));
        // The default is the integer 1, not True, so UseBorders is always written.
        bag.WriteProperty(QStringLiteral("UseBorders"), vb::Variant(useBorders_), vb::Variant(int16_t(1)));
    }
    QString ambientFontName_;

signals:
    void CLICK();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            // Any left release clicks, wherever it is: raiseEvent reaches the handlers advised by
            // dispatch id, and the signal reaches Qt connections.
            raiseEvent(kClick);
            emit CLICK();
        }
    }

private:
    QString caption_;
    bool useBorders_ = true;
};

class SampleForm : public forms::Form {
    Q_OBJECT
public:
    explicit SampleForm(const QString &savedData = QStringLiteral(":/forms-tests/F_Sample.json"))
        : forms::Form(QStringLiteral("F_Sample"))
    {
        // Loaded before any host() call, since a hosted control reads its bag when it is hosted.
        if (!savedData.isEmpty())
            loadFormData(savedData);
        setCaption(QStringLiteral("样例窗口"));
        // 6000 x 4500 twips is 400 x 300 pixels at 15 twips per pixel.
        Move(0, 0, 6000, 4500);
        Label1 = new forms::Label(QStringLiteral("Label1"), this);
        Label1->setCaption(QStringLiteral("需修复的帐目文件名称："));
        TDBPathName = new forms::TextBox(QStringLiteral("TDBPathName"), this);
        // Interval 20 ms, created disabled.
        Timer1 = new forms::Timer(QStringLiteral("Timer1"), this, 20, false);
        OKCB = host(QStringLiteral("OKCB"), new ProbeButton, QStringLiteral("QEBCoolBtn"));
        QEBCoolBtn1 = host(QStringLiteral("QEBCoolBtn1"), new ProbeButton, QStringLiteral("QEBCoolBtn"));
    }

    forms::Label *Label1;
    forms::TextBox *TDBPathName;
    forms::Timer *Timer1;
    forms::HostedControl *OKCB;
    forms::HostedControl *QEBCoolBtn1;

    // These fields let the tests observe and steer the form's life cycle.
    int loads = 0;
    bool unloadInLoad = false;
    int16_t cancelUnload = 0;

protected:
    void Form_Load() override
    {
        ++loads;
        // Unloading inside Load makes Show show nothing.
        if (unloadInLoad)
            Unload();
    }
    // A nonzero cancelUnload makes Unload return false and keeps the form shown.
    void Form_Unload(int16_t &Cancel) override { Cancel = cancelUnload; }
};

}  // namespace sample
