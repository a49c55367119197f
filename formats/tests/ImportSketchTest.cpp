// The sketch reader: the content test, both byte orders, atoms, bonds and their codes, charges,
// atom lists, abbreviation groups and their joining, monitors from feature records, and damaged
// record streams. Sketches are written here record by record.
#include "core/Point3d.h"
#include "core/Rational.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "formats/ImportSketch.h"
#include "formats/MoleculeIO.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace sketch_test {

using namespace Halcyne;
using formats_test::Below;
using formats_test::OwnAtoms;
using formats_test::TextArchive;
using Read = formats_test::ReadResult;

// A sketch in one byte order.
class Sketch {
public:
    // The flag is fixed for the whole sketch, since every word and float of one stream has to
    // share one byte order. Tests run both values to show that the reader works the order out by
    // itself.
    explicit Sketch(bool swapped) : m_swapped(swapped) {}

    // Unswapped puts the low byte first: 272 is 0x0110, so it becomes 10 01, and 01 10 when
    // swapped. It is public because tests build payloads of several words by hand and need them in
    // the order of the sketch.
    std::string Word(uint16_t v) const
    {
        std::string s(2, '\0');
        s[m_swapped ? 1 : 0] = static_cast<char>(v & 0xFF);
        s[m_swapped ? 0 : 1] = static_cast<char>(v >> 8);
        return s;
    }
    // Copies the four bytes as the host holds them and reverses them when swapped. On a
    // little-endian host this gives the low byte first, in step with Word.
    std::string Float(float v) const
    {
        std::string s(4, '\0');
        std::memcpy(s.data(), &v, 4);
        if (m_swapped)
            s = std::string(s.rbegin(), s.rend());
        return s;
    }
    // Writes tag, length and payload, the frame that the other builders share. It returns the
    // sketch itself so that calls can be chained in stream order.
    Sketch& Record(uint8_t tag, const std::string& payload = "")
    {
        m_bytes.push_back(static_cast<char>(tag));
        // The length counts its own two bytes but not the tag. Two floats of payload give 8 + 2 =
        // 10, and an empty payload gives 2, the smallest length a sound record can have.
        m_bytes += Word(static_cast<uint16_t>(payload.size() + 2));
        m_bytes += payload;
        return *this;
    }
    // With version 4 this gives the bytes 01 03 00 04, or 01 00 03 04 when swapped. The place of
    // the 3 is what tells the two orders apart.
    Sketch& Header(uint8_t version = 4) { return Record(1, std::string(1, static_cast<char>(version))); }
    // Starts a new object. The records that follow describe it until the next object begins, so
    // details such as a charge or a list must be added straight after their atom.
    Sketch& Object(uint8_t type) { return Record(3, std::string(1, static_cast<char>(type))); }
    // The position goes in record 22 and the element number in record 23. Number 272 marks a
    // placeholder that stands for an abbreviation group.
    Sketch& Atom(float x, float y, uint16_t element)
    {
        Object(33);
        Record(22, Float(x) + Float(y));
        return Record(23, Word(element));
    }
    // The ends a and b are zero-based slots of the current group, not of the whole sketch. They
    // are not checked here, so damage tests can pass indices that name no atom.
    Sketch& Bond(uint16_t a, uint16_t b, uint8_t code, uint8_t stereo = 0)
    {
        Object(32);
        Record(39, Word(a) + Word(b));
        Record(40, std::string(1, static_cast<char>(code)));
        return Record(41, std::string(1, static_cast<char>(stereo)));
    }
    Sketch& Byte(uint8_t tag, uint8_t value) { return Record(tag, std::string(1, static_cast<char>(value))); }
    // Sketches need no Open for their first molecule: the records after the header already belong
    // to the outermost group. An Open inside it starts a nested group whose slots count from 0
    // again.
    Sketch& Open() { return Record(19); }
    // The Close that matches no Open ends the outermost group. Loose atoms after it are not read,
    // though a further Open there starts another molecule.
    Sketch& Close() { return Record(20); }
    // Adds bytes without a frame, which is how the damage tests write lengths that are too small
    // or cut off.
    Sketch& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    bool m_swapped;
    std::string m_bytes;
};

