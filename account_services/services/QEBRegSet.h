#pragma once
// QEBRegSet: registry access for host programs by root, key path and value
// name. It holds no state: every call opens what it needs and lets it go.
#include "account_services/services/QEBHKey.h"
#include "platform/vb/Variant.h"

#include <QString>

class QEBRegSet : public vb::Object {
public:
    // Identity in the library's type library, kept for hosts that bind by it.
    static constexpr const char TypeLibrary[] = "QEBXCom";
    static constexpr const char ClassId[] = "{02E1E086-8630-45C4-82FF-9F9228B714F3}";
    // Order of the methods in the class's interface.
    enum Slot {
        SlotUpdateKey = 1,
        SlotGetKeyValue = 2,
        SlotDeleteKey = 3,
        SlotDeleteKeyValue = 4,
    };

    // Creates or opens KeyName and writes the text value SubKeyName (in the
    // narrow code page, without a closing zero). An empty SubKeyValue is
    // stored as one blank, and the caller's variable becomes " " too.
    bool UpdateKey(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyName, QString &SubKeyValue);

    // The value's text, or Default (see ModPub::GetKeyValue).
    QString GetKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                        const QString &Default = QString());

    // Deletes the subkey SubKeyRef of KeyName. An empty KeyName returns false
    // and touches nothing; a missing KeyName is created first (and the result
    // is then false, as it has no subkey). A subkey that has subkeys of its
    // own is not deleted.
    bool DeleteKey(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef);

    // As DeleteKey, for the value SubKeyRef of KeyName.
    bool DeleteKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef);
};
