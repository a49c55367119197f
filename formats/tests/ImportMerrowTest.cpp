// The Merrow structure-file reader: the header test, both versions, segments, residues and
// atoms, the type map, bond orders against the residue templates, CELL cards, alternate
// locations and damaged files. Files are written here in the format's big-endian framing.
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportMerrow.h"
#include "formats/tests/FormatsTestUtil.h"
#include "formats/tests/StructureTestUtil.h"

#include "platform/File.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace merrow_test {

using namespace Halcyne;
using formats_test::Below;
using formats_test::OwnAtoms;
using formats_test::TextArchive;
using Read = formats_test::ReadResult;

// One ZefAtom is spread over seven records by Bytes: one for each axis, then name, residue, type
// and charge.
struct ZefAtom {
    std::string name; // six characters, the sixth the alternate-location mark
    int residue;      // 1-based
    int type;
    float x, y, z;
    // Defaults to zero, so an atom's initialiser may stop after z.
    float charge = 0;
};

// Number and name are field text, blanks included. Residues need not have a numeric number:
// Peptide uses "  HOH1".
struct ZefResidue {
    std::string number; // six characters
    std::string name;   // four characters
    int segment;        // 1-based
};

// An optional block after the charges. Bytes writes count as it stands and does not check it
// against data, so a test can announce ten items and supply none.
struct ZefBlock {
    std::string keyword; // ten characters
    int32_t count = 0;
    // Bytes adds no marker between the block's header record and this text, so data has to start
    // with its own, as Orders and Cards make it do.
    std::string data; // everything after the header record
};

// A Merrow file in the framing of sequential unformatted records.
struct ZefFile {
    // Chooses four-byte integers for Int and the version text Bytes writes by default. Header
    // words and markers take four bytes either way. Setting version does not change it.
    bool wide = false;
    std::string version; // overrides the version field when set
    // Residues name these by 1-based position. The blank in " LIG" stands in front, so the
    // expected label "LIG" needs trimming on the left as well as the right.
    std::vector<std::string> segments = {"PRO ", " LIG"};
    std::vector<ZefResidue> residues;
    std::vector<ZefAtom> atoms;
    std::vector<ZefBlock> blocks;