// Uses a new reader for each sketch, so nothing carries over between cases. The objects found
// later belong to the document inside r, so r has to outlive the pointers taken from it.
void ReadSketch(Read& r, const std::string& bytes)
{
    TextArchive archive(bytes);
    ImportSketch reader;
    r.ok = reader.Import(archive.ar, r.doc.GetTreeRoot());
}

TEST(ImportSketchFormat, ContentTestTakesBothByteOrders)
{
    // A first record is accepted when its length reads as 3 in either order and its tag is 0x01
    // with version 3 or 4, or 0x7A, which needs no version byte. Version 5, length 4 and a cut
    // length are refused. The explicit string sizes keep the zero bytes, which would otherwise end
    // the literal.
    struct Case {
        std::string bytes;
        bool accepted;
    } cases[] = {
        {std::string("\x01\x03\x00\x04", 4), true},  {std::string("\x01\x00\x03\x03", 4), true},
        {std::string("\x7A\x03\x00", 3), true},      {std::string("\x7A\x00\x03", 3), true},
        {std::string("\x01\x03\x00\x05", 4), false}, {std::string("\x01\x04\x00\x04", 4), false},
        {std::string("\x01\x03", 2), false},         {std::string("\x00\x03\x00\x04", 4), false},
        {std::string("\x03\x03\x00\x21", 4), false}, {std::string(), false},
    };
    ImportSketch reader;
    for (const Case& c : cases) {
        TextArchive archive(c.bytes);
        EXPECT_EQ(reader.Test(archive.ar), c.accepted);
    }
    EXPECT_EQ(reader.GetFilterString(), "MDL Sketch (*.skc)|*.skc|");
    EXPECT_TRUE(reader.IsFileType("skc"));
    EXPECT_FALSE(reader.IsBinary());
}

TEST(ImportSketchStructure, AtomsBondsAndChargesInBothByteOrders)
{
    for (bool swapped : {false, true}) {
        Sketch s(swapped);
        // Record 27 holds the charge plus 16, so 17 gives +1 and 15 gives -1. In record 25 the
        // label begins after the first byte, which leaves "OH" for the second atom.
        s.Header().Atom(100, 50, 7).Byte(27, 17).Atom(200, 50, 8).Byte(27, 15).Record(25, std::string("\x01OH", 3));
        s.Atom(300, 0, 6).Atom(400, 0, 6);
        // The codes 2, 3, 4 and 0 must come out as double, triple, aromatic and ionic. Stereo 1
        // means wedged and 6 hashed, while the default 0 leaves the bond plain.
        s.Bond(0, 1, 2, 1).Bond(1, 2, 3, 6).Bond(2, 3, 4).Bond(0, 3, 0).Close();
        Read r;
        ReadSketch(r, s.Bytes());
        ASSERT_TRUE(r.ok);
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 4u) << swapped;
        // Sketch units are divided by 100 and y changes its sign, so (100, 50) becomes (1, -0.5).
        EXPECT_TRUE(atoms[0]->GetXYZ().Compare(Point3d(1, -0.5, 0), 1e-6));
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
        EXPECT_EQ(atoms[0]->GetFormalCharge(), Rational(1, 1));
        EXPECT_EQ(atoms[1]->GetElementSymbol(), "O");
        EXPECT_EQ(atoms[1]->GetFormalCharge(), Rational(-1, 1));
        EXPECT_EQ(atoms[1]->GetLabel(), "OH");
        EXPECT_EQ(atoms[0]->GetColor(), atoms[0]->GetElement()->GetColor());
        // The numbers a and b are positions in the atom list. They equal the slots in the sketch
        // here because the sketch has a single group.
        struct BondCase {
            std::size_t a, b;
            Bond::BondType type;
            Bond::WedgeType wedge;
        } bonds[] = {{0, 1, Bond::Double, Bond::Wedged},
                     {1, 2, Bond::Triple, Bond::Hashed},
                     {2, 3, Bond::Aromatic, Bond::NoWedge},
                     {0, 3, Bond::Ionic, Bond::NoWedge}};
        for (const BondCase& b : bonds) {
            // Looking the bond up from its atoms also proves that it is attached to both ends,
            // which a plain count of bonds would not show.
            const Halcyne::Bond* bond = atoms[b.a]->FindBond(atoms[b.b]);
            ASSERT_NE(bond, nullptr);
            EXPECT_EQ(bond->GetType(), b.type);
            EXPECT_EQ(bond->GetWedge(), b.wedge);
        }
        EXPECT_EQ(Below<Molecule>(r.root()).size(), 1u);
    }
}

