#pragma once
// Property bags: the per-control data a host form saves and a control reads
// back when the form loads. Entries keep their order; keys compare without
// regard to case; a write whose value equals its default is not stored; a
// control that writes one key twice leaves two entries, and a read takes the
// first entry with the key. Pictures and fonts are stored within the bag.
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include "platform/vb/Variant.h"
#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace automation {

class PropertyBag {
public:
    struct Entry {
        QString key;
        vb::Variant value;
    };

    // The first entry with the key, converted to the default's kind by the
    // caller; the default when there is none. Without a default (a missing
    // argument) a key that is not there raises 327.
    vb::Variant ReadProperty(const QString &key, const vb::Variant &defaultValue = vb::Variant::missing()) const;
    // Stores the value unless it equals the default (numbers compare by value,
    // with True as -1; texts exactly; objects by reference, Nothing equal to
    // Nothing). Without a default the value is always stored.
    void WriteProperty(const QString &key, const vb::Variant &value,
                       const vb::Variant &defaultValue = vb::Variant::missing());

    // Typed reads: the first entry converted with the language's rules (a
    // stored 16-bit 1 reads as True), or the default when the key is absent.
    // A stored value of another kind raises 13.
    QString readString(const QString &key, const QString &defaultValue) const;
    bool readBoolean(const QString &key, bool defaultValue) const;
    int16_t readInteger(const QString &key, int16_t defaultValue) const;
    int32_t readLong(const QString &key, int32_t defaultValue) const;
    float readSingle(const QString &key, float defaultValue) const;
    double readDouble(const QString &key, double defaultValue) const;
    // Nothing, or the picture or font stored; a default object when absent.
    PictureRef readPicture(const QString &key, const PictureRef &defaultValue = nullptr) const;
    FontRef readFont(const QString &key, const FontRef &defaultValue = nullptr) const;

    bool contains(const QString &key) const { return find(key) != nullptr; }
    int count(const QString &key) const;
    const std::vector<Entry> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    // True when WriteProperty would leave out `value` for `defaultValue`.
    static bool equalsDefault(const vb::Variant &value, const vb::Variant &defaultValue);

    // The stored form: one object per entry with its key, its value's kind
    // ("Integer", "Long", "Boolean", "String", "Picture", "Font", ...) and the
    // value. Reading raises 321 for data it cannot read.
    QJsonArray toJson() const;
    static PropertyBag fromJson(const QJsonArray &array);

private:
    const Entry *find(const QString &key) const;
    std::vector<Entry> entries_;
};

// Run-time error numbers of property bags.
constexpr int kPropertyNotFound = 327;
constexpr int kInvalidFileFormat = 321;

// Raises "无效的文件格式: " and what is wrong, as run-time error 321.
[[noreturn]] void throwInvalidFileFormat(const QString &what);

}  // namespace automation