    // The most significant byte goes first: 226 becomes 00 00 00 E2.
    static void U32(std::string& s, uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
    // The narrow form keeps only the low 16 bits. INT32_MIN would therefore be written as 0, which
    // is why the test that uses it sets wide.
    void Int(std::string& s, int32_t v) const
    {
        if (!wide) {
            s.push_back(static_cast<char>((v >> 8) & 0xFF));
            s.push_back(static_cast<char>(v & 0xFF));
        } else {
            U32(s, static_cast<uint32_t>(v));
        }
    }
    static void Real(std::string& s, float v)
    {
        uint32_t bits = 0;
        // memcpy takes the float's bit pattern without converting the value; 1.0f goes out as 3F
        // 80 00 00.
        std::memcpy(&bits, &v, sizeof bits);
        U32(s, bits);
    }
    // Two words stand between records: the count closing the previous one, written as 0
    // throughout, and the length of the next. A real length is given only for text records and for
    // cards after the first; other records pass 0, and the tests expect them to be read all the
    // same.
    static void Marker(std::string& s, uint32_t next)
    {
        U32(s, 0);
        U32(s, next);
    }
    static std::string Pad(std::string text, std::size_t width)
    {
        // resize cuts as well as fills, so a name longer than its field cannot push the following
        // fields out of place.
        text.resize(width, ' ');
        return text;
    }

    std::string Bytes() const
    {
        std::string s;
        // This word and the three counts take 16 bytes, the version 10 and the zero fill 200,
        // which makes 226 bytes before the first marker. The damage tests rely on that size when
        // they cut out the header or patch a byte behind it.
        U32(s, 226);
        U32(s, static_cast<uint32_t>(segments.size()));
        U32(s, static_cast<uint32_t>(residues.size()));
        // The atom count lies at bytes 12 to 15, where the damage test overwrites it.
        U32(s, static_cast<uint32_t>(atoms.size()));
        // An explicit version wins over wide, and Pad brings it to the ten bytes of the field.
        s += !version.empty() ? Pad(version, 10) : wide ? "MERROWR98 " : "MERROWR3.3";
        s += std::string(200, '\0');
        for (const char* text : {"Title record", "END"}) {
            // Text records vary in length, so their markers must tell the truth: 12 for the title,
            // 3 for "END", which closes the list.
            Marker(s, static_cast<uint32_t>(std::strlen(text)));
            s += text;
        }
        Marker(s, 0);
        for (const std::string& name : segments)
            s += Pad(name, 4);
        // Two records of one integer per segment. The tests need no values from them, but leaving
        // them out would shift each record that follows.
        for (int k = 0; k < 2; ++k) {
            Marker(s, 0);
            for (std::size_t i = 0; i < segments.size(); ++i)
                Int(s, 0);
        }
        Marker(s, 0);
        for (const ZefResidue& r : residues)
            s += Pad(r.number, 6);
        Marker(s, 0);
        for (const ZefResidue& r : residues)
            s += Pad(r.name, 4);
        // Of these three integer records per residue only the last carries something, the segment
        // number.
        for (int k = 0; k < 3; ++k) {
            Marker(s, 0);
            for (const ZefResidue& r : residues)
                Int(s, k == 2 ? r.segment : 0);
        }
        for (int k = 0; k < 4; ++k) {
            Marker(s, 0);
            for (std::size_t i = 0; i < residues.size(); ++i)
                Real(s, 1.0f);
        }
        // Coordinates are stored by axis: all x, then all y, then all z.
        for (int k = 0; k < 3; ++k) {
            Marker(s, 0);
            for (const ZefAtom& a : atoms)
                Real(s, k == 0 ? a.x : k == 1 ? a.y : a.z);
        }
        Marker(s, 0);
        for (const ZefAtom& a : atoms)
            s += Pad(a.name, 6);
        Marker(s, 0);
        for (const ZefAtom& a : atoms)
            Int(s, a.residue);
        Marker(s, 0);
        for (const ZefAtom& a : atoms)
            Int(s, a.type);
        Marker(s, 0);
        for (const ZefAtom& a : atoms)
            Real(s, a.charge);
        // After its marker a block header takes 118 bytes: keyword 10, a zero word 4, count 4 and
        // fill 100.
        for (const ZefBlock& b : blocks) {
            Marker(s, 0);
            s += Pad(b.keyword, 10);
            U32(s, 0);
            U32(s, static_cast<uint32_t>(b.count));
            s += std::string(100, '\0');
            s += b.data;
        }
        U32(s, 0); // the count after the last record
        return s;
    }

    // An ORDER block of (code, first, second) items.
    ZefBlock Orders(const std::vector<std::array<int, 3>>& items) const
    {
        // Items go through Int, so wide must be set before this is called; an item takes 6 bytes
        // in the narrow form and 12 in the wide one.
        ZefBlock b{"ORDER", static_cast<int32_t>(items.size()), {}};
        Marker(b.data, 0);
        for (const auto& item : items)
            for (int v : item)
                Int(b.data, v);
        return b;
    }
    static ZefBlock Cards(const std::vector<std::string>& cards)
    {
        ZefBlock b{"CARDS", static_cast<int32_t>(cards.size()), {}};
        Marker(b.data, 0);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // The first card follows the marker written above. Later cards each bring one of their
            // own, so they add 88 bytes apiece.
            if (i > 0)
                Marker(b.data, 80);
            b.data += Pad(cards[i], 80);
        }
        return b;
    }
};

// A peptide of two segments: ALA 12 and GLY 13 in "PRO ", a water in " LIG".
ZefFile Peptide()
{
    ZefFile f;
    f.residues = {{"    12", "ALA ", 1}, {"    13", "GLY ", 1}, {"  HOH1", "HOH ", 2}};
    // Tests address these by index: 0 to 4 are ALA (4 is CB), 5 to 8 GLY, 9 the water oxygen. Only
    // the first has a charge. Bond items use the same order counted from 1.
    f.atoms = {
        {"N     ", 1, 30, 0.0f, 0.0f, 0.0f, -0.3f}, {"CA    ", 1, 10, 1.46f, 0.0f, 0.0f},
        {"C     ", 1, 10, 2.0f, 1.42f, 0.0f},       {"O     ", 1, 40, 1.25f, 2.39f, 0.0f},
        {"CB    ", 1, 10, 1.98f, -0.76f, -1.2f},   {"N     ", 2, 30, 3.33f, 1.55f, 0.0f},
        {"CA    ", 2, 10, 3.95f, 2.86f, 0.0f},     {"C     ", 2, 10, 5.46f, 2.72f, 0.0f},
        {"O     ", 2, 40, 6.0f, 1.6f, 0.0f},       {"OW    ", 3, 45, 10.0f, 10.0f, 10.0f},
    };
    return f;
}