// The clipboard's "MDLSK" bytes reach the reader through the registry by the type "skc".
TEST(ImportSketchStructure, ClipboardBytesReadThroughTheRegistry)
{
    // The high byte comes first here and the version is 3, so this path also covers the header
    // that the other tests don't write.
    Sketch s(true);
    s.Header(3).Atom(0, 0, 6).Atom(150, 0, 8).Bond(0, 1, 2).Close();
    MoleculeIO io;
    io.RegisterImporter(new ImportSketch);
    ChemDoc doc;
    TextArchive archive(s.Bytes());
    // The type string selects the reader, so the call fails unless the importer registered above
    // answers to "skc".
    EXPECT_TRUE(io.ImportMol(doc, archive.ar, "skc"));
    const auto atoms = OwnAtoms(*doc.GetTreeRoot());
    ASSERT_EQ(atoms.size(), 2u);
    ASSERT_NE(atoms[0]->FindBond(atoms[1]), nullptr);
    EXPECT_EQ(atoms[0]->FindBond(atoms[1])->GetType(), Bond::Double);
}

// An atom list and a query bond code in one molecule: one query, holding the molecule.
TEST(ImportSketchQueries, AtomListAndQueryBondShareOneQuery)
{
    for (bool swapped : {false, true}) {
        Sketch s(swapped);
        s.Header().Atom(0, 0, 6);
        // Record 24 holds a count byte and then that many element words. Unswapped this is 02 07
        // 00 08 00; the count is a single byte, so the byte order leaves it alone.
        s.Record(24, std::string(1, '\x02') + s.Word(7) + s.Word(8));
        s.Atom(100, 0, 6).Bond(0, 1, 6).Close();
        Read r;
        ReadSketch(r, s.Bytes());
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 2u);
        // Record 23 said carbon, but the first element of the list, number 7, replaces it. The
        // colour has to follow to the new element as well.
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
        EXPECT_EQ(atoms[0]->GetColor(), atoms[0]->GetElement()->GetColor());
        const Halcyne::Bond* bond = atoms[0]->FindBond(atoms[1]);
        ASSERT_NE(bond, nullptr);
        EXPECT_EQ(bond->GetType(), Bond::Single);
        const auto queries = Below<Query>(r.root());
        // Both the atom list and the bond code need a query. The second one must find the query
        // made for the first instead of adding another.
        ASSERT_EQ(queries.size(), 1u) << swapped;
        EXPECT_EQ(queries[0]->GetParent(), &r.root());
        const auto molecules = Below<Molecule>(r.root());
        ASSERT_EQ(molecules.size(), 1u);
        // The query is put between the root and the molecule, so the molecule is moved rather than
        // copied, and the atoms keep their place below it.
        EXPECT_EQ(molecules[0]->GetParent(), queries[0]);
        const auto queryAtoms = Below<QueryAtom>(r.root());
        ASSERT_EQ(queryAtoms.size(), 1u);
        EXPECT_EQ(queryAtoms[0]->GetParent(), atoms[0]);
        // Each symbol is followed by a blank, the last one included, so the expected text ends in
        // a space.
        EXPECT_EQ(queryAtoms[0]->GetList(), "N O ");
        EXPECT_EQ(queryAtoms[0]->GetOp(), QueryOp::Or);
        const auto queryBonds = Below<QueryBond>(r.root());
        ASSERT_EQ(queryBonds.size(), 1u);
        EXPECT_EQ(queryBonds[0]->GetParent(), bond);
        EXPECT_EQ(queryBonds[0]->GetList(), "Single Aromatic ");
    }
}

