/*
 * Tests Collection through its public calls. A fixture fills three items, two of them with keys.
 * The tests check 1-based positions, keys that ignore case, the error numbers for bad indexes,
 * keys and insert positions, how removal shifts positions, and that a Collection shared through a
 * Variant stays one object. errorOf turns a raised vb::Error into its number.
 */
#include "platform/vb/Collection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/testing/TestSupport.h"
#include <QStringList>
#include <gtest/gtest.h>

using namespace vb;

namespace {

// Lists the items in position order, each as CStr shows it.
QStringList texts(const Collection &c)
{
    QStringList out;
    for (const Variant &v : c) out << CStr(v);
    return out;
}

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.Add("first", "Alpha");
        // No key, so this item can only be reached by its position.
        c.Add("second");
        c.Add("third", "Gamma|Open");
    }
    Collection c;
};

TEST_F(CollectionTest, PositionsAreOneBasedAndChosenByType)
{
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(CStr(c.Item(int16_t(1))), "first");
    EXPECT_EQ(CStr(c.Item(int32_t(2))), "second");
    EXPECT_EQ(CStr(c.Item(3.0)), "third");
    EXPECT_EQ(CStr(c.Item("alpha")), "first");      // keys without case
    EXPECT_EQ(CStr(c.Item("GAMMA|open")), "third");
    EXPECT_EQ(texts(c), QStringList({"first", "second", "third"}));
}

TEST_F(CollectionTest, BadIndexOrKeyRaises)
{
    EXPECT_EQ(errorOf([&] { c.Item(int16_t(0)); }), err::InvalidCall);
    EXPECT_EQ(errorOf([&] { c.Item(4); }), err::InvalidCall);
    EXPECT_EQ(errorOf([&] { c.Item("Beta"); }), err::InvalidCall);
    EXPECT_EQ(errorOf([&] { c.Item("1"); }), err::InvalidCall);  // a text is a key, never a position
    EXPECT_EQ(errorOf([&] { c.Item(Variant::null()); }), err::TypeMismatch);
    // An Empty index raises InvalidCall, while Null above raises TypeMismatch.
    EXPECT_EQ(errorOf([&] { c.Item(Variant()); }), err::InvalidCall);
}

TEST_F(CollectionTest, DuplicateKeyRaises457AndAddsNothing)
{
    EXPECT_EQ(errorOf([&] { c.Add("again", "ALPHA"); }), err::KeyAlreadyExists);
    EXPECT_EQ(c.Count(), 3);
    // A number given as the key raises TypeMismatch, not a duplicate-key error.
    EXPECT_EQ(errorOf([&] { c.Add("numeric key", 5); }), err::TypeMismatch);
}

TEST_F(CollectionTest, BeforeAndAfter)
{
    c.Add("zero", "Zero", 1);
    // The order grows step by step: zero, first, second, third; then "after alpha" goes after
    // first; "before gamma" goes before third; after position 6 (third) "last" becomes position 7.
    c.Add("after alpha", Variant::missing(), Variant::missing(), "alpha");
    c.Add("before gamma", "b", "Gamma|Open");
    c.Add("last", Variant::missing(), Variant::missing(), int16_t(6));
    EXPECT_EQ(texts(c), QStringList({"zero", "first", "after alpha", "second", "before gamma", "third", "last"}));
    // Giving both before and after raises, as do a position past the count and an unknown key. The
    // count of 7 shows that a failing Add inserts nothing.
    EXPECT_EQ(errorOf([&] { c.Add("x", Variant::missing(), 1, 2); }), err::InvalidCall);
    EXPECT_EQ(errorOf([&] { c.Add("x", Variant::missing(), 99); }), err::InvalidCall);
    EXPECT_EQ(errorOf([&] { c.Add("x", Variant::missing(), "nokey"); }), err::InvalidCall);
    EXPECT_EQ(c.Count(), 7);
}

TEST_F(CollectionTest, RemoveShiftsPositionsAndFreesTheKey)
{
    c.Remove("ALPHA");
    EXPECT_EQ(CStr(c.Item(1)), "second");
    // After first is removed, third has moved to position 2, so only second is left.
    c.Remove(2);
    EXPECT_EQ(texts(c), QStringList({"second"}));
    // Removing the key frees it, so "alpha" can be used again.
    c.Add("new", "alpha");
    EXPECT_EQ(CStr(c.Item("Alpha")), "new");
    EXPECT_EQ(errorOf([&] { c.Remove(5); }), err::InvalidCall);
}

TEST(Collection, TravelsInAVariantByReference)
{
    auto shared = std::make_shared<Collection>();
    const Variant v = Variant(ObjectRef(shared));
    // The ObjectRef copy points at the same Collection, so the Add made through the variant shows
    // up in shared.
    std::dynamic_pointer_cast<Collection>(v.asObject())->Add(1.5, "k");
    EXPECT_EQ(shared->Count(), 1);
    EXPECT_EQ(CDbl(shared->Item("K")), 1.5);
}

}  // namespace
