#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

namespace {
constexpr const char *kName = "_qeb_name";
constexpr const char *kIndex = "_qeb_index";
constexpr const char *kHelpContext = "helpContextId";
}  // namespace

QString elementName(const QString &name, int16_t index)
{
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

void registerControl(QObject *control, const QString &name, int16_t index)
{
    control->setObjectName(elementName(name, index));
    control->setProperty(kName, name);
    control->setProperty(kIndex, int(index));
    if (Form *f = formOf(control->parent()))
        f->addControl(control);
}

QString controlName(const QObject *control)
{
    const QVariant v = control->property(kName);
    return v.isValid() ? v.toString() : control->objectName();
}

int16_t controlIndex(const QObject *control)
{
    const QVariant v = control->property(kIndex);
    return v.isValid() ? int16_t(v.toInt()) : int16_t(-1);
}

int32_t helpContextId(const QObject *control) { return control->property(kHelpContext).toInt(); }

void setHelpContextId(QObject *control, int32_t id) { control->setProperty(kHelpContext, id); }

}  // namespace forms