TEST(ImportSketchQueries, BondCodesGiveTheirListsInTheirLetterCase)
{
    // Codes 1 and 4 are plain bonds without a query. Codes from 5 on keep the type Single and put
    // the choice into the list, and 200 shows that a code above 8 is taken like 8. The mixed
    // letter case is part of the expected text.
    struct Case {
        uint8_t code;
        Bond::BondType type;
        const char* list; // null: no query
    } cases[] = {
        {1, Bond::Single, nullptr},
        {4, Bond::Aromatic, nullptr},
        {5, Bond::Single, "Single double "},
        {6, Bond::Single, "Single Aromatic "},
        {7, Bond::Single, "double Aromatic "},
        {8, Bond::Single, "Single double Aromatic "},
        {200, Bond::Single, "Single double Aromatic "},
    };
    for (bool swapped : {false, true}) {
        for (const Case& c : cases) {
            Sketch s(swapped);
            // Stereo 1 is given with each code to show that a query bond keeps its wedge too.
            s.Header().Atom(0, 0, 6).Atom(100, 0, 6).Bond(0, 1, c.code, 1).Close();
            Read r;
            ReadSketch(r, s.Bytes());
            const auto atoms = OwnAtoms(r.root());
            ASSERT_EQ(atoms.size(), 2u);
            const Halcyne::Bond* bond = atoms[0]->FindBond(atoms[1]);
            // The code is cast to int because a uint8_t would be printed as a character in the
            // failure message.
            ASSERT_NE(bond, nullptr) << int(c.code);
            EXPECT_EQ(bond->GetType(), c.type) << int(c.code);
            EXPECT_EQ(bond->GetWedge(), Bond::Wedged) << int(c.code);
            const auto queryBonds = Below<QueryBond>(r.root());
            EXPECT_EQ(Below<Query>(r.root()).size(), c.list != nullptr ? 1u : 0u) << int(c.code);
            ASSERT_EQ(queryBonds.size(), c.list != nullptr ? 1u : 0u) << int(c.code);
            // The assertion above has made sure that a query bond exists whenever a list is
            // expected, so index 0 is valid here.
            if (c.list != nullptr) {
                EXPECT_EQ(queryBonds[0]->GetList(), c.list) << int(c.code);
            }
        }
    }
}

TEST(ImportSketchQueries, AtomListsListTheKnownElements)
{
    // The count and the numbers are separate fields so that they can disagree. A count of 4 with
    // two numbers stops at the end of the record, and a count of 1 with {16, 8} takes only sulfur.
    // With no element at all the atom stays the carbon of record 23 and the list reads "Any".
    struct Case {
        const char* what;
        uint8_t count;
        std::vector<uint16_t> numbers;
        const char* element;
        const char* list;
    } cases[] = {
        {"three elements", 3, {6, 7, 8}, "C", "C N O "},
        {"a number that names no element is left out", 3, {999, 8, 7}, "O", "O N "},
        {"a count beyond the numbers", 4, {7, 8}, "N", "N O "},
        {"a count below the numbers", 1, {16, 8}, "S", "S "},
        {"no element at all", 0, {}, "C", "Any"},
    };
    for (bool swapped : {false, true}) {
        for (const Case& c : cases) {
            Sketch s(swapped);
            // The count comes from the case and not from the size of the vector, or the cases
            // where the two differ could not be written.
            std::string payload(1, static_cast<char>(c.count));
            for (uint16_t n : c.numbers)
                payload += s.Word(n);
            s.Header().Atom(0, 0, 6).Record(24, payload).Close();
            Read r;
            ReadSketch(r, s.Bytes());
            const auto atoms = OwnAtoms(r.root());
            ASSERT_EQ(atoms.size(), 1u) << c.what;
            EXPECT_EQ(atoms[0]->GetElementSymbol(), c.element) << c.what;
            const auto queryAtoms = Below<QueryAtom>(r.root());
            ASSERT_EQ(queryAtoms.size(), 1u) << c.what;
            EXPECT_EQ(queryAtoms[0]->GetList(), c.list) << c.what;
        }
    }
}

