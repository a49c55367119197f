// Typed user-property values, the dictionary and their archive form.
#include "datamodel/object/Property.h"
#include "datamodel/object/tests/TestClasses.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using Bytes = std::vector<uint8_t>;

// Serializes the property through a storing archive into memory and returns the raw bytes, so
// tests can compare the archive form exactly.
Bytes Store(Property& p)
{
    // The inner scope ends the archive's life before Detach, so whatever the archive still buffers
    // has reached the file when its bytes are taken.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        p.Serialize(ar);
    }
    return file.Detach();
}

// Reads into an existing property, whose old dictionary is replaced only when the whole read
// succeeds. Exceptions from Serialize pass to the caller, and the damage test relies on that.
void Load(Property& p, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    p.Serialize(ar);
}

// Builds expected archive bytes by hand, independently of CArchive. Each method appends and
// returns the object, so an entry reads as one chain in file order.
struct Le {
    Bytes bytes;
    Le& i32(int32_t v)
    {
        // Low byte first. The cast to unsigned makes the shift well defined for negative values:
        // -2 gives FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Le& u8(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Le& str(const std::string& s)
    {
        // The length takes a single byte, so this helper only suits short texts: "Ptr" becomes 3,
        // 'P', 't', 'r'.
        bytes.push_back(static_cast<uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

TEST(UserProperties, ValuesByTypeAndExactNames)
{
    Property p;
    // The array overloads take an element count and a pointer to the first element. The last
    // argument of each SetProperty call holds the flags.
    const int32_t longs[] = {1, -2};
    const float floats[] = {0.5f};
    const uint8_t bytes[] = {9, 8, 7};
    p.SetProperty("Charge", 1.5f, 6);
    p.SetProperty("Index", int32_t{7});
    p.SetProperty("Longs", 2, longs, 2);
    p.SetProperty("Floats", 1, floats, 2);
    p.SetProperty("Bytes", 3, bytes, 2);
    p.SetProperty("Name", "CA", 2);
    p.SetProperty("Nothing");
    EXPECT_EQ(p.GetNumProperties(), 7);
    // Indices follow the order of insertion, and an index outside 0 to 6 answers an empty name
    // instead of failing.
    EXPECT_EQ(p.GetPropertyName(0), "Charge");
    EXPECT_EQ(p.GetPropertyName(6), "Nothing");
    EXPECT_EQ(p.GetPropertyName(7), "");
    EXPECT_EQ(p.GetPropertyName(-1), "");
    EXPECT_FALSE(p.HasProperty("charge"));

    // Each output starts with a known value, so a refused read can be seen to leave it alone.
    float f = 0;
    int32_t n = 0;
    const int32_t* ls = nullptr;
    const char* text = nullptr;
    EXPECT_TRUE(p.GetProperty("Charge", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(p.GetProperty("Charge", n)); // another type: untouched
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(p.GetProperty("Longs", n, ls));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ls[1], -2);
    EXPECT_TRUE(p.GetProperty("Name", text));
    EXPECT_STREQ(text, "CA");
    EXPECT_FALSE(p.GetProperty("Absent", text));

    // Without a format a float gets six decimals. The extra arguments are a minimum width and the
    // decimals: 1.5 with 8 and 2 becomes "1.50" behind four spaces.
    EXPECT_EQ(p.GetPropertyAsString("Charge"), "1.500000");
    EXPECT_EQ(p.GetPropertyAsString("Index", 4, 0), "   7");
    EXPECT_EQ(p.GetPropertyAsString("Charge", 8, 2), "    1.50");
    EXPECT_EQ(p.GetPropertyAsString("Name", 4, 0), "  CA");
    // An array has no text form, so it reads like an absent name; HasProperty or a typed read
    // tells the two apart.
    EXPECT_EQ(p.GetPropertyAsString("Longs"), "");
    EXPECT_EQ(p.GetPropertyAsString("Absent"), "");

    // Removing closes the gap: "Floats" moves from index 3 to 2, while "Index" before it stays at
    // 1.
    p.RemoveProperty("Longs");
    EXPECT_EQ(p.GetNumProperties(), 6);
    EXPECT_EQ(p.GetPropertyName(1), "Index");
    EXPECT_EQ(p.GetPropertyName(2), "Floats");
    p.SetProperty("Index", int32_t{8}); // replacing keeps the position
    EXPECT_EQ(p.GetPropertyName(1), "Index");
    EXPECT_EQ(p.GetPropertyAsString("Index"), "8");
}

TEST(UserProperties, SettingFromText)
{
    struct Case {
        const char* text;
        Property::PropertyStatus status;
        int32_t value;
    };
    // The longest leading number counts and the rest is ignored, so "+3.7" stops at the point and
    // gives 3. Text without digits, or a number beyond 32 bits, leaves the stored 5 in place.
    const Case cases[] = {
        {"12abc", Property::Set, 12}, {"  -4", Property::Set, -4},  {"abc", Property::NotConverted, 5},
        {"", Property::NotConverted, 5}, {"99999999999", Property::NotConverted, 5}, {"+3.7", Property::Set, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Property p;
        // The property starts with flags 2 and the call below passes 6, so the writable check at
        // the end can show that the new flags arrived even when the text was refused.
        p.SetProperty("N", int32_t{5}, 2);
        EXPECT_EQ(p.SetPropertyFromString("N", c.text, 6), c.status);
        int32_t v = 0;
        EXPECT_TRUE(p.GetProperty("N", v));
        EXPECT_EQ(v, c.value);
        EXPECT_TRUE(p.IsWritable("N")); // the flags are stored either way
    }
    // The same prefix rule for floats: "1e" has no exponent digits and reads as 1, and "0x10"
    // stops at the x and reads as 0. Results that are not finite are refused, which leaves the 7.
    const std::pair<const char*, float> floats[] = {{"2.5e1x", 25.0f}, {"1e", 1.0f}, {".5", 0.5f}, {"nan", 7.0f},
                                                    {"inf", 7.0f}, {"1e99", 7.0f}, {"0x10", 0.0f}};
    for (const auto& [text, expected] : floats) {
        SCOPED_TRACE(text);
        Property p;
        p.SetProperty("F", 7.0f, 2);
        p.SetPropertyFromString("F", text, 2);
        float v = 0;
        p.GetProperty("F", v);
        EXPECT_EQ(v, expected);
    }

    Property p;
    // An absent name becomes a new text property, reported as Created. Empty text is a valid value
    // for a string, unlike for a number, so the second call reports Set.
    EXPECT_EQ(p.SetPropertyFromString("Comment", "hello", 6), Property::Created);
    EXPECT_EQ(p.GetPropertyAsString("Comment"), "hello");
    EXPECT_EQ(p.SetPropertyFromString("Comment", "", 6), Property::Set);
    const char* text = nullptr;
    ASSERT_TRUE(p.GetProperty("Comment", text));
    EXPECT_STREQ(text, "");
    p.SetProperty("Index", int32_t{1});
    p.SetTemporary("Index", true);
    // Marking an absent name must not create an entry, hence the count of one temporary below.
    p.SetTemporary("Absent", true);
    EXPECT_TRUE(p.IsTemporary("Index"));
    EXPECT_FALSE(p.IsTemporary("Absent"));
    EXPECT_EQ(p.GetNumTemporaries(), 1);
}

TEST(UserProperties, ArchiveFormSkipsTemporariesAndRoundTripsToTheByte)
{
    Property p;
    p.SetProperty("Charge", 1.5f, 6);
    // Bit 1 of the flags marks a temporary value, so this entry stays in memory but is left out of
    // the archive.
    p.SetProperty("Scratch", int32_t{3}, 1 | 2);
    p.SetProperty("Name", "CA", 2);
    const uint8_t raw[] = {1, 2};
    p.SetProperty("Raw", 2, raw, 0);
    p.SetProperty("Nothing");
    const Bytes bytes = Store(p);
    Le expected;
    // Five properties were set and one is temporary, so the leading count is 4. Each entry then
    // holds its name, value type, element count, one flag byte and the value block.
    expected.i32(4);
    // 0x3FC00000 is the IEEE single-precision pattern of 1.5.
    expected.str("Charge").i32(4).i32(1).u8({6}).i32(0x3FC00000);
    // The count of a string includes its terminator: "CA" is stored as 3 bytes.
    expected.str("Name").i32(6).i32(3).u8({2}).u8({'C', 'A', 0});
    expected.str("Raw").i32(7).i32(2).u8({0}).u8({1, 2});
    // A property without a value has type 0, count 0 and no block. The flag byte 2 comes from the
    // default argument.
    expected.str("Nothing").i32(0).i32(0).u8({2});
    EXPECT_EQ(bytes, expected.bytes);

    Property back;
    Load(back, bytes);
    EXPECT_EQ(back.GetNumProperties(), 4);
    EXPECT_FALSE(back.HasProperty("Scratch"));
    EXPECT_TRUE(back.IsWritable("Charge"));
    EXPECT_EQ(back.GetPropertyAsString("Name"), "CA");
    int32_t n = 0;
    const uint8_t* got = nullptr;
    EXPECT_TRUE(back.GetProperty("Raw", n, got));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(got[1], 2);
    // Storing what was loaded must give the same bytes, so order, flags and blocks all survive a
    // round trip.
    EXPECT_EQ(Store(back), bytes);
}

TEST(UserProperties, PointerValuesAreOpaqueOnceStored)
{
    Le stored;
    // One entry of the pointer type, with a 4-byte value that no live object stands behind.
    stored.i32(1).str("Ptr").i32(1).i32(1).u8({2}).i32(0x12345678);
    Property p;
    Load(p, stored.bytes);
    // Starts as a non-null pointer, so the check below proves that the read wrote null and did not
    // just skip the output.
    void* pointer = reinterpret_cast<void*>(1);
    EXPECT_TRUE(p.GetProperty("Ptr", pointer));
    EXPECT_EQ(pointer, nullptr); // never made into an address
    EXPECT_EQ(Store(p), stored.bytes);
}

TEST(UserProperties, StringBlocksWithoutTerminatorReadEmpty)
{
    struct Case {
        Bytes value; // count, flags, block
        std::string text;
    };
    // A block counts as text only if its last byte is zero; reading then ends at the first zero,
    // so 'a', 0, 'b', 0 gives "a". An unterminated or empty block reads as empty text.
    const Case cases[] = {
        {Le().i32(3).u8({2}).u8({'a', 'b', 0}).bytes, "ab"},
        {Le().i32(2).u8({2}).u8({'a', 'b'}).bytes, ""},
        {Le().i32(0).u8({2}).bytes, ""},
        {Le().i32(4).u8({2}).u8({'a', 0, 'b', 0}).bytes, "a"},
    };
    for (const auto& c : cases) {
        Le stored;
        stored.i32(1).str("S").i32(6);
        // The case supplies everything after the value type, so count, flags and block can
        // disagree with what SetProperty would write.
        stored.bytes.insert(stored.bytes.end(), c.value.begin(), c.value.end());
        Property p;
        Load(p, stored.bytes);
        EXPECT_EQ(p.GetPropertyAsString("S"), c.text);
        EXPECT_EQ(Store(p), stored.bytes); // kept as read
    }
}

TEST(UserProperties, ObjectValuesReadFromAnArchiveAreOwnedByTheirValue)
{
    Testing::TestRecord record;
    Property p;
    // The same object under two names checks that loading restores one shared object, not two
    // copies.
    p.SetProperty("Owner", &record, 2);
    p.SetProperty("Again", &record, 2);
    const Bytes bytes = Store(p);
    // Taken after storing, when only the local record of this test has been added, so the
    // difference below counts loaded objects alone.
    const int before = Testing::TestRecord::live;
    {
        Property back;
        Load(back, bytes);
        Base* first = nullptr;
        Base* second = nullptr;
        ASSERT_TRUE(back.GetProperty("Owner", first));
        ASSERT_TRUE(back.GetProperty("Again", second));
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, &record);
        EXPECT_EQ(second, first);
        EXPECT_NE(dynamic_cast<Testing::TestRecord*>(first), nullptr);
        EXPECT_EQ(Testing::TestRecord::live, before + 1);
        // Declared after the loaded dictionary and therefore destroyed first. If the copy also
        // owned the object, it would be deleted twice at the end of this scope.
        Property copy(back); // a copy refers to the object without owning it
        Base* viaCopy = nullptr;
        EXPECT_TRUE(copy.GetProperty("Owner", viaCopy));
        EXPECT_EQ(viaCopy, first);
    }
    EXPECT_EQ(Testing::TestRecord::live, before);
}

TEST(UserProperties, DamagedDictionariesAreRefusedAndTheOldOneKept)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // The last case spells out an MFC class tag: FF FF for a new class, a schema word of 10, a
    // name length of 10 and the name itself. The class exists but does not derive from Base, so it
    // cannot be an object value.
    const Case cases[] = {
        {"unknown value type", Le().i32(1).str("X").i32(9).i32(1).u8({2}).bytes, CArchiveException::badSchema},
        {"negative array count", Le().i32(1).str("X").i32(3).i32(-1).u8({2}).bytes, CArchiveException::generic},
        // 0x40000001 longs: 4 bytes in 32 bits, 4 GiB + 4 in 64.
        {"block size beyond 32 bits", Le().i32(1).str("X").i32(3).i32(0x40000001).u8({2}).i32(1).bytes,
         CArchiveException::endOfFile},
        {"more entries than bytes", Le().i32(1000).str("X").bytes, CArchiveException::endOfFile},
        {"cut short", Le().i32(1).str("X").i32(2).i32(1).u8({2}).u8({1, 2}).bytes, CArchiveException::endOfFile},
        {"object of a class that is no Base", Le().i32(1).str("X").i32(8).i32(1).u8({2}).u8({0xFF, 0xFF, 10, 0, 10, 0})
                                                  .u8({'X', 'X', 'P', 'r', 'o', 'p', 'e', 'r', 't', 'y'})
                                                  .bytes,
         CArchiveException::badClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Property p;
        // Loading has to build the new dictionary aside and swap it in at the end; this entry
        // would be lost if reading filled the live one directly.
        p.SetProperty("Kept", int32_t{1});
        try {
            Load(p, c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        EXPECT_EQ(p.GetNumProperties(), 1);
        EXPECT_TRUE(p.HasProperty("Kept"));
    }
    Property p;
    p.SetProperty("Gone", int32_t{1});
    Load(p, Le().i32(-5).bytes); // nothing to read: an empty dictionary
    EXPECT_EQ(p.GetNumProperties(), 0);
}

} // namespace
} // namespace Halcyne
