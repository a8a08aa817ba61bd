/*
 * Implements QEBRegSet's registry calls, each opening or creating the key under the given root
 * with read-write access, acting on one value or subkey, and reporting success as a bool. Reading
 * is passed on to ModPub::GetKeyValue, and both deletions open their key through openForDeletion.
 */
#include "account_services/services/QEBRegSet.h"

#include "account_services/services/ModPub.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

bool QEBRegSet::UpdateKey(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyName,
                          QString &SubKeyValue)
{
    registry::Key key;
    if (!registry::Key::create(KeyRoot, KeyName, registry::Access::ReadWrite, key))
        return false;
    if (SubKeyValue.isEmpty())
        SubKeyValue = QStringLiteral(" ");
    // The text is written as GBK bytes (text::toGbk), not as the Unicode string.
    return key.setValue(SubKeyName, registry::REG_SZ, text::toGbk(SubKeyValue)).ok();
}

QString QEBRegSet::GetKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                               const QString &Default)
{
    return ModPub::GetKeyValue(KeyRoot, KeyName, SubKeyRef, Default);
}

namespace {

// Opens KeyName for a deletion, creating it when it is missing.
bool openForDeletion(QEBHKey root, const QString &keyName, registry::Key &key)
{
    if (keyName.isEmpty())
        return false;
    return registry::Key::create(root, keyName, registry::Access::ReadWrite, key).ok();
}

}  // namespace

bool QEBRegSet::DeleteKey(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef)
{
    registry::Key key;
    // The && short-circuits, so deleteSubkey runs only once the key is open; a failed open returns
    // false.
    return openForDeletion(KeyRoot, KeyName, key) && key.deleteSubkey(SubKeyRef).ok();
}

bool QEBRegSet::DeleteKeyValue(QEBHKey KeyRoot, const QString &KeyName, const QString &SubKeyRef)
{
    registry::Key key;
    return openForDeletion(KeyRoot, KeyName, key) && key.deleteValue(SubKeyRef).ok();
}
