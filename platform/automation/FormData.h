#pragma once
// The data saved with a form: for each hosted control its name, its type name
// and its property bag. A program keeps it as one of its resources (a JSON
// document such as ":/repair/W_Tool_S.json"); the host form reads each
// control's bag from it while it loads.
//
//   { "form": "W_Tool_S",
//     "controls": [ { "name": "HeadMenuInfo", "type": "QEBMenuInfo",
//                     "properties": [ { "key": "BorderStyle", "type": "Integer", "value": 1 }, ... ] } ] }
#include "platform/automation/PropertyBag.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace automation {

class FormData {
public:
    struct ControlData {
        QString name;
        QString typeName;
        PropertyBag bag;
    };

    // Raises 53 when the file or resource does not exist and 321 when its
    // content is not form data (a syntax error names its line and column).
    static FormData load(const QString &pathOrResource);
    static FormData fromJson(const QByteArray &json);
    QByteArray toJson() const;
    // Replaces the file whole (a new file renamed over it); raises 70 when
    // it cannot be written, and the old file stays as it was.
    void save(const QString &path) const;

    QString formName() const { return formName_; }
    void setFormName(const QString &v) { formName_ = v; }

    // The bag saved for a control (names compare without case); null when the
    // form holds none for it.
    const PropertyBag *bag(const QString &controlName) const;
    const ControlData *control(const QString &controlName) const;
    // Adds or replaces the data of a control, keeping the controls' order.
    void setControl(const QString &controlName, const QString &typeName, PropertyBag bag);
    const std::vector<ControlData> &controls() const { return controls_; }

private:
    QString formName_;
    std::vector<ControlData> controls_;
};

}  // namespace automation