void ReadZef(Read& r, const std::string& bytes, bool altLocations = false)
{
    // Archive and reader are new on each call, so nothing carries over from an earlier import. The
    // caller supplies an r whose document is still empty.
    TextArchive archive(bytes);
    ImportMerrow reader;
    reader.SetReadAltLocations(altLocations);
    r.ok = reader.Import(archive.ar, r.doc.GetTreeRoot());
    // The message is kept on success too, since a rejected CELL card leaves one while Import still
    // returns true.
    r.message = reader.GetErrorMessage();
}

// Test and Import differ on "MERROWR98X": Test accepts it, Import refuses it with the version
// message. "MERROWR3.4" is refused by both.
TEST(ImportMerrowFormat, HeaderTestAndVersions)
{
    ImportMerrow reader;
    struct Case {
        std::string version;
        bool test;
        bool imports;
    } cases[] = {{"MERROWR3.3", true, true}, {"MERROWR98 ", true, true}, {"MERROWR98X", true, false},
                 {"MERROWR3.4", false, false}, {"PDB FILE  ", false, false}};
    for (const Case& c : cases) {
        ZefFile f = Peptide();
        // Nine characters are compared, so "MERROWR98X" also gets four-byte integers. Its framing
        // is then that of a readable file and only the version can be the ground for refusal.
        f.wide = c.version.substr(0, 9) == "MERROWR98";
        f.version = c.version;
        const std::string bytes = f.Bytes();
        TextArchive archive(bytes);
        EXPECT_EQ(reader.Test(archive.ar), c.test) << c.version;
        Read r;
        // ReadZef opens its own archive over the bytes, so the position Test left behind has no
        // effect.
        ReadZef(r, bytes);
        EXPECT_EQ(r.ok, c.imports) << c.version;
        if (c.version == "MERROWR98X") {
            EXPECT_EQ(r.message, "Viewer is only able to read Merrow3.3 and Merrow98 files!");
        }
        if (!c.imports) {
            EXPECT_EQ(r.root().GetNumChildren(), 0);
        }
    }
    EXPECT_TRUE(reader.IsBinary());
    EXPECT_EQ(reader.GetFilterString(), "Merrow Files (*.zef) |*.zef|");
}

TEST(ImportMerrowStructure, SegmentsResiduesAtomsAndTemplateBonds)
{
    // The charge setting is static on Importer and outlives the reader, so the guard is taken
    // before it changes.
    formats_test::OptionsGuard options;
    Importer::SetUseAtomChargesFromFile(true);
    // Both integer widths must lead to the same tree.
    for (bool wide : {false, true}) {
        ZefFile f = Peptide();
        f.wide = wide;
        Read r;
        ReadZef(r, f.Bytes());
        ASSERT_TRUE(r.ok) << r.message;
        const auto molecules = Below<Molecule>(r.root());
        ASSERT_EQ(molecules.size(), 1u);
        const auto chains = Below<Chain>(*molecules[0]);
        ASSERT_EQ(chains.size(), 2u);
        EXPECT_EQ(chains[0]->GetLabel(), "PRO");
        EXPECT_EQ(chains[0]->GetID(), 1);
        EXPECT_EQ(chains[1]->GetLabel(), "LIG");
        const auto residues = Below<Residue>(*molecules[0]);
        ASSERT_EQ(residues.size(), 3u);
        // A label joins the trimmed name and the trimmed number: "ALA " and "    12" give "ALA12",
        // and the water's "HOH " and "  HOH1" give "HOHHOH1".
        EXPECT_EQ(residues[0]->GetLabel(), "ALA12");
        EXPECT_EQ(residues[0]->GetID(), 12);
        EXPECT_EQ(residues[1]->GetLabel(), "GLY13");
        EXPECT_EQ(residues[2]->GetLabel(), "HOHHOH1");
        // The 13 expected here is also the ID of the residue before it.
        EXPECT_EQ(residues[2]->GetID(), 13); // no number in the first four characters
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 10u);
        EXPECT_EQ(atoms[0]->GetElementSymbol(), "N");
        EXPECT_EQ(atoms[1]->GetLabel(), "CA");
        EXPECT_EQ(atoms[3]->GetElementSymbol(), "O");
        EXPECT_EQ(atoms[9]->GetElementSymbol(), "O");
        EXPECT_EQ(atoms[9]->GetID(), 10);
        EXPECT_NEAR(atoms[0]->GetCharge(), -0.3, 1e-6);
        EXPECT_TRUE(atoms[1]->GetXYZ().Compare(Point3d(1.46, 0, 0), 1e-5));
        EXPECT_NE(atoms[0]->FindBond(atoms[1]), nullptr); // from the ALA template
    }
}

