// Late binding through member tables, events by dispatch id, and the class
// registry.
#include "platform/vb/testing/TestSupport.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include <gtest/gtest.h>

using namespace automation;

namespace {

// A banner-like class with the kinds of members hosts bind to.
class Probe : public Dispatchable {
public:
    // The tests pass these identifiers by number. Serial gets DISPID_UNKNOWN below, so it can be
    // reached only by name, as the first test checks.
    static constexpr int32_t kCaption = int32_t(0x68030001);
    static constexpr int32_t kPicture = int32_t(0x68030000);
    static constexpr int32_t kHeightType = int32_t(0x68030014);
    static constexpr int32_t kTwice = int32_t(0x6003000C);
    static constexpr int32_t kClick = 1;

    const TypeInfo &typeInfo() const override
    {
        // The table is a function-local static, so it is built once and shared by every Probe.
        // Each entry binds a name and a dispatch id to a getter and setter, a method body or an
        // event. Names match without case, as the lookups of "caption" and "HEIGHTTYPE" show.
        static const TypeInfo info = TypeInfoBuilder<Probe>(QStringLiteral("Probe"))
                                         .property(QStringLiteral("Caption"), kCaption, &Probe::Caption, &Probe::setCaption)
                                         .objectProperty(QStringLiteral("Picture"), kPicture, &Probe::Picture, &Probe::setPicture)
                                         .property(QStringLiteral("HeightType"), kHeightType, &Probe::HeightType,
                                                   &Probe::setHeightType)
                                         .property(QStringLiteral("Serial"), DISPID_UNKNOWN, &Probe::Serial)
                                         .method(QStringLiteral("Twice"), kTwice,
                                                 [](Probe &, Args &a) {
                                                     // by reference: the caller's slot is doubled
                                                     a.at(0) = vb::Variant(int32_t(coerce::toLong(a.at(0)) * 2));
                                                     // The return value is separate from the write-back:
                                                     // callMethod returns True, and args[0] then holds
                                                     // the doubled value (21 becomes 42).
                                                     return vb::Variant(true);
                                                 })
                                         .event(QStringLiteral("CLICK"), kClick)
                                         .build();
        return info;
    }

    QString Caption() const { return caption_; }
    void setCaption(const QString &v) { caption_ = v; }
    PictureRef Picture() const { return picture_; }
    void setPicture(PictureRef p) { picture_ = std::move(p); }
    int16_t HeightType() const { return heightType_; }
    void setHeightType(int16_t v) { heightType_ = v; }
    // There is no setter, so a let on Serial by name raises NoSuchMember in the error test.
    int32_t Serial() const { return 42; }
    // raiseEvent runs the handlers advised for kClick in the order they were advised.
    void click() { raiseEvent(kClick); }

private:
    QString caption_;
    PictureRef picture_;
    // It starts at 0, so the error test can check that its two failing lets on HeightType left it
    // untouched.
    int16_t heightType_ = 0;
};

}  // namespace

TEST(Dispatch, PropertiesByDispatchIdAndByNameWithoutCase)
{
    Probe p;
    // A let by dispatch id reaches setCaption. A get by the lower-case name then finds the same
    // member.
    p.propertyLet(Probe::kCaption, vb::Variant("属性设置"));
    EXPECT_EQ(p.Caption(), QStringLiteral("属性设置"));
    EXPECT_EQ(p.propertyGet(QStringLiteral("caption")).asString(), QStringLiteral("属性设置"));
    EXPECT_EQ(p.dispIdOf(QStringLiteral("HEIGHTTYPE")), Probe::kHeightType);

    // A host passes a 32-bit value; the member converts it to its own type.
    p.propertyLet(Probe::kHeightType, vb::Variant(int32_t(1)));
    // The 32-bit 1 fits in 16 bits, so it is stored. The get returns the member's own kind,
    // Integer, not the Long that was passed.
    EXPECT_EQ(p.HeightType(), 1);
    EXPECT_EQ(p.propertyGet(Probe::kHeightType).type(), vb::VarType::Integer);

    // Members without a dispatch id are reached by name only.
    EXPECT_EQ(p.propertyGet(QStringLiteral("Serial")).asLong(), 42);
}

