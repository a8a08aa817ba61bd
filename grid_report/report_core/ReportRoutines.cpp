/*
 * Small routines of the report library that share the report state from RS(). It holds waiting,
 * recording an error as text in ErrorText, twips-to-centimetre conversion, the paper-name table
 * and a once-only warning about a missing printer. The toolbar overloads wrap a concrete bar or
 * band in a private face that exposes one member by name, then hand it to the automation
 * overloads. Those overloads reach Flags and Localize only through propertyGet, propertyLet and
 * callMethod.
 */
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/forms/Delay.h"
#include "platform/forms/MessageService.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/win32/Shell.h"
#include <atomic>
#include <exception>

namespace greport {

// A zero or negative time returns at once without calling the delay.
void WaitTime(float Seconds)
{
    if (Seconds <= 0)
        return;
    forms::Delay(double(Seconds));
}

// ErrNo "0" means the number of the error being handled, and an empty ErrText means its message.
// The three lines are joined by CR alone, each followed by it, and the result replaces
// RS().ErrorText.
void SetErrText(const QString &ProcName, const QString &ErrNo, const QString &ErrText)
{
    // The error being handled: the exception of the enclosing handler, when
    // the caller is one; otherwise what the last skipped step left.
    int number = vb::lastError().number();
    QString message = vb::lastError().description();
    // Inside a catch block the current exception wins over vb::lastError(). A non-vb
    // std::exception becomes InvalidCall with its what() text, and any other exception leaves the
    // lastError values in place.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const vb::Error &e) {
            number = e.number();
            message = e.description();
        } catch (const std::exception &e) {
            number = vb::err::InvalidCall;
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    // For example, ErrNo "0" while a vb::Error numbered 5 is being handled gives "5", while ErrNo
    // "7" is written as given.
    const QString no = ErrNo == QLatin1String("0") ? QString::number(number) : ErrNo;
    const QString text = ErrText.isEmpty() ? message : ErrText;
    const QChar cr(13);
    RS().ErrorText = QStringLiteral("错误过程:") + ProcName + cr + QStringLiteral("错误号:") + no + cr +
                     QStringLiteral("错误提示:") + text + cr;
    // Cleared so that a later call outside a handler does not report this same error again.
    vb::clearLastError();
}

QString TwipToCm(const vb::Variant &twips)
{
    // 567 twips make a centimetre (1440 per inch over 2.54 cm). For example, 850 twips gives
    // 1.499…, formatted as "1.5".
    const double cm = vb::CDbl(twips) / 567.0;
    QString s = vb::Format(vb::Variant(cm), QStringLiteral("#0.##"));
    // A whole value is formatted with a trailing point, for example 1134 twips gives "2.", so the
    // point is dropped to give "2".
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Each name sits at the index of its paper size number, so the table keeps empty entries where no
// name is given. It overwrites all 69 entries of RS().PaperNames on every call.
void InitPaperNames()
{
    // The names as users have always seen them, the odd ones included.
    static const char16_t *const names[69] = {
        u"",
        u"Letter 8 1/2 x 11 in",
        u"Letter Small 8 1/2 x 11 in",
        u"Tabloid 11 x 17 in",
        u"Ledger 17 x 11 in",
        u"Legal 8 1/2 x 14 in",
        u"Statement 5 1/2 x 8 1/2 in",
        u"Executive 7 1/4 x 10 1/2 in",
        u"A3 297 x 420 mm",
        u"A4 210 x 297 mm",
        u"A4 Small 210 x 297 mm",
        u"A5 148 x 210 mm",
        u"B4 (JIS) 250 x 354",
        u"B5 (JIS) 182 x 257 mm",
        u"Folio 8 1/2 x 13 in",
        u"Quarto 215 x 275 mm",
        u"10x14 in",
        u"11x17 in",
        u"Note 8 1/2 x 11 in",
        u"Envelope #9 3 7/8 x 8 7/8",
        u"Envelope #10 4 1/8 x 9 1/2",
        u"Envelope #11 4 1/2 x 10 3/8",
        u"Envelope #12 4 \\276 x 11",
        u"Envelope #14 5 x 11 1/2",
        u"C size sheet",
        u"D size sheet",
        u"E size sheet",
        u"Envelope DL 110 x 220mm",
        u"Envelope C5 162 x 229 mm",
        u"Envelope C3  324 x 458 mm",
        u"Envelope C4  229 x 324 mm",
        u"Envelope C6  114 x 162 mm",
        u"Envelope C65 114 x 229 mm",
        u"Envelope B4  250 x 353 mm",
        u"Envelope B5  176 x 250 mm",
        u"Envelope B6  176 x 125 mm",
        u"Envelope 110 x 230 mm",
        u"Envelope Monarch 3.875 x 7.5 in",
        u"6 3/4 Envelope 3 5/8 x 6 1/2 in",
        u"US Std Fanfold 14 7/8 x 11 in",
        u"German Std Fanfold 8 1/2 x 12 in",
        u"German Legal Fanfold 8 1/2 x 13 in",
        u"B4 (ISO) 250 x 353 mm",
        u"Japanese Postcard 100 x 148 mm",
        u"9 x 11 in",
        u"10 x 11 in",
        u"15 x 11 in",
        u"Envelope Invite 220 x 220 mm",
        u"",
        u"",
        u"Letter Extra 9 \\275 x 12 in",
        u"Legal Extra 9 \\275 x 15 in",
        u"Tabloid Extra 11.69 x 18 in",
        u"A4 Extra 9.27 x 12.69 in",
        u"Letter Transverse 8 \\275 x 11 in",
        u"A4 Transverse 210 x 297 mm",
        u"Letter Extra Transverse 9\\275 x 12 in",
        u"SuperA/SuperA/A4 227 x 356 mm",
        u"SuperB/SuperB/A3 305 x 487 mm",
        u"Letter Plus 8.5 x 12.69 in",
        u"A4 Plus 210 x 330 mm",
        u"A5 Transverse 148 x 210 mm",
        u"B5 (JIS) Transverse 182 x 257 mm",
        u"A3 Extra 322 x 445 mm",
        u"A5 Extra 174 x 235 mm",
        u"B5 (ISO) Extra 201 x 276 mm",
        u"A2 420 x 594 mm",
        u"A3 Transverse 297 x 420 mm",
        u"A3 Extra Transverse 322 x 445 mm",
    };
    auto &rs = RS();
    for (int i = 0; i < 69; ++i)
        rs.PaperNames[size_t(i)] = QString::fromUtf16(names[i]);
}

// The flags are OR-ed into the band's current Flags, so bits already set stay and a repeated call
// changes nothing more.
void AddBandFlags(int32_t Flags, automation::Dispatchable &Band)
{
    const int32_t now = vb::CLng(Band.propertyGet(QStringLiteral("Flags")));
    Band.propertyLet(QStringLiteral("Flags"), vb::Variant(int32_t(now | Flags)));
}

namespace {
// The toolbar layer's bar and band as the library reaches them: by name.
class BandFace : public automation::Dispatchable {
public:
    // Only the Flags property is exposed, forwarded to the band's Flags() and setFlags(). The type
    // info is built once and shared by every face.
    explicit BandFace(toolbar::Band &band) : band_(band) {}
    const automation::TypeInfo &typeInfo() const override
    {
        static const automation::TypeInfo info = [] {
            automation::TypeInfoBuilder<BandFace> b(QStringLiteral("Band"));
            b.property(
                QStringLiteral("Flags"), automation::DISPID_UNKNOWN,
                [](BandFace &f) { return vb::Variant(f.band_.Flags()); },
                [](BandFace &f, const vb::Variant &v) { f.band_.setFlags(vb::CLng(v)); });
            return b.build();
        }();
        return info;
    }

private:
    // A reference only: a face must not outlive its band, which holds here because each face lives
    // just for one call.
    toolbar::Band &band_;
};

class BarFace : public automation::Dispatchable {
public:
    explicit BarFace(toolbar::Bar &bar) : bar_(bar) {}
    const automation::TypeInfo &typeInfo() const override
    {
        static const automation::TypeInfo info = [] {
            automation::TypeInfoBuilder<BarFace> b(QStringLiteral("ActiveBar2"));
            // Localize needs at least the id and the text; fewer arguments raise InvalidCall, and
            // any extra ones are ignored.
            b.method(QStringLiteral("Localize"), automation::DISPID_UNKNOWN, [](BarFace &f, automation::Args &a) {
                if (a.size() < 2)
                    throw vb::Error(vb::err::InvalidCall);
                f.bar_.Localize(vb::CLng(a[0]), vb::CStr(a[1]));
                return vb::Variant();
            });
            return b.build();
        }();
        return info;
    }

private:
    toolbar::Bar &bar_;
};
}  // namespace

void AddBandFlags(int32_t Flags, toolbar::Band &Band)
{
    BandFace face(Band);
    AddBandFlags(Flags, face);
}

int32_t GetWinPlatform() { return win32::platformId(); }

// The pairs are sent to Localize in this order, so where an id appears twice, the order decides
// which text is sent last.
const BarText kBarTexts[40] = {
    {33, u"自定义..."},
    {0, u"自定义"},
    {1, u"工具栏(&B)"},
    {11, u"命令(&C)"},
    {12, u"选项(O)"},
    {21, u"快捷键(&K)"},
    {22, u"关闭"},
    {49, u"新增或删除按钮..."},
    {2, u"新建(&N)..."},
    {5, u"重命名"},
    {7, u"删除"},
    {10, u"重置(&R)..."},
    {25, u"类别"},
    {26, u"命令"},
    {40, u"所选说明"},
    {45, u"修改所选内容"},
    {39, u"自定义菜单和工具栏"},
    {35, u"只显示常用菜单(&N)"},
    {36, u"停留后显示所有菜单(&U)"},
    {37, u"重置自定义数据(&R)"},
    {38, u"其他"},
    {13, u"大图标(&L)"},
    {14, u"显示工具栏提示(&T)"},
    {15, u"显示快捷键(&H)"},
    {16, u"菜单动画(&M)"},
    {17, u"(无)"},
    {18, u"任意"},
    // The bar numbers its animation names so that the second name given to
    // 19 is the one it keeps; 20 gets no text of its own.
    {19, u"滑动"},
    {19, u"展开"},
    {34, u"快捷键"},
    {29, u"分配"},
    {30, u"移除"},
    {31, u"全部重置"},
    {27, u"请键入快捷键(&N)"},
    {28, u"当前快捷键(&U)"},
    {32, u"说明"},
    {3, u"新建工具栏"},
    {4, u"工具栏名称(&T)"},
    {23, u"确定"},
    {24, u"取消"},
};

// Calls Localize once per table entry, 40 calls in table order; an error raised by the bar stops
// the loop there.
void LocalizeBar(automation::Dispatchable &Bar)
{
    for (const BarText &t : kBarTexts) {
        automation::Args a{vb::Variant(int32_t(t.id)), vb::Variant(QString::fromUtf16(t.text))};
        Bar.callMethod(QStringLiteral("Localize"), a);
    }
}

void LocalizeBar(toolbar::Bar &Bar)
{
    BarFace face(Bar);
    LocalizeBar(face);
}

namespace {
// Process-wide; exchange tests and sets the flag in one atomic step, so only one caller can see it
// still false.
std::atomic<bool> noPrinterWarned{false};
}

// Returns true only for the call that showed the message; every later call returns false without a
// message until the flag is reset.
bool WarnNoPrinter(QWidget *owner)
{
    if (noPrinterWarned.exchange(true))
        return false;
    forms::MsgBox(QStringLiteral("系统发现您还没有对系统打印机进行配置或当前打印机不可用，请在Windows[控制面板]中添加您的打印机！"),
                  forms::vbExclamation, QStringLiteral("系统提示"), owner);
    return true;
}

// After this, the next WarnNoPrinter shows the message again.
void ForgetNoPrinterWarning() { noPrinterWarned = false; }

}  // namespace greport