// Fields filled to the last character have no blank to stop at, so a reader that looked for one
// would run into the next name. Expected besides: "ALAX" gives three letters, and " CL " loses its
// leading blank.
TEST(ImportMerrowStructure, NamesStayInTheirFields)
{
    struct Case {
        const char* field;
        const char* name;
    } cases[] = {{"A   ", "A"}, {"ALA ", "ALA"}, {"ALAX", "ALA"}, {" CL ", "CL"}};
    for (const Case& c : cases) {
        ZefFile f;
        f.segments = {"S1  "};
        f.residues = {{"123456", c.field, 1}};
        // "XY Z  " must end at its first blank and give "XY".
        f.atoms = {{"ABCDEF", 1, 10, 0, 0, 0}, {"XY Z  ", 1, 10, 1, 0, 0}};
        Read r;
        ReadZef(r, f.Bytes());
        ASSERT_TRUE(r.ok);
        const auto residues = Below<Residue>(r.root());
        ASSERT_EQ(residues.size(), 1u);
        EXPECT_EQ(residues[0]->GetLabel(), std::string(c.name) + "123456") << c.field;
        // The ID comes from the first four characters, 1234, while the label keeps all six.
        EXPECT_EQ(residues[0]->GetID(), 1234);
        const auto atoms = OwnAtoms(r.root());
        ASSERT_EQ(atoms.size(), 1u); // the mark F is an alternate location
        EXPECT_EQ(atoms[0]->GetLabel(), "XY");
    }
}

// Zero means no element. It is expected for 5 and 44 inside the range as well as for 0, 254 and -3
// outside it; 253 still gives 16, which pins the upper edge.
TEST(ImportMerrowStructure, TypeCodesGiveElements)
{
    struct Case {
        int code, z;
    } cases[] = {{1, 1}, {5, 0}, {6, 4}, {10, 6}, {30, 7}, {44, 0}, {60, 15}, {70, 16}, {103, 38}, {107, 42},
                 {108, 44}, {118, 78}, {120, 80}, {123, 57}, {144, 60}, {155, 71}, {157, 93}, {167, 103},
                 {172, 54}, {177, 14}, {253, 16}, {0, 0}, {254, 0}, {-3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ImportMerrow::ElementOfTypeCode(c.code), c.z) << c.code;
}

TEST(ImportMerrowBlocks, BondOrdersReplaceTheTemplates)
{
    ZefFile f = Peptide();
    f.atoms[4].name = "CB   B"; // an alternate location: its slot stays empty
    // Items count file slots from 1, including the slot left empty. {12, 4, 6} thus joins atoms 3
    // and 4 of the resulting list, because slot 5 is gone. The last three items must make no bond:
    // they name the empty slot, a slot past the end, and one atom twice.
    f.blocks = {f.Orders({{2, 1, 2}, {3, 2, 3}, {7, 3, 4}, {12, 4, 6}, {1, 1, 5}, {1, 1, 99}, {1, 1, 1}})};
    Read r;
    ReadZef(r, f.Bytes());
    ASSERT_TRUE(r.ok);
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 9u);
    struct Case {
        std::size_t a, b;
        Bond::BondType type;
    } cases[] = {{0, 1, Bond::Double}, {1, 2, Bond::Triple}, {2, 3, Bond::Aromatic}, {3, 4, Bond::PartialDouble}};
    for (const Case& c : cases) {
        const Bond* bond = atoms[c.a]->FindBond(atoms[c.b]);
        ASSERT_NE(bond, nullptr);
        EXPECT_EQ(bond->GetType(), c.type);
    }
    // Four is the number of usable items. Glycine has all its backbone atoms but no items, so a
    // fifth bond would mean that the templates were still applied.
    EXPECT_EQ(Below<Bond>(r.root()).size(), 4u);
}

