#pragma once
// The report settings file: one INI file that the host names, holding for
// each report or bill name a current section (the last settings confirmed
// with OK) and a defaults section (name & "Default", saved by an
// administrator). This is the one table of its 72 keys - target, value form,
// writers, the report reader's and the bill reader's rule and default - and
// the rules and readers that use it. All access goes through the settings
// file object of the report state.
//
// Rules:
// - chain: the defaults section over the built-in default, then the current
//   section over what the target then holds (read back from the printer or
//   the font, so a value they refused falls back to what they kept);
// - zero: the current section's value wins unless it is missing, empty or
//   reads as the number 0; then the defaults section decides, over what the
//   target holds ("True", "False" and names stored by OK take effect);
// - current: the current section only.
// "表宽比例" is the width key; a section without it is read under "缩放比例",
// as older files stored it. A value that does not convert leaves its target
// as it was.
#include "platform/vb/Variant.h"
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lxdom {
class IniFile;
}

namespace greport {

struct ReportState;

// The printer of a preview as the settings reach it. A setter that refuses
// a value raises vb::Error and keeps what the printer had.
class PrinterSettings {
public:
    virtual ~PrinterSettings();
    virtual QString Device() const = 0;
    virtual void setDevice(const QString &name) = 0;
    virtual int32_t PaperSize() const = 0;
    virtual void setPaperSize(int32_t v) = 0;
    virtual int32_t Orientation() const = 0;
    virtual void setOrientation(int32_t v) = 0;
    // Margins in twips; written as the file's text, which the printer converts.
    enum Margin { Top, Bottom, Left, Right, Header, Footer };
    virtual double margin(Margin m) const = 0;
    virtual void setMargin(Margin m, const vb::Variant &v) = 0;
    virtual double PaperWidth() const = 0;
    virtual double PaperHeight() const = 0;
    // The size of a paper number the printer keeps no sheet for (a custom
    // size, as the dialogs store 256 with 纸张宽度 and 纸张高度), upright in
    // twips; a standard number keeps its own sheet. A size the printer
    // cannot take raises vb::Error and keeps the sheet.
    virtual void setCustomSheet(double width, double height) = 0;
};

namespace settings {

enum class Kind { Flag, Whole, Decimal, Text, List };
enum class Rule { NotRead, Chain, Zero, Current };
enum Writer : unsigned { RO = 1, RD = 2, BO = 4, BD = 8 };

// What a rule reads into and writes from.
struct Context {
    ReportState &rs;
    PrinterSettings *printer;  // may be null: printer keys are then skipped
};

// The orders in which the readers read the keys and the bill dialog writes
// them (the report dialog writes in the table's order).
enum class Order { ReportRead, BillRead, BillWrite, BillDefaults };

struct Key {
    const char16_t *name;
    // The key's place in each order (1 first), by Order; 0: not in it.
    std::array<uint8_t, 4> at;
    bool printer;  // a setting of the printer: the bill skips it without one
    Kind kind;
    unsigned writers;
    Rule reportRule;
    // The built-in default of the chain and current rules (the zero rule's
    // fallback is the target's own value); empty: the target's value.
    vb::Variant (*reportDefault)();
    Rule billRule;
    vb::Variant (*billDefault)();
    bool chooser;  // a key of the template chooser
    // The target's value now, and storing a text into it (raises when the
    // text does not convert or the target refuses it).
    vb::Variant (*get)(Context &);
    void (*set)(Context &, const QString &);

    QString keyName() const { return QString::fromUtf16(name); }
    int place(Order o) const { return at[size_t(o)]; }
};

// The 72 keys: shared, report, bill, template chooser.
const std::array<Key, 72> &keys();
const Key &key(const QString &name);
// The keys of one order, first to last.
std::vector<const Key *> keysInOrder(Order o);

// The sections of a report name.
QString currentSection(const QString &reportName);   // the name itself
QString defaultsSection(const QString &reportName);  // name & "Default"

// One key by one rule; `builtIn` is the chain's or current rule's default.
// Every step that fails is skipped.
void readByRule(Context &ctx, lxdom::IniFile &ini, const QString &reportName, const Key &k, Rule rule,
                const vb::Variant &builtIn);

// One reader's pass over one file, key by key in the reader's order, each by
// the reader's rule and default. The page - paper, orientation, the size of
// a custom paper and the four page margins - is one set per file: the
// printer lives on from report to report (and bill to bill), so a margin is
// weighed against the file's own paper and the file's own opposite margin,
// never against what an earlier file left in the printer. Each margin takes
// the first of its current section's value, its defaults section's value
// and the built-in default that the printer takes for the page; of a pair
// that leaves no page across or down, the margin read second (the top, the
// right) gives way first, then the other, down to 0. The size of a custom
// paper (纸张宽度, 纸张高度) comes with the paper.
class SettingsPass {
public:
    SettingsPass(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool bill);
    void read(const Key &k);

private:
    void readCustomSheet();
    void planMargins();

    Context &ctx_;
    lxdom::IniFile &ini_;
    QString name_;
    bool bill_;
    bool planned_ = false;
    std::optional<QString> margins_[4];  // top, bottom, left, right, as the printer takes them
};

// The report preview's read, after the file name was set and found not
// empty: the nine steps, into the state and the printer.
void readReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName);

// The template chooser's read: display names and file names.
struct TemplateList {
    QStringList names;
    QStringList files;
};
TemplateList readTemplateList(lxdom::IniFile &ini, const QString &reportName);

// The dialogs' writers. The report dialog's OK writes its 41 keys into the
// current section, its "保存设置" 39 into the defaults section; the bill
// dialog's OK 55 (票据行数 only while 单页打印 is off), its "保存设置" 50, each
// in the order that dialog always wrote them.
// `widthText`: the text of the width box as typed (else the state's value).
// Every key is tried; false when at least one could not be written.
bool writeReportSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                         const std::optional<QString> &widthText = std::nullopt);
bool writeBillSettings(Context &ctx, lxdom::IniFile &ini, const QString &reportName, bool asDefaults,
                       const std::optional<QString> &widthText = std::nullopt);

// The value form a writer stores for a key of this kind.
QString valueText(Kind kind, const vb::Variant &v);

// The lists of the column design: entries joined by `separator` ("," or
// "/"), with "%", the separators, CR and LF written as "%25", "%2C", "%2F",
// "%0D", "%0A". Decoding reads lists without "%" as they always were, and
// leaves a "%" that starts no such code as it stands.
QString encodeList(const QStringList &entries, QChar separator);
QStringList decodeList(const QString &text, QChar separator);

}  // namespace settings
}  // namespace greport
