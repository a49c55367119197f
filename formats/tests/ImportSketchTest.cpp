// The sketch reader: the content test, both byte orders, atoms, bonds and their codes, charges,
// atom lists, abbreviation groups and their joining, monitors from feature records, and damaged
// record streams. Sketches are written here record by record.
#include "core/Point3d.h"
#include "core/Rational.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"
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
    explicit Sketch(bool swapped) : m_swapped(swapped) {}

    std::string Word(uint16_t v) const
    {
        std::string s(2, '\0');
        s[m_swapped ? 1 : 0] = static_cast<char>(v & 0xFF);
        s[m_swapped ? 0 : 1] = static_cast<char>(v >> 8);
        return s;
    }
    std::string Float(float v) const
    {
        std::string s(4, '\0');
        std::memcpy(s.data(), &v, 4);
        if (m_swapped)
            s = std::string(s.rbegin(), s.rend());
        return s;
    }
    Sketch& Record(uint8_t tag, const std::string& payload = "")
    {
        m_bytes.push_back(static_cast<char>(tag));
        m_bytes += Word(static_cast<uint16_t>(payload.size() + 2));
        m_bytes += payload;
        return *this;
    }
    Sketch& Header(uint8_t version = 4) { return Record(1, std::string(1, static_cast<char>(version))); }
    Sketch& Object(uint8_t type) { return Record(3, std::string(1, static_cast<char>(type))); }
    Sketch& Atom(float x, float y, uint16_t element)
    {
        Object(33);
        Record(22, Float(x) + Float(y));
        return Record(23, Word(element));
    }
    Sketch& Bond(uint16_t a, uint16_t b, uint8_t code, uint8_t stereo = 0)
    {
        Object(32);
        Record(39, Word(a) + Word(b));
        Record(40, std::string(1, static_cast<char>(code)));
        return Record(41, std::string(1, static_cast<char>(stereo)));
    }
    Sketch& Byte(uint8_t tag, uint8_t value) { return Record(tag, std::string(1, static_cast<char>(value))); }
    Sketch& Open() { return Record(19); }
    Sketch& Close() { return Record(20); }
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

void ReadSketch(Read& r, const std::string& bytes)
{
    TextArchive archive(bytes);
    ImportSketch reader;
    r.ok = reader.Import(archive.ar, r.doc.GetTreeRoot());
}

TEST(ImportSketchFormat, ContentTestTakesBothByteOrders)
{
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
        s.Header().Atom(100, 50, 7).Byte(27, 17).Atom(200, 50, 8).Byte(27, 15).Record(25, std::string("\x01OH", 3));
        s.Atom(300, 0, 6).Atom(400, 0, 6);
        s.Bond(0, 1, 2, 1).Bond(1, 2, 3, 6).Bond(2, 3, 4).Bond(0, 3, 0).Close();
        Read r;
        ReadSketch(r, s.Bytes());
        ASSERT_TRUE(r.ok);
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 4u) << swapped;
        EXPECT_TRUE(atoms[0]->GetXYZ().Compare(Point3d(1, -0.5, 0), 1e-6));
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
        EXPECT_EQ(atoms[0]->GetFormalCharge(), Rational(1, 1));
        EXPECT_EQ(atoms[1]->GetElementSymbol(), "O");
        EXPECT_EQ(atoms[1]->GetFormalCharge(), Rational(-1, 1));
        EXPECT_EQ(atoms[1]->GetLabel(), "OH");
        EXPECT_EQ(atoms[0]->GetColor(), atoms[0]->GetElement()->GetColor());
        struct BondCase {
            std::size_t a, b;
            Bond::BondType type;
            Bond::WedgeType wedge;
        } bonds[] = {{0, 1, Bond::Double, Bond::Wedged},
                     {1, 2, Bond::Triple, Bond::Hashed},
                     {2, 3, Bond::Aromatic, Bond::NoWedge},
                     {0, 3, Bond::Ionic, Bond::NoWedge}};
        for (const BondCase& b : bonds) {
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
    Sketch s(true);
    s.Header(3).Atom(0, 0, 6).Atom(150, 0, 8).Bond(0, 1, 2).Close();
    MoleculeIO io;
    io.RegisterImporter(new ImportSketch);
    ChemDoc doc;
    TextArchive archive(s.Bytes());
    EXPECT_TRUE(io.ImportMol(doc, archive.ar, "skc"));
    const auto atoms = OwnAtoms(*doc.GetTreeRoot());
    ASSERT_EQ(atoms.size(), 2u);
    ASSERT_NE(atoms[0]->FindBond(atoms[1]), nullptr);
    EXPECT_EQ(atoms[0]->FindBond(atoms[1])->GetType(), Bond::Double);
}