TEST(ImportMerrowBlocks, AlternateLocationsBecomeConformations)
{
    ZefFile f = Peptide();
    // The second location directly follows the CA it belongs to. Later atoms move up one slot,
    // which is harmless here as the file has no ORDER block.
    f.atoms.insert(f.atoms.begin() + 2, {"CA   B", 1, 10, 1.5f, 0.1f, 0.0f});
    Read off;
    ReadZef(off, f.Bytes());
    ASSERT_TRUE(off.ok);
    EXPECT_TRUE(Below<Conformation>(off.root()).empty());
    Read on;
    ReadZef(on, f.Bytes(), true);
    ASSERT_TRUE(on.ok);
    const auto conformations = Below<Conformation>(on.root());
    ASSERT_EQ(conformations.size(), 1u);
    EXPECT_EQ(conformations[0]->GetLabel(), "Conformation B");
}

TEST(ImportMerrowBlocks, CellCards)
{
    // The cards differ in one point each: complete, without the group, with a zero length, with a
    // length that is not a number. The import succeeds in all four cases and even the accepted
    // card leaves the "Corrupt" text, so the result tells success and the message does not.
    struct Case {
        const char* card;
        bool cell;
        const char* message;
    } cases[] = {
        {"CELL 10.0 11.0 12.0 90.0 90.0 120.0 1 1 P6", true, "Corrupt or illegitimate Merrow file!"},
        {"CELL 10.0 11.0 12.0 90.0 90.0 120.0 1 1", false, "Corrupt or illegitimate Merrow file!"},
        {"CELL 0.0 11.0 12.0 90.0 90.0 120.0 1 1 P6", false, "Unrecognizable CELL record."},
        {"CELL 10.0 11.0 nan 90.0 90.0 120.0 1 1 P1", false, "Corrupt or illegitimate Merrow file!"},
    };
    for (const Case& c : cases) {
        ZefFile f = Peptide();
        // The CELL card stands between two others, so the reader has to pass over a card it is not
        // looking for.
        f.blocks = {ZefFile::Cards({"SYMM X,Y,Z", c.card, "END"})};
        Read r;
        ReadZef(r, f.Bytes());
        ASSERT_TRUE(r.ok) << c.card;
        EXPECT_EQ(r.message, c.message);
        const auto cells = Below<Cell3d>(r.root());
        const auto molecules = Below<Molecule>(r.root());
        ASSERT_EQ(molecules.size(), 1u);
        if (!c.cell) {
            EXPECT_TRUE(cells.empty()) << c.card;
            EXPECT_EQ(molecules[0]->GetParent(), r.doc.GetTreeRoot());
            continue;
        }
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_NEAR(cells[0]->GetA(), 10, 1e-6);
        EXPECT_NEAR(cells[0]->GetC(), 12, 1e-6);
        EXPECT_NEAR(cells[0]->GetGamma(), 120, 1e-6);
        // An accepted cell comes between root and molecule; otherwise the molecule hangs from the
        // root directly.
        EXPECT_EQ(molecules[0]->GetParent(), cells[0]);
    }
}

// Every cut of the file fails cleanly or reads what came before a damaged optional block.
TEST(ImportMerrowDamage, CutsAndHugeCountsFailCleanly)
{
    ZefFile f = Peptide();
    f.blocks = {f.Orders({{2, 1, 2}}), ZefFile::Cards({"CELL 10 10 10 90 90 90 1 1 P1", "END"})};
    const std::string bytes = f.Bytes();
    // Steps of 7 share no factor with the four-byte words, so successive cuts fall at all four
    // offsets within a word. The first cut is an empty file.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        Read r;
        ReadZef(r, bytes.substr(0, cut));
        if (!r.ok) {
            EXPECT_EQ(r.root().GetNumChildren(), 0) << cut;
            // A cut inside the version field, such as the one at 21, must give this message too
            // and not the one about versions.
            EXPECT_EQ(r.message, "Corrupt or illegitimate Merrow file!");
        }
    }
    // Counts far beyond the file, and a text record above 81 bytes.
    std::string huge = bytes;
    // 2147483647 in big-endian order, the largest count that is still positive as a signed word.
    // The casts are needed because 0xFF does not fit a signed char inside braces.
    const char kLargest[4] = {0x7F, static_cast<char>(0xFF), static_cast<char>(0xFF), static_cast<char>(0xFF)};
    huge.replace(12, 4, kLargest, 4); // the atom count
    Read r;
    ReadZef(r, huge);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.root().GetNumChildren(), 0);
    std::string longText = bytes;
    // Past the header come the four bytes of the closing word, then the length of the first text
    // record, whose low byte is its fourth. The title's 12 becomes 82, one above the limit.
    longText[226 + 4 + 3] = 82;
    Read t;
    ReadZef(t, longText);
    EXPECT_FALSE(t.ok);
}

