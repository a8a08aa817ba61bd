// OLE colours with the fixed system colour table, pictures (file, resource,
// icon, none; HiMetric sizes) and fonts mapped to the installed CJK fonts.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/Font.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Picture.h"
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include "platform/vb/Error.h"
#include <gtest/gtest.h>

using namespace automation;

// Plain values hold blue, green and red bytes from high to low. Values with the top bit set name
// entries of the fixed system colour table, so their colours do not depend on the desktop.
TEST(OleColor, PlainAndSystemColoursResolve)
{
    struct Case {
        uint32_t ole;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {0x000000FF, QColor(255, 0, 0)},     // BGR order: red in the low byte
        {0x00C00000, QColor(0, 0, 192)},     // dark blue
        {0x00F7FFFF, QColor(255, 255, 247)}, // pale yellow
        {0x8000000F, QColor(212, 208, 200)}, // button face
        {0x80000010, QColor(128, 128, 128)}, // button shadow
        {0x80000012, QColor(0, 0, 0)},       // button text
        {0x8000000C, QColor(128, 128, 128)}, // application workspace
        {0x8000000E, QColor(255, 255, 255)}, // highlight text
        {0x8000000A, QColor(212, 208, 200)}, // active border
        {0x80000003, QColor(128, 128, 128)}, // inactive caption
        {0x80000018, QColor(255, 255, 225)}, // tooltip background
    };
    for (const Case &c : cases)
        EXPECT_EQ(toQColor(OleColor(c.ole)), c.expected) << std::hex << c.ole;
    // Other high bits also give an invalid QColor rather than a table entry.
    EXPECT_FALSE(toQColor(OleColor(0x80000040)).isValid()) << "no system colour 64";
    EXPECT_FALSE(toQColor(OleColor(0x80010005)).isValid());
    // fromQColor is the inverse: blue 192 goes to the third byte, giving 0x00C00000. RGB packs red
    // low, so 255, 128, 0 gives 0x000080FF.
    EXPECT_EQ(fromQColor(QColor(0, 0, 192)), OleColor(0x00C00000));
    EXPECT_EQ(RGB(255, 128, 0), OleColor(0x000080FF));
    EXPECT_TRUE(isSystemColor(systemColorRef(syscolor::ButtonFace)));
}

TEST(Picture, FromFileResourceAndNone)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("101.bmp"));
    // The odd height makes the two HiMetric sizes round in opposite directions (1693.3 down,
    // 1666.9 up), which shows rounding to the nearest unit.
    QImage frame(64, 63, QImage::Format_RGB888);
    frame.fill(Qt::blue);
    ASSERT_TRUE(frame.save(bmp, "BMP"));

    const PictureRef p = Picture::LoadPicture(bmp);
    EXPECT_NE(p->Handle(), 0);
    EXPECT_EQ(p->Type(), Picture::PictureType::Bitmap);
    EXPECT_EQ(p->pixelSize(), QSize(64, 63));
    // HiMetric at 96 dpi: 64 px = 1693.3, 63 px = 1666.9 hundredths of a millimetre.
    EXPECT_EQ(p->Width(), 1693);
    EXPECT_EQ(p->Height(), 1667);

    // An empty path is not an error: it gives a picture with no content, handle 0 and zero size.
    const PictureRef none = Picture::LoadPicture(QString());
    EXPECT_EQ(none->Handle(), 0);
    EXPECT_EQ(none->Width(), 0);
    EXPECT_NE(Picture::LoadPicture(bmp)->Handle(), p->Handle()) << "each picture has its own handle";

    // A path starting with ":/" names a Qt resource built into the test program.
    EXPECT_EQ(Picture::fromResource(QStringLiteral(":/automation-tests/dot.png"))->pixelSize(), QSize(3, 2));

    QFile junk(dir.filePath(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    // A file that exists but is not a picture raises kInvalidPicture. A missing file raises
    // FileNotFound, but a missing resource raises kInvalidPicture.
    EXPECT_EQ(errorOf([&] { Picture::LoadPicture(junk.fileName()); }), kInvalidPicture);
    EXPECT_EQ(errorOf([&] { Picture::LoadPicture(dir.filePath(QStringLiteral("absent.bmp"))); }),
              vb::err::FileNotFound);
    EXPECT_EQ(errorOf([] { Picture::fromResource(QStringLiteral(":/automation-tests/absent.png")); }),
              kInvalidPicture);
}

TEST(Picture, IconKeepsItsSizesThroughTheStoredForm)
{
    std::vector<QImage> sizes;
    for (int s : {16, 32, 48}) {
        QImage img(s, s, QImage::Format_ARGB32);
        img.fill(Qt::green);
        sizes.push_back(img);
    }
    // Built from several images, the picture is an Icon, and its pixel size is that of the largest
    // image.
    const Picture icon(sizes);
    EXPECT_EQ(icon.Type(), Picture::PictureType::Icon);
    EXPECT_EQ(icon.pixelSize(), QSize(48, 48)) << "the largest image";
    // The round trip through the stored form keeps all three images, and icon() still offers three
    // sizes.
    const PictureRef back = Picture::fromJson(icon.toJson());
    EXPECT_EQ(back->Type(), Picture::PictureType::Icon);
    EXPECT_EQ(back->images().size(), 3u);
    EXPECT_EQ(back->icon().availableSizes().size(), 3);
}

TEST(Font, WindowsNamesStayButPaintWithAnInstalledCjkFont)
{
    // A fractional point size with bold set. This name takes the GB2312 charset.
    Font song(QStringLiteral("宋体"), 10.5, true);
    EXPECT_EQ(song.Name(), QStringLiteral("宋体"));
    EXPECT_EQ(song.Charset(), kGb2312Charset);
    const QFont q = song.toQFont();
    EXPECT_EQ(q.families().front(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 10.5);
    EXPECT_TRUE(q.bold());
    // families() keeps the name as given, but QFontInfo reports the family actually used, which
    // has to be one of the installed substitutes listed for that name.
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("黑体")}) {
        const QString used = QFontInfo(Font(name, 12).toQFont()).family();
        EXPECT_TRUE(Font::substitutesFor(name).contains(used)) << name.toStdString() << " painted with "
                                                               << used.toStdString();
    }

    // A default font has the same name as song and size 9.
    Font f;
    EXPECT_EQ(f.Name(), QStringLiteral("宋体"));
    EXPECT_EQ(f.Size(), 9);
    // 10.123456 is rounded at the fourth decimal to 10.1235.
    f.setSize(10.123456);
    EXPECT_EQ(f.Size(), 10.1235) << "sizes keep four decimals";
    f.setItalic(true);
    f.setStrikethrough(true);
    f.setCharset(kAnsiCharset);
    // The round trip has to keep size, italic, strikethrough and charset. The clone differs from
    // song in size, bold and those flags, so the comparison fails.
    EXPECT_TRUE(Font::fromJson(f.toJson())->sameValueAs(f));
    EXPECT_FALSE(f.clone()->sameValueAs(song));
}