TEST(ImportSketchStructure, QueryCodesAndAtomListsReadAsPlainStructure)
{
    Sketch s(false);
    s.Header().Atom(0, 0, 6);
    s.Record(24, std::string(1, '\x02') + s.Word(7) + s.Word(8));
    s.Atom(100, 0, 6).Bond(0, 1, 6).Close();
    Read r;
    ReadSketch(r, s.Bytes());
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
    const Halcyne::Bond* bond = atoms[0]->FindBond(atoms[1]);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetType(), Bond::Single);
}

// A placeholder P bonded to B, and a group whose last atom E is bonded to A, end as a bond
// from B to A with P's bond's type and wedge.
TEST(ImportSketchAbbreviations, PlaceholdersGiveWayToTheirGroups)
{
    Sketch s(true);
    s.Header().Atom(0, 0, 6).Atom(100, 0, 272).Record(25, std::string("\x01Ph", 3));
    s.Open().Atom(200, 0, 6).Atom(300, 0, 7).Bond(0, 1, 1).Close();
    s.Bond(0, 1, 2, 1).Close();
    Read r;
    ReadSketch(r, s.Bytes());
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 2u);
    const Halcyne::Bond* bond = atoms[0]->FindBond(atoms[1]);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetType(), Bond::Double);
    EXPECT_EQ(bond->GetWedge(), Bond::Wedged);
    const auto groups = Below<SubUnit>(r.root());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetLabel(), "Ph");
}

TEST(ImportSketchFeatures, MonitorsFromMembersAndFeaturesWithoutMembersSkipped)
{
    Sketch s(false);
    s.Header().Atom(0, 0, 6).Atom(100, 0, 6).Atom(0, 100, 6);
    s.Object(54).Record(67, s.Word(3)).Record(68, s.Word(0) + s.Word(1) + s.Word(2));
    s.Object(52).Record(67, s.Word(2)).Record(68, s.Word(0) + s.Word(1)); // a plane needs three points
    s.Object(56).Record(67, s.Word(2)).Record(68, s.Word(0) + s.Word(1)).Record(70, s.Float(2.5f));
    s.Object(52).Record(67, s.Word(3)).Record(68, s.Word(0) + s.Word(1) + s.Word(9)); // index 9 is outside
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
    shortLength.Header().Atom(0, 0, 6).Raw(std::string("\x03\x01\x00", 3)).Atom(1, 1, 6);
    Sketch badIndex(false);
    badIndex.Header().Atom(0, 0, 6).Atom(100, 0, 6).Bond(0, 7, 1).Bond(1, 1, 1).Bond(65535, 0, 1).Close();
    Sketch beyond(false);
    beyond.Header().Atom(0, 0, 6).Close().Close().Atom(5, 5, 6).Bond(0, 1, 1).Record(39, "abcd");
    Sketch inFeature(false);
    inFeature.Header().Atom(0, 0, 6).Atom(10, 0, 6).Object(56).Record(67, inFeature.Word(2)).Raw(std::string("\x44\x09", 2));
    Sketch selfPaired(false);
    selfPaired.Header().Open().Atom(0, 0, 6).Atom(100, 0, 272).Bond(0, 1, 1).Close();
    Sketch lonePlaceholder(false);
    lonePlaceholder.Header().Atom(0, 0, 272).Open().Atom(1, 1, 6).Close().Close();
    Sketch config(false);
    config.Record(122, std::string(1, 'x')).Atom(0, 0, 6).Close().Atom(1, 1, 6).Close();
    const Case cases[] = {
        {"a length below 2 ends the data", shortLength.Bytes(), 1, 0},
        {"indices outside the group", badIndex.Bytes(), 2, 0},
        {"records after the outermost group", beyond.Bytes(), 1, 0},
        {"the data ends inside a feature", inFeature.Bytes(), 2, 0},
        {"a placeholder that is its own group's end", selfPaired.Bytes(), 2, 1},
        {"a placeholder without neighbours", lonePlaceholder.Bytes(), 2, 0},
        {"a configuration block is skipped", config.Bytes(), 1, 0},
        {"nothing at all", std::string(), 0, 0},
    };
    for (const Case& c : cases) {
        Read r;
        ReadSketch(r, c.bytes);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(OwnAtoms(r.root()).size(), c.atoms) << c.what;
        EXPECT_EQ(Below<Halcyne::Bond>(r.root()).size(), c.bonds) << c.what;
    }
}

} // namespace sketch_test