// Input of another kind fails at its header without the rest being read; a file past the input
// limit fails without being held whole.
TEST(ImportMerrowDamage, ZerosFailAtTheHeaderAndTheInputLimitHolds)
{
    const std::string zeros(std::size_t{64} << 20, '\0');
    Read r;
    ReadZef(r, zeros);
    EXPECT_FALSE(r.ok);
    // Zeros fill the version field as well, so the version is what gets reported, not a damaged
    // file.
    EXPECT_EQ(r.message, "Viewer is only able to read Merrow3.3 and Merrow98 files!");
    EXPECT_EQ(r.root().GetNumChildren(), 0);

    // A good header whose text records never end.
    const std::string header = Peptide().Bytes().substr(0, 226);
    Read z;
    // Eight zero bytes read as an empty text record, so this megabyte holds 131072 of them and no
    // "END". Only the end of the input can stop the loop.
    ReadZef(z, header + std::string(std::size_t{1} << 20, '\0'));
    EXPECT_FALSE(z.ok);
    EXPECT_EQ(z.message, "Corrupt or illegitimate Merrow file!");
    EXPECT_EQ(z.root().GetNumChildren(), 0);

    const std::string bytes = Peptide().Bytes();
    // One byte below the file's size is the smallest excess. The limit is static on CFile, so it
    // is put back right after the import, before any check and before the second read.
    CFile::SetInputLimit(bytes.size() - 1);
    Read over;
    ReadZef(over, bytes);
    CFile::SetInputLimit(CFile::kDefaultInputLimit);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.root().GetNumChildren(), 0);
    Read within;
    ReadZef(within, bytes);
    EXPECT_TRUE(within.ok);
}

TEST(ImportMerrowDamage, OddBlocksEndTheBlocksOnly)
{
    ZefFile f = Peptide();
    ZefBlock bvalue{"BVALUE", 10, {}};
    ZefFile::U32(bvalue.data, 0);
    ZefFile::U32(bvalue.data, 0xFFFFFFF0u); // a skip of 4 GB
    f.blocks = {bvalue, f.Orders({{2, 1, 2}})};
    Read r;
    ReadZef(r, f.Bytes());
    ASSERT_TRUE(r.ok);
    const auto atoms = OwnAtoms(r.root());
    ASSERT_EQ(atoms.size(), 10u);
    // The orders were never reached: the templates bond the atoms.
    const Bond* bond = atoms[0]->FindBond(atoms[1]);
    ASSERT_NE(bond, nullptr);
    // An applied item with code 2 would have made this bond Double.
    EXPECT_EQ(bond->GetType(), Bond::Single);

    ZefFile g = Peptide();
    // Only three residues exist, so the atom cannot be placed in one; it is kept and hangs from
    // the molecule itself.
    g.atoms[9].residue = 7; // outside 1..nres
    ZefBlock blanks{"CARDS", 1, {}};
    // Eight blanks take the place of the marker and six that of an 80-character card, so the card
    // is cut short by the end of the file.
    blanks.data = std::string(8, ' ') + std::string(6, ' '); // blank units up to the end
    g.blocks = {blanks};
    Read s;
    ReadZef(s, g.Bytes());
    ASSERT_TRUE(s.ok);
    const auto molecules = Below<Molecule>(s.root());
    ASSERT_EQ(molecules.size(), 1u);
    const auto all = OwnAtoms(s.root());
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[9]->GetParent(), molecules[0]);

    // The smallest integer as a residue or segment number names none either.
    ZefFile h = Peptide();
    h.wide = true;
    h.atoms[0].residue = INT32_MIN;
    h.residues[0].segment = INT32_MIN;
    Read t;
    ReadZef(t, h.Bytes());
    ASSERT_TRUE(t.ok);
    // Only atom 0 lost its residue. The residue that lost its segment still holds its other four
    // atoms, so their parent is not the molecule and they do not count.
    int inMolecule = 0;
    for (Atom3d* atom : OwnAtoms(t.root()))
        inMolecule += atom->GetParent()->IsA(Molecule::classType);
    EXPECT_EQ(inMolecule, 1);
}

} // namespace merrow_test
