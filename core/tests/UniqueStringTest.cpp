// Interned strings: shared addresses for equal texts, the null string, look-ups that never add,
// and the archive form.
#include "core/UniqueString.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Halcyne::UniqueString;
using Halcyne::UniqueStringTable;

// A private table, so that look-ups are tested without touching the process-wide one.
class OpenTable : public UniqueStringTable {
public:
    using UniqueStringTable::Add;
    using UniqueStringTable::Find;
};

TEST(UniqueString, EqualTextsShareOneString)
{
    const UniqueString a("Charge");
    // Built from a std::string while the first is built from a literal, so both constructors must
    // lead to the same entry.
    const UniqueString b(std::string("Charge"));
    const UniqueString copy(a);
    // Differs in the case of one letter, which is enough for a separate string.
    const UniqueString other("charge");
    EXPECT_EQ(a.StringPtr(), b.StringPtr());
    EXPECT_EQ(a.StringPtr(), copy.StringPtr());
    EXPECT_NE(a.StringPtr(), other.StringPtr());
    EXPECT_EQ(a.String(), "Charge");
    EXPECT_EQ(other.String(), "charge");

    UniqueString assigned("x");
    assigned = "Charge";
    EXPECT_EQ(assigned.StringPtr(), a.StringPtr());
    assigned = std::string("charge");
    EXPECT_EQ(assigned.StringPtr(), other.StringPtr());
    assigned = b;
    EXPECT_EQ(assigned.StringPtr(), a.StringPtr());
}

TEST(UniqueString, EmptyAndNullTextsReferToTheNullString)
{
    const UniqueString empty("");
    // The cast selects the const char* constructor for the null pointer.
    const UniqueString null(static_cast<const char*>(nullptr));
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // variable.
    const UniqueString emptyString{std::string()};
    for (const UniqueString* s : {&empty, &null, &emptyString}) {
        EXPECT_EQ(s->StringPtr(), &UniqueStringTable::null);
        EXPECT_TRUE(s->String().empty());
    }
}

TEST(UniqueString, FindNeverAdds)
{
    OpenTable table;
    EXPECT_EQ(table.Find("Mass"), &UniqueStringTable::null); // no map yet
    const std::string* mass = table.Add("Mass");
    EXPECT_EQ(*mass, "Mass");
    EXPECT_EQ(table.Find("Mass"), mass);
    // Adding a text that is already present returns the address from the first Add, also through
    // the string_view overload.
    EXPECT_EQ(table.Add(std::string_view("Mass")), mass);
    EXPECT_EQ(table.Find("Volume"), &UniqueStringTable::null);
    EXPECT_EQ(table.Find("Volume"), &UniqueStringTable::null); // still absent after a look-up
    EXPECT_EQ(table.Find(static_cast<const char*>(nullptr)), &UniqueStringTable::null);
    // The empty text gets no entry of its own; Add and Find both answer with the null string.
    EXPECT_EQ(table.Add(""), &UniqueStringTable::null);
    EXPECT_EQ(table.Find(""), &UniqueStringTable::null);
}

TEST(UniqueString, AddressesSurviveGrowth)
{
    OpenTable table;
    const std::string* first = table.Add("first");
    std::vector<const std::string*> added;
    // The 5000 distinct texts make the table grow while earlier addresses are still held. Callers
    // compare and keep these pointers, so growth must not move a stored string.
    for (int i = 0; i < 5000; ++i)
        added.push_back(table.Add("name" + std::to_string(i)));
    EXPECT_EQ(table.Find("first"), first);
    EXPECT_EQ(*first, "first");
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(table.Find("name" + std::to_string(i)), added[static_cast<std::size_t>(i)]);
}

TEST(UniqueString, ArchiveRoundTripGivesTheSameAddress)
{
    UniqueString written("Occupancy");
    CMemFile file;
    {
        // The inner scope ends the archive before the file's bytes are read, so nothing can still
        // be waiting in it.
        CArchive ar(&file, CArchive::store);
        written.Serialize(ar);
    }
    // The form is a length byte followed by the characters with no terminator: 9 and then the nine
    // letters, ten bytes in total.
    const std::vector<uint8_t> expected = {9, 'O', 'c', 'c', 'u', 'p', 'a', 'n', 'c', 'y'};
    EXPECT_EQ(file.Data(), expected);

    CMemFile in(file.Data());
    CArchive ar(&in, CArchive::load);
    // Starting from the null string means that the matching address can come from the load alone.
    UniqueString read("");
    read.Serialize(ar);
    EXPECT_EQ(read.StringPtr(), written.StringPtr());
}

TEST(UniqueString, TruncatedArchiveRaisesAndKeepsTheText)
{
    // The length announces nine characters but two follow, so the load runs out of data in the
    // middle of the text.
    const std::vector<uint8_t> bytes = {9, 'O', 'c'};
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    UniqueString read("kept");
    EXPECT_THROW(read.Serialize(ar), CArchiveException);
    // The old text survives because the string is replaced after a complete read; a partial "Oc"
    // must not show up.
    EXPECT_EQ(read.String(), "kept");
}

} // namespace