// Only the molecule current when the query is first needed moves under it.
TEST(ImportSketchQueries, LaterMoleculesStayUnderTheTarget)
{
    Sketch s(false);
    s.Header().Atom(0, 0, 6).Atom(100, 0, 6).Bond(0, 1, 5).Close();
    // The second group begins after the outermost one has closed, so it becomes a molecule of its
    // own and its bond 0-1 joins its own two atoms.
    s.Open().Atom(0, 300, 6).Atom(100, 300, 6).Bond(0, 1, 7).Close();
    Read r;
    ReadSketch(r, s.Bytes());
    const auto queries = Below<Query>(r.root());
    // Code 7 in the second molecule needs a query as well, yet it finds the one that code 5 made.
    ASSERT_EQ(queries.size(), 1u);
    const auto molecules = Below<Molecule>(r.root());
    ASSERT_EQ(molecules.size(), 2u);
    EXPECT_EQ(molecules[0]->GetParent(), queries[0]);
    EXPECT_EQ(molecules[1]->GetParent(), &r.root());
    // Both bonds carry their query bond, even though the second molecule is not below the query.
    EXPECT_EQ(Below<QueryBond>(r.root()).size(), 2u);
}

// A placeholder P bonded to B, and a group whose last atom E is bonded to A, end as a bond
// from B to A with P's bond's type and wedge.
TEST(ImportSketchAbbreviations, PlaceholdersGiveWayToTheirGroups)
{
    Sketch s(true);
    // Here atom 0 is B and atom 1, with element 272, is the placeholder P. Record 25 follows P
    // directly, so the text "Ph" belongs to it.
    s.Header().Atom(0, 0, 6).Atom(100, 0, 272).Record(25, std::string("\x01Ph", 3));
    // Inside the group the slots start at 0 again: the carbon is A and the nitrogen, written last,
    // is E. Their single bond goes away together with E.
    s.Open().Atom(200, 0, 6).Atom(300, 0, 7).Bond(0, 1, 1).Close();
    // This bond comes after the group has closed, so 0 and 1 are slots of the outer group again, B
    // and P. It is double and wedged so that its values can be told from those of the single A-E
    // bond.
    s.Bond(0, 1, 2, 1).Close();
    Read r;
    ReadSketch(r, s.Bytes());
    const auto atoms = OwnAtoms(r.root());
    // Four atoms are read, then P and E are removed, which leaves B and A.
    ASSERT_EQ(atoms.size(), 2u);
    const Halcyne::Bond* bond = atoms[0]->FindBond(atoms[1]);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetType(), Bond::Double);
    EXPECT_EQ(bond->GetWedge(), Bond::Wedged);
    const auto groups = Below<SubUnit>(r.root());
    ASSERT_EQ(groups.size(), 1u);
    // The placeholder itself is gone, but its label lives on as the name of the group.
    EXPECT_EQ(groups[0]->GetLabel(), "Ph");
}

TEST(ImportSketchFeatures, MonitorsFromMembersAndFeaturesWithoutMembersSkipped)
{
    Sketch s(false);
    s.Header().Atom(0, 0, 6).Atom(100, 0, 6).Atom(0, 100, 6);
    // Record 67 gives the number of members and record 68 their slots. Three atoms make the
    // centroid of type 54.
    s.Object(54).Record(67, s.Word(3)).Record(68, s.Word(0) + s.Word(1) + s.Word(2));
    s.Object(52).Record(67, s.Word(2)).Record(68, s.Word(0) + s.Word(1)); // a plane needs three points
    s.Object(56).Record(67, s.Word(2)).Record(68, s.Word(0) + s.Word(1)).Record(70, s.Float(2.5f));
    s.Object(52).Record(67, s.Word(3)).Record(68, s.Word(0) + s.Word(1) + s.Word(9)); // index 9 is outside
    // An atom after the features shows that a skipped feature does not end the reading: it must be
    // the fourth atom found.
    s.Atom(100, 100, 8).Close();
    Read r;
    ReadSketch(r, s.Bytes());
    EXPECT_EQ(Below<CentroidMonitor>(r.root()).size(), 1u);
    EXPECT_TRUE(Below<PlaneMonitor>(r.root()).empty());
    EXPECT_EQ(OwnAtoms(r.root()).size(), 4u);
}

