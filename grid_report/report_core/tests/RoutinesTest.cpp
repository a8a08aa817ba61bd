// The shared routines: twips as centimetres, the error record, paper names,
// the wait, band flags and the toolbar texts.
#include "grid_report/report_core/ReportRoutines.h"
#include "grid_report/report_core/ReportState.h"
#include "platform/toolbar/Bar.h"
#include "platform/toolbar/CustomizeDialog.h"
#include "platform/toolbar/BarTexts.h"
#include "platform/vb/Error.h"
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace greport;

TEST(TwipToCm, Table)
{
    // TwipToCm divides by 567 twips per centimetre and keeps at most two decimals without trailing
    // zeros. For example, 1000 / 567 = 1.7637 gives "1.76", 850.5 / 567 gives "1.5", and 1 / 567 =
    // 0.0018 gives "0".
    struct {
        double twips;
        const char *cm;
    } cases[] = {{0, "0"}, {567, "1"}, {-567, "-1"}, {1134, "2"}, {1000, "1.76"}, {850.5, "1.5"}, {1, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(TwipToCm(vb::Variant(c.twips)), QString::fromUtf8(c.cm)) << c.twips;
    // A numeric string is converted first; text that is not a number raises vb::Error.
    EXPECT_EQ(TwipToCm(vb::Variant("1134")), QStringLiteral("2"));
    EXPECT_THROW(TwipToCm(vb::Variant("abc")), vb::Error);
}

TEST(SetErrText, TakesTheHandledErrorAndClearsIt)
{
    try {
        throw vb::Error(53, QStringLiteral("文件未找到"));
    } catch (const vb::Error &) {
        // SetErrText reads the error being handled, here the one just thrown. Number "0" and an
        // empty text mean "take the handled error's number and text". Each of the three lines ends
        // in "\r".
        SetErrText(QStringLiteral("Form_Unload"), QStringLiteral("0"), QString());
    }
    EXPECT_EQ(RS().ErrorText, QStringLiteral("错误过程:Form_Unload\r错误号:53\r错误提示:文件未找到\r"));

    // A skipped step's error is the one being handled; it is cleared after.
    vb::step([] { throw vb::Error(9, QStringLiteral("下标越界")); });
    SetErrText(QStringLiteral("Reload"), QStringLiteral("0"), QString());
    EXPECT_EQ(RS().ErrorText, QStringLiteral("错误过程:Reload\r错误号:9\r错误提示:下标越界\r"));
    EXPECT_EQ(vb::lastError().number(), 0);

    // Given number and text replace those of the handled error.
    try {
        throw vb::Error(53, QStringLiteral("文件未找到"));
    } catch (const vb::Error &) {
        // A nonzero number and a nonempty text replace those of the handled error.
        SetErrText(QStringLiteral("P"), QStringLiteral("7"), QStringLiteral("内存不足"));
    }
    EXPECT_EQ(RS().ErrorText, QStringLiteral("错误过程:P\r错误号:7\r错误提示:内存不足\r"));
}

TEST(InitPaperNames, TheNamesAsListed)
{
    // Filling the table with "x" first shows that InitPaperNames also empties the slots it does
    // not name. Calling it twice still leaves exactly 66 named entries.
    RS().PaperNames.fill(QStringLiteral("x"));
    InitPaperNames();
    InitPaperNames();
    const auto &n = RS().PaperNames;
    EXPECT_EQ(n[0], QString());
    EXPECT_EQ(n[48], QString());
    EXPECT_EQ(n[49], QString());
    EXPECT_EQ(n[9], QStringLiteral("A4 210 x 297 mm"));
    EXPECT_EQ(n[22], QStringLiteral("Envelope #12 4 \\276 x 11"));
    EXPECT_EQ(n[56], QStringLiteral("Letter Extra Transverse 9\\275 x 12 in"));
    EXPECT_EQ(n[29], QStringLiteral("Envelope C3  324 x 458 mm"));
    EXPECT_EQ(n[32], QStringLiteral("Envelope C65 114 x 229 mm"));
    EXPECT_EQ(n[68], QStringLiteral("A3 Extra Transverse 322 x 445 mm"));
    int named = 0;
    for (const QString &s : n)
        named += s.isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 66);
}

TEST(WaitTime, ZeroHandlesNothingAndAWaitLetsTimersRun)
{
    bool fired = false;
    // A zero-delay timer is queued but can only fire while events are processed.
    QTimer::singleShot(0, [&] { fired = true; });
    // Zero and negative waits return without processing events, so the timer has not fired yet.
    WaitTime(0);
    WaitTime(-1);
    EXPECT_FALSE(fired);
    QElapsedTimer t;
    t.start();
    // The wait is in seconds: 0.05 processes events for about 50 ms, and the lower bound of 45 ms
    // leaves 5 ms for timer granularity.
    WaitTime(0.05f);
    EXPECT_TRUE(fired);
    EXPECT_GE(t.elapsed(), 45);
}

TEST(AddBandFlags, OrsIntoTheBandsFlags)
{
    toolbar::Bar bar;
    toolbar::Band &band = bar.bands().Add(QStringLiteral("FmProject"));
    band.setFlags(1);
    // The flags are ORed in: 1 | 2048 = 2049. A second call sets nothing new.
    AddBandFlags(2048, band);
    EXPECT_EQ(band.Flags(), 2049);
    AddBandFlags(2048, band);
    EXPECT_EQ(band.Flags(), 2049);
}

// This environment reports platform 2.
TEST(GetWinPlatform, TheNtFamily) { EXPECT_EQ(GetWinPlatform(), 2); }

namespace {
// A bar that records its calls and refuses one id.
class RecordingBar : public automation::Dispatchable {
public:
    // Records the id and text of each Localize call it accepts. An id equal to refused throws
    // vb::Error(5) before anything is recorded.
    std::vector<std::pair<int, QString>> calls;
    int refused = -1;
    const automation::TypeInfo &typeInfo() const override
    {
        // The type info is built once by an immediately invoked lambda, and its Localize method
        // reads an id from a[0] and a text from a[1].
        static const automation::TypeInfo info = [] {
            automation::TypeInfoBuilder<RecordingBar> b(QStringLiteral("ActiveBar2"));
            b.method(QStringLiteral("Localize"), 1, [](RecordingBar &r, automation::Args &a) {
                const int id = a[0].asLong();
                if (id == r.refused)
                    throw vb::Error(5);
                r.calls.emplace_back(id, a[1].asString());
                return vb::Variant();
            });
            return b.build();
        }();
        return info;
    }
};
}  // namespace

TEST(LocalizeBar, CallsInTableOrderAndStopsAtARefusal)
{
    RecordingBar bar;
    // The table gives 40 calls. Id 19 is called twice in a row with two different texts, and id 20
    // is never called.
    LocalizeBar(bar);
    ASSERT_EQ(bar.calls.size(), 40u);
    EXPECT_EQ(bar.calls.front(), std::make_pair(33, QStringLiteral("自定义...")));
    EXPECT_EQ(bar.calls[27], std::make_pair(19, QStringLiteral("滑动")));
    EXPECT_EQ(bar.calls[28], std::make_pair(19, QStringLiteral("展开")));
    EXPECT_EQ(bar.calls.back(), std::make_pair(24, QStringLiteral("取消")));
    for (const auto &c : bar.calls)
        EXPECT_NE(c.first, 20);

    RecordingBar refusing;
    refusing.refused = 5;
    // A refusal is not swallowed: the error leaves LocalizeBar and the rows after it are never
    // sent. Nine calls come before id 5, the last of them for id 2.
    EXPECT_THROW(LocalizeBar(refusing), vb::Error);
    ASSERT_EQ(refusing.calls.size(), 9u);  // the rows before 5 ("重命名")
    EXPECT_EQ(refusing.calls.back().first, 2);
}

TEST(LocalizeBar, TheToolbarLayersBarTakesTheTexts)
{
    toolbar::Bar bar;
    // On a real bar, each id's text lands in model().texts(). The later of id 19's two texts is
    // the one kept, and a second run leaves the same texts.
    LocalizeBar(bar);
    LocalizeBar(bar);  // twice: the same texts
    EXPECT_EQ(bar.model().texts().text(19), QStringLiteral("展开"));
    EXPECT_EQ(bar.model().texts().text(24), QStringLiteral("取消"));
}
