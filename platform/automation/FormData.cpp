/*
 * Reads, validates, writes and saves the per-control data of a form as JSON. load opens a file or
 * Qt resource and passes its bytes to fromJson, which checks the document's shape and builds each
 * control's PropertyBag before storing it through setControl. toJson and save run the other way,
 * with save replacing the file atomically. Controls live in a vector that is searched by name
 * without case, so a repeated name replaces the earlier entry in place.
 */
#include "platform/automation/FormData.h"
#include "platform/text/JsonError.h"
#include "platform/vb/Error.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace automation {

FormData FormData::load(const QString &pathOrResource)
{
    QFile f(pathOrResource);
    // Checking existence first makes a missing path raise FileNotFound rather than the
    // PermissionDenied that a failed open raises.
    if (!f.exists())
        throw vb::Error(vb::err::FileNotFound);
    if (!f.open(QIODevice::ReadOnly))
        throw vb::Error(vb::err::PermissionDenied);
    return fromJson(f.readAll());
}

FormData FormData::fromJson(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throwInvalidFileFormat(text::jsonErrorText(json, err));
    if (!doc.isObject())
        throwInvalidFileFormat(QStringLiteral("内容必须是一个 JSON 对象"));
    const QJsonObject root = doc.object();
    FormData data;
    // A missing "form" key gives an empty form name, not an error.
    data.formName_ = root.value("form").toString();
    const QJsonValue controls = root.value("controls");
    // A missing "controls" key means no controls, since toArray of an undefined value is empty;
    // any other non-array type is rejected.
    if (!controls.isUndefined() && !controls.isArray())
        throwInvalidFileFormat(QStringLiteral("controls"));
    for (const QJsonValue &c : controls.toArray()) {
        if (!c.isObject())
            throwInvalidFileFormat(QStringLiteral("control"));
        const QJsonObject o = c.toObject();
        const QString name = o.value("name").toString();
        // An empty or missing name is rejected because every lookup goes by name.
        if (name.isEmpty())
            throwInvalidFileFormat(QStringLiteral("control name"));
        const QJsonValue props = o.value("properties");
        // Missing properties give an empty bag; a wrong type reports the control's name as what is
        // invalid.
        if (!props.isUndefined() && !props.isArray())
            throwInvalidFileFormat(name);
        // Through setControl a second control with the same name, in any case, replaces the first
        // but keeps its position; a missing type gives an empty type name.
        data.setControl(name, o.value("type").toString(), PropertyBag::fromJson(props.toArray()));
    }
    return data;
}

QByteArray FormData::toJson() const
{
    QJsonObject root;
    root.insert("form", formName_);
    QJsonArray controls;
    for (const ControlData &c : controls_) {
        QJsonObject o;
        o.insert("name", c.name);
        o.insert("type", c.typeName);
        o.insert("properties", c.bag.toJson());
        controls.append(o);
    }
    root.insert("controls", controls);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void FormData::save(const QString &path) const
{
    // Written beside the old file and renamed over it, so that a crash or a
    // full disk never leaves a form without its data.
    const QByteArray json = toJson();
    QSaveFile f(path);
    // Failing to open, writing fewer bytes than the JSON holds or failing to commit all raise the
    // same error; QSaveFile discards the uncommitted temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size() || !f.commit())
        throw vb::Error(vb::err::PermissionDenied);
}

const FormData::ControlData *FormData::control(const QString &controlName) const
{
    // A linear scan; the first control whose name matches without case is returned.
    for (const ControlData &c : controls_)
        if (c.name.compare(controlName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const PropertyBag *FormData::bag(const QString &controlName) const
{
    const ControlData *c = control(controlName);
    // The pointer points into controls_, so a later setControl that appends may move the vector
    // and leave it dangling.
    return c ? &c->bag : nullptr;
}

void FormData::setControl(const QString &controlName, const QString &typeName, PropertyBag bag)
{
    // A replacement keeps the name's original spelling and only updates type and bag.
    for (ControlData &c : controls_)
        if (c.name.compare(controlName, Qt::CaseInsensitive) == 0) {
            c.typeName = typeName;
            c.bag = std::move(bag);
            return;
        }
    controls_.push_back(ControlData{controlName, typeName, std::move(bag)});
}

}  // namespace automation