// Damaged streams keep what was read and never touch an atom twice.
TEST(ImportSketchDamage, DamagedStreamsKeepWhatWasRead)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t atoms;
        std::size_t bonds;
    };
    Sketch shortLength(false);
    // The raw record claims a length of 1, less than the two bytes of the length itself. Reading
    // stops there, so the atom written after it is not counted.
    shortLength.Header().Atom(0, 0, 6).Raw(std::string("\x03\x01\x00", 3)).Atom(1, 1, 6);
    Sketch badIndex(false);
    // Slots 0 and 1 exist, so 7 and 65535 are out of range, and 1-1 would join an atom to itself.
    // None of the three makes a bond.
    badIndex.Header().Atom(0, 0, 6).Atom(100, 0, 6).Bond(0, 7, 1).Bond(1, 1, 1).Bond(65535, 0, 1).Close();
    Sketch beyond(false);
    beyond.Header().Atom(0, 0, 6).Close().Close().Atom(5, 5, 6).Bond(0, 1, 1).Record(39, "abcd");
    Sketch inFeature(false);
    // The raw bytes are tag 68 and one half of its length, so the stream ends before the feature
    // has any members. The two atoms read earlier remain.
    inFeature.Header().Atom(0, 0, 6).Atom(10, 0, 6).Object(56).Record(67, inFeature.Word(2)).Raw(std::string("\x44\x09", 2));
    Sketch selfPaired(false);
    // The placeholder is the last atom of its own group, so it would be both P and E. No joining
    // takes place, and both atoms and their bond stay.
    selfPaired.Header().Open().Atom(0, 0, 6).Atom(100, 0, 272).Bond(0, 1, 1).Close();
    Sketch lonePlaceholder(false);
    // The placeholder has no bond, so there is no neighbour B to join the group to. It stays
    // beside the atom of the group, which makes two atoms.
    lonePlaceholder.Header().Atom(0, 0, 272).Open().Atom(1, 1, 6).Close().Close();
    Sketch config(false);
    // Tag 122 is 0x7A, the other first tag that the content test accepts. The atom after the first
    // Close is beyond the outermost group, so one atom remains.
    config.Record(122, std::string(1, 'x')).Atom(0, 0, 6).Close().Atom(1, 1, 6).Close();
    const Case cases[] = {
        {"a length below 2 ends the data", shortLength.Bytes(), 1, 0},
        {"indices outside the group", badIndex.Bytes(), 2, 0},
        {"records after the outermost group", beyond.Bytes(), 1, 0},
        {"the data ends inside a feature", inFeature.Bytes(), 2, 0},
        {"a placeholder that is its own group's end", selfPaired.Bytes(), 2, 1},
        {"a placeholder without neighbours", lonePlaceholder.Bytes(), 2, 0},
        {"a configuration block is skipped", config.Bytes(), 1, 0},
    };
    for (const Case& c : cases) {
        Read r;
        ReadSketch(r, c.bytes);
        // Damage after the first sound record still counts as success. Import fails only when no
        // record could be read, as the next test shows.
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(OwnAtoms(r.root()).size(), c.atoms) << c.what;
        EXPECT_EQ(Below<Halcyne::Bond>(r.root()).size(), c.bonds) << c.what;
    }
}

// Data that holds no record (nothing, zeros, a tag of 0 first) fails with the reader's message
// and adds nothing; many megabytes of zeros end at their first byte.
TEST(ImportSketchDamage, DataWithoutARecordFailsAtOnce)
{
    // This is 64 * 1,048,576 = 67,108,864 bytes. A reader that went through the zeros one at a
    // time, or tried to store them, would show up here as a slow test.
    const std::string zeros(std::size_t{64} << 20, '\0');
    Sketch header(false);
    header.Header();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing at all", std::string()},
        {"64 MiB of zeros", zeros},
        {"a tag without its length", std::string("\x01\x03", 2)},
        {"zeros before a header", std::string(1, '\0') + header.Bytes()},
    };
    for (const auto& c : cases) {
        TextArchive archive(c.bytes);
        Read r;
        ImportSketch reader;
        // Import is called directly instead of through ReadSketch, because the message has to be
        // asked of the same reader afterwards.
        EXPECT_FALSE(reader.Import(archive.ar, r.doc.GetTreeRoot())) << c.what;
        EXPECT_EQ(reader.GetErrorMessage(), "Invalid sketch file: it holds no record.") << c.what;
        EXPECT_EQ(r.root().GetNumChildren(), 0) << c.what;
    }
}