TEST(Dispatch, ConversionAndBindingErrors)
{
    Probe p;
    struct Case {
        const char *what;
        std::function<void()> call;
        int error;
    };
    // 70000 is above the 16-bit maximum of 32767, so it overflows. Picture is declared with
    // objectProperty, so a let on it finds no member; a set of a plain value needs an object; and
    // a Font set into it is the wrong class.
    const std::vector<Case> cases = {
        {"text into a number", [&] { p.propertyLet(Probe::kHeightType, vb::Variant("abc")); }, vb::err::TypeMismatch},
        {"beyond 16 bits", [&] { p.propertyLet(Probe::kHeightType, vb::Variant(int32_t(70000))); }, vb::err::Overflow},
        {"unknown dispatch id", [&] { p.propertyGet(int32_t(0x68030099)); }, vb::err::NoSuchMember},
        {"unknown name", [&] { p.dispIdOf(QStringLiteral("Nope")); }, vb::err::NoSuchMember},
        {"let on a read-only property", [&] { p.propertyLet(QStringLiteral("Serial"), vb::Variant(int32_t(1))); },
         vb::err::NoSuchMember},
        {"let on an object property", [&] { p.propertyLet(Probe::kPicture, vb::Variant("x")); }, vb::err::NoSuchMember},
        {"set of a value", [&] { p.propertySet(Probe::kPicture, vb::Variant("x")); }, vb::err::ObjectRequired},
        {"set of another class",
         [&] { p.propertySet(Probe::kPicture, vb::Variant(vb::ObjectRef(std::make_shared<Font>()))); },
         vb::err::TypeMismatch},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.call), c.error) << c.what;
    EXPECT_EQ(p.HeightType(), 0) << "a failed let changes nothing";
}

TEST(Dispatch, ObjectSetAndNothing)
{
    Probe p;
    // The picture is compared by pointer, so propertyGet has to hand back this same shared object.
    auto pic = std::make_shared<Picture>(QImage(4, 4, QImage::Format_RGB32));
    p.propertySet(Probe::kPicture, vb::Variant(vb::ObjectRef(pic)));
    EXPECT_EQ(p.Picture(), pic);
    EXPECT_EQ(p.propertyGet(Probe::kPicture).asObject(), pic);
    // An empty ObjectRef is Nothing. Setting it clears the member to null.
    p.propertySet(Probe::kPicture, vb::Variant(vb::ObjectRef()));
    EXPECT_EQ(p.Picture(), nullptr);
}

TEST(Dispatch, MethodWritesBackByReferenceArguments)
{
    Probe p;
    // Args holds the caller's Variants, which the method may overwrite; args[0] is checked after
    // the call.
    Args args{vb::Variant(int32_t(21))};
    EXPECT_TRUE(p.callMethod(Probe::kTwice, args).asBoolean());
    EXPECT_EQ(args[0].asLong(), 42);
}

TEST(Dispatch, EventsRunAdvisedHandlersInOrderUntilUnadvised)
{
    Probe p;
    std::vector<int> calls;
    // advise returns a cookie that unadvise takes. The second handler below is advised by name, in
    // another case.
    const int first = p.advise(Probe::kClick, [&](Args &) { calls.push_back(1); });
    // second is declared before the lambda captures it by reference. It holds its cookie before
    // any click runs.
    int second = 0;
    second = p.advise(QStringLiteral("click"), [&](Args &) {
        calls.push_back(2);
        p.unadvise(second);  // a handler may drop itself while the event runs
    });
    p.click();
    p.click();
    // The first click runs handler 1, then handler 2, which removes itself. The second click runs
    // only handler 1, giving {1, 2, 1}.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    p.unadvise(first);
    p.click();
    // With first unadvised no handler is left, so the third click adds nothing.
    EXPECT_EQ(calls.size(), 3u);
    // 99 is not an event of Probe, so advising it raises NoSuchMember.
    EXPECT_EQ(errorOf([&] { p.advise(99, [](Args &) {}); }), vb::err::NoSuchMember);
}

TEST(ClassRegistry, CreatesByProgramIdOrClassIdAndForgetsWhenUnregistered)
{
    const QString clsid = QStringLiteral("{F470D83F-7D26-4D09-AD3C-5D4EA656A0F9}");
    {
        // The registration lasts as long as reg. Leaving the block removes it, as the failing
        // CreateObject after the block shows. The factory makes a new Probe on each call.
        ClassRegistration reg(QStringLiteral("QEBTest.Probe"), clsid, [] { return std::make_shared<Probe>(); });
        auto byProgId = std::dynamic_pointer_cast<Probe>(CreateObject(QStringLiteral("qebtest.PROBE")));
        ASSERT_TRUE(byProgId);
        // A class id without braces and in lower case still resolves to the class.
        auto byClassId = CreateObject(QStringLiteral("f470d83f-7d26-4d09-ad3c-5d4ea656a0f9"));
        ASSERT_TRUE(std::dynamic_pointer_cast<Probe>(byClassId));
        EXPECT_NE(byProgId, byClassId) << "each creation is a new instance";
        EXPECT_EQ(ClassRegistry::instance().classIdOf(QStringLiteral("QEBTest.Probe")), clsid);
        // The class id is looked up in lower case, and the program id comes back in the case it
        // was registered with.
        EXPECT_EQ(ClassRegistry::instance().progIdOf(clsid.toLower()), QStringLiteral("QEBTest.Probe"));
    }
    EXPECT_EQ(errorOf([] { CreateObject(QStringLiteral("QEBTest.Probe")); }), kCannotCreateObject);
    // A class id that is not a GUID makes registration raise InvalidCall.
    EXPECT_EQ(errorOf([] { ClassRegistry::instance().registerClass("X.Y", "not-a-guid", [] { return nullptr; }); }),
              vb::err::InvalidCall);
}