// Atoms 0 to 2 and a centroid of them (slot 3) stand before each feature.
TEST(ImportSketchFeatures, FeaturesFromTheirRecords)
{
    // A bound that is not a number must not reach the feature; the case without values expects 0
    // for both bounds.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum class Made { None, Offset, Distance, Angle, Exclusion };
    // The value fields go to fixed records: low to 70, high to 71, offset to 73 and radius to 75.
    // The expected results stand in first and second, whose meaning depends on what is made.
    struct Case {
        const char* what;
        uint8_t type;
        int16_t count;
        std::vector<uint16_t> members;
        float low, high, offset, radius;
        Made made;
        int items;    // the made object's first items are these slots
        float first;  // lower bound, offset or radius
        float second; // upper bound, or 1 for a percent offset
    } cases[] = {
        {"point offset", 48, 2, {0, 1}, 0, 0, 1.5f, 0, Made::Offset, 2, 1.5f, 0},
        {"point offset with the flag", 49, 2, {1, 2}, 0, 0, 0.5f, 0, Made::Offset, 2, 0.5f, 1},
        {"point offset, third variant", 50, 2, {0, 2}, 0, 0, -2, 0, Made::Offset, 2, -2, 0},
        {"point offset from a centroid", 48, 2, {3, 0}, 0, 0, 1, 0, Made::Offset, 2, 1, 0},
        {"distance", 56, 2, {0, 1}, 2.5f, 3.5f, 0, 0, Made::Distance, 2, 2.5f, 3.5f},
        {"distance without values", 56, 2, {0, 1}, nan, nan, 0, 0, Made::Distance, 2, 0, 0},
        {"distance, count beyond the indices", 56, 5, {1, 2}, 1, 2, 0, 0, Made::Distance, 2, 1, 2},
        {"angle", 59, 3, {0, 1, 2}, 90, 120, 0, 0, Made::Angle, 3, 90, 120},
        {"exclusion", 63, 1, {2}, 0, 0, 0, 2, Made::Exclusion, 1, 2, 0},
        {"point offset of one member", 48, 1, {0}, 0, 0, 1, 0, Made::None, 0, 0, 0},
        {"distance of one atom twice", 56, 2, {0, 0}, 1, 2, 0, 0, Made::None, 0, 0, 0},
        {"distance to an empty slot", 56, 2, {0, 4}, 1, 2, 0, 0, Made::None, 0, 0, 0},
        {"angle of two members", 59, 2, {0, 1}, 1, 2, 0, 0, Made::None, 0, 0, 0},
        {"exclusion without members", 63, 0, {}, 0, 0, 0, 2, Made::None, 0, 0, 0},
        {"negative count", 56, -2, {0, 1}, 1, 2, 0, 0, Made::None, 0, 0, 0},
    };
    for (bool swapped : {false, true}) {
        for (const Case& c : cases) {
            Sketch s(swapped);
            s.Header().Atom(0, 0, 6).Atom(100, 0, 6).Atom(0, 100, 6);
            s.Object(54).Record(67, s.Word(3)).Record(68, s.Word(0) + s.Word(1) + s.Word(2));
            s.Object(12); // slot 4 stays empty
            // The cast keeps the bits of a negative count: -2 is written as 0xFFFE, and the reader
            // has to take it as signed to refuse it.
            s.Object(c.type).Record(67, s.Word(static_cast<uint16_t>(c.count)));
            std::string indices;
            for (uint16_t m : c.members)
                indices += s.Word(m);
            // All the value records are written whatever the type, so the test also shows that a
            // feature takes only the values of its own kind.
            s.Record(68, indices).Record(70, s.Float(c.low)).Record(71, s.Float(c.high));
            s.Record(73, s.Float(c.offset)).Record(75, s.Float(c.radius)).Atom(50, 50, 8).Close();
            Read r;
            ReadSketch(r, s.Bytes());
            const auto atoms = OwnAtoms(r.root());
            ASSERT_EQ(atoms.size(), 4u) << c.what;
            const auto centroids = Below<CentroidMonitor>(r.root());
            ASSERT_EQ(centroids.size(), 1u) << c.what;
            // The order matches the slot numbers 0 to 3. Slot 4 has no entry, which is fine
            // because the case that names it makes nothing and never gets to the lookup.
            const Halcyne::Object* slots[] = {atoms[0], atoms[1], atoms[2], centroids[0]};
            const auto offsets = Below<PointOffsetFeature>(r.root());
            const auto distances = Below<DistanceFeature>(r.root());
            const auto angles = Below<AngleFeature>(r.root());
            const auto exclusions = Below<ExclusionFeature>(r.root());
            // All four kinds are counted in each case, so a feature made as the wrong kind is
            // caught as well as a missing one.
            EXPECT_EQ(offsets.size(), c.made == Made::Offset ? 1u : 0u) << c.what << swapped;
            EXPECT_EQ(distances.size(), c.made == Made::Distance ? 1u : 0u) << c.what << swapped;
            EXPECT_EQ(angles.size(), c.made == Made::Angle ? 1u : 0u) << c.what << swapped;
            EXPECT_EQ(exclusions.size(), c.made == Made::Exclusion ? 1u : 0u) << c.what << swapped;
            Monitor* monitor = nullptr;
            if (c.made == Made::Offset && offsets.size() == 1) {
                monitor = offsets[0];
                EXPECT_FLOAT_EQ(offsets[0]->GetOffset(), c.first) << c.what;
                EXPECT_EQ(offsets[0]->GetIsPercent(), c.second == 1) << c.what;
            } else if (c.made == Made::Distance && distances.size() == 1) {
                monitor = distances[0];
                EXPECT_FLOAT_EQ(distances[0]->GetLower(), c.first) << c.what;
                EXPECT_FLOAT_EQ(distances[0]->GetUpper(), c.second) << c.what;
            } else if (c.made == Made::Angle && angles.size() == 1) {
                monitor = angles[0];
                EXPECT_FLOAT_EQ(angles[0]->GetLower(), c.first) << c.what;
                EXPECT_FLOAT_EQ(angles[0]->GetUpper(), c.second) << c.what;
            } else if (c.made == Made::Exclusion && exclusions.size() == 1) {
                monitor = exclusions[0];
                EXPECT_FLOAT_EQ(exclusions[0]->GetRadius(), c.first) << c.what;
            }
            // Cases that expect nothing end here, and so do those whose count was wrong, since the
            // expectations above do not stop the test.
            if (monitor == nullptr)
                continue;
            // The feature has to be a sibling of the atoms, in the same molecule.
            EXPECT_EQ(monitor->GetParent(), atoms[0]->GetParent()) << c.what;
            // A monitor may hold more items than its members, so only the first ones are compared,
            // in the order of the record.
            ASSERT_GE(monitor->GetNumItemsMonitoring(), c.items) << c.what;
            for (int i = 0; i < c.items; ++i)
                EXPECT_EQ(monitor->GetItem(i), slots[c.members[static_cast<std::size_t>(i)]]) << c.what << i;
        }
    }
}

// A feature fills its slot, so a later feature can stand on it.
TEST(ImportSketchFeatures, FeaturesReferToEarlierFeatures)
{
    Sketch s(true);
    s.Header().Atom(0, 0, 6).Atom(100, 0, 6);
    // The atoms take slots 0 and 1, so this feature fills slot 2, which the distance below names
    // as its first member.
    s.Object(48).Record(67, s.Word(2)).Record(68, s.Word(0) + s.Word(1)).Record(73, s.Float(1));
    s.Object(56).Record(67, s.Word(2)).Record(68, s.Word(2) + s.Word(1)).Record(70, s.Float(0.5f));
    s.Close();
    Read r;
    ReadSketch(r, s.Bytes());
    const auto offsets = Below<PointOffsetFeature>(r.root());
    const auto distances = Below<DistanceFeature>(r.root());
    ASSERT_EQ(offsets.size(), 1u);
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_EQ(distances[0]->GetItem(0), offsets[0]);
    EXPECT_FLOAT_EQ(distances[0]->GetLower(), 0.5f);
    EXPECT_NEAR(distances[0]->GetDistance(), 0.0, 1e-5); // 1 from atom 0 towards atom 1, at 1
}

} // namespace sketch_test
