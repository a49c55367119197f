// The importer base: preferences, default operations, reader helpers and the post-import
// pipeline (hidden conformations, hydrogens, charges, protein collections, unit cells).
#include "datamodel/measure/QueryOp.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CStrException.h"
#include "formats/ImportOptions.h"
#include "formats/Importer.h"
#include "formats/tests/FormatsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace Halcyne;
using formats_test::OptionsGuard;
using formats_test::TextArchive;

// An importer of a chosen type that opens the protected helpers to the tests.
class ProbeImporter : public Importer {
public:
    // The type steers the pipeline as well as the file filter: the aromaticity tests below pass
    // "pdb" to get the different treatment of PDB files.
    explicit ProbeImporter(std::string type = "mol") : m_type(std::move(type)) {}
    // Copies through the copy constructor, so state kept in the base, such as the last error
    // message, goes along.
    std::unique_ptr<Importer> Copy() const override { return std::make_unique<ProbeImporter>(*this); }
    // An exact comparison, so an importer of type "PDB" does not answer to "pdb".
    // DecisionsOnDrawingsAndAromaticity uses this.
    bool IsFileType(const std::string& type) const override { return type == m_type; }
    std::string GetFileType() const override { return m_type; }
    std::string GetFilterString() const override { return {}; }
    bool Test(CArchive&) override { return false; }

    using Importer::AddToAcidicSet;
    using Importer::AddToBasicSet;
    using Importer::AddToHydrophilicSet;
    using Importer::AddToHydrophobicSet;
    using Importer::MolNameFromArchive;
    using Importer::StrTokCopy;
    using Importer::WantsAromaticity;
    using Importer::WantsConversionTo3D;

private:
    std::string m_type;
};

// A residue with fixed table values.
class FixedResidue : public Residue {
public:
    // Overrides the two getters, so a test can choose values right at a bound instead of depending
    // on a residue table.
    FixedResidue(Object* parent, float hydrophobicity, float pKa)
        : Residue(parent), m_hydrophobicity(hydrophobicity), m_pKa(pKa)
    {
    }
    float GetHydrophobicity() const override { return m_hydrophobicity; }
    float GetResiduepKa() const override { return m_pKa; }

private:
    float m_hydrophobicity;
    float m_pKa;
};

TEST(ImportOptions, NewOptionsHoldTheDefaults)
{
    // Only the conversion to three dimensions and the atom display style start with something
    // other than false or 0.
    const ImportOptions options;
    EXPECT_FALSE(options.GetAddHydrogens());
    EXPECT_TRUE(options.GetConvert2DMoleculesTo3D());
    EXPECT_FALSE(options.GetCreateAnimation());
    EXPECT_FALSE(options.GetDisplayUnitCell());
    EXPECT_FALSE(options.GetPerceiveAromaticity());
    EXPECT_FALSE(options.GetReadSecondaryStructure());
    EXPECT_FALSE(options.GetUseAtomChargesFromFile());
    EXPECT_EQ(options.GetAtomDisplayStyle(), 1);
    EXPECT_EQ(options.GetProteinDisplayStyle(), 0);
    EXPECT_EQ(options.GetDnaRnaDisplayStyle(), 0);
}

TEST(ImportOptions, CopiesCarryAllTenValues)
{
    // Every value set here differs from its default, so one forgotten in a copy would show up as
    // the default at the end.
    ImportOptions a;
    a.SetAddHydrogens(true);
    a.SetConvert2DMoleculesTo3D(false);
    a.SetCreateAnimation(true);
    a.SetDisplayUnitCell(true);
    a.SetPerceiveAromaticity(true);
    a.SetReadSecondaryStructure(true);
    a.SetUseAtomChargesFromFile(true);
    a.SetAtomDisplayStyle(7);
    // A negative style has to come through unchanged, so neither the setter nor the copying may
    // limit the range.
    a.SetProteinDisplayStyle(-3);
    a.SetDnaRnaDisplayStyle(12);
    ImportOptions b;
    // Goes through assignment first and the copy constructor after it, so the checks on c cover
    // both.
    b = a;
    const ImportOptions c(b);
    EXPECT_TRUE(c.GetAddHydrogens());
    EXPECT_FALSE(c.GetConvert2DMoleculesTo3D());
    EXPECT_TRUE(c.GetCreateAnimation());
    EXPECT_TRUE(c.GetDisplayUnitCell());
    EXPECT_TRUE(c.GetPerceiveAromaticity());
    EXPECT_TRUE(c.GetReadSecondaryStructure());
    EXPECT_TRUE(c.GetUseAtomChargesFromFile());
    EXPECT_EQ(c.GetAtomDisplayStyle(), 7);
    EXPECT_EQ(c.GetProteinDisplayStyle(), -3);
    EXPECT_EQ(c.GetDnaRnaDisplayStyle(), 12);
}

TEST(ImportOptions, WorkingCopiesMeetTheCurrentPreferences)
{
    // The preferences are static in Importer and shared by all tests in the process, so each test
    // that changes them puts a guard first.
    OptionsGuard guard;
    ImportOptions working;
    // SetupOptions takes the current preferences into the object and UpdateOptions makes the
    // object's values current. Between the two calls, setters change the working copy alone.
    working.SetupOptions();
    working.SetAddHydrogens(true);
    working.SetProteinDisplayStyle(5);
    // Not made current: SetupOptions shows the current preferences again.
    working.SetupOptions();
    EXPECT_FALSE(working.GetAddHydrogens());
    EXPECT_EQ(working.GetProteinDisplayStyle(), 0);

    working.SetAddHydrogens(true);
    working.UpdateOptions();
    EXPECT_TRUE(Importer::GetAddHydrogens());
    ImportOptions fresh;
    // Set to the opposite of the current preference, so the true found afterwards can only come
    // from SetupOptions.
    fresh.SetAddHydrogens(false);
    fresh.SetupOptions();
    EXPECT_TRUE(fresh.GetAddHydrogens());

    // The static setter changes the current preference directly, without a working copy, and the
    // next SetupOptions sees it.
    Importer::SetDnaRnaDisplayStyle(4);
    fresh.SetupOptions();
    EXPECT_EQ(fresh.GetDnaRnaDisplayStyle(), 4);
}

TEST(Importer, BaseOperationsReportTheirMessages)
{
    ProbeImporter importer;
    TextArchive in("");
    Object parent(nullptr);
    // Both operations fail with a message of their own, and the message of the later failure
    // replaces the earlier one.
    EXPECT_FALSE(importer.Import(in.ar, &parent));
    EXPECT_EQ(importer.GetErrorMessage(), "Unimplemented importer");
    EXPECT_FALSE(importer.Export(in.ar, &parent));
    EXPECT_EQ(importer.GetErrorMessage(), "Unimplemented exporter");
    // The list already holds an entry, which shows that the type is appended and the list is not
    // cleared.
    std::vector<std::string> types{"a"};
    importer.AppendFileTypeFilter(types);
    EXPECT_EQ(types, (std::vector<std::string>{"a", "mol"}));
    EXPECT_FALSE(importer.IsBinary());
    EXPECT_FALSE(importer.IsFileGraphicFormat());
    EXPECT_FALSE(importer.IsExporter());
    // The copy keeps the message.
    EXPECT_EQ(importer.Copy()->GetErrorMessage(), "Unimplemented exporter");
}

TEST(Importer, MolNameFromArchiveTakesTheTitleUpperCased)
{
    // Only the last extension is cut, so a.b.c gives A.B, and a dot in a directory name does not
    // count as the start of an extension.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/set/benzene.mol", "BENZENE"},
        {"/data/a.b.c", "A.B"},
        {"water", "WATER"},
        {"/dotted.dir/water", "WATER"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The file is empty: the name comes from its path alone and nothing has to be read from
        // it.
        CMemFile file;
        file.SetFilePath(c.path);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ProbeImporter::MolNameFromArchive(ar), c.name) << c.path;
    }
    // An archive without a file has no path to ask for, and the answer is an empty name.
    CArchive noFile(nullptr, CArchive::load);
    EXPECT_EQ(ProbeImporter::MolNameFromArchive(noFile), "");
}

TEST(Importer, StrTokCopyCutsFieldsAndTrailingBlanks)
{
    // The length counts the terminator, so at most len - 1 characters are taken: ABCDEFG with 4
    // gives ABC. For "CA  XYZ" with 5 the four characters "CA  " are taken and then lose their
    // trailing blanks. Leading blanks stay, as in " N".
    const struct {
        const char* source;
        int len;
        const char* result;
    } cases[] = {
        {"CA  ", 5, "CA"},
        {"    ", 5, ""},
        {"CA  XYZ", 5, "CA"},
        {" N  ", 5, " N"},
        {"CA ", 8, "CA"},
        {"ABCDEFG", 4, "ABC"},
        {"AB", 1, ""},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The filler makes each written byte visible, so a terminator set one place too far would
        // be noticed.
        std::memset(buffer, '#', sizeof buffer);
        ProbeImporter::StrTokCopy(buffer, c.source, c.len);
        EXPECT_STREQ(buffer, c.result) << c.source << " " << c.len;
        // Nothing is written beyond the field.
        EXPECT_EQ(buffer[c.len], '#');
    }
    char untouched[2] = {'#', '#'};
    // A length of 0 leaves no room even for the terminator, so the buffer must stay untouched.
    ProbeImporter::StrTokCopy(untouched, "AB", 0);
    EXPECT_EQ(untouched[0], '#');
}

TEST(CStrException, ThrownByValueAndCopiedIntoBuffers)
{
    try {
        throw CStrException("Bad record in line 7");
    } catch (const CStrException& e) {
        // Nine bytes hold eight characters and the terminator, so the text is cut to "Bad reco"
        // while the exception itself keeps all of it.
        char buffer[9];
        // Starts at 99 so that the 0 found later shows that GetErrorMessage has written the help
        // value.
        unsigned help = 99;
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
        EXPECT_STREQ(buffer, "Bad reco");
        EXPECT_EQ(help, 0u);
        EXPECT_EQ(e.GetText(), "Bad record in line 7");
    }
}

// ---- post-processing

TEST(PostProcess, WithoutMoleculesOnlyDirectCellsAreStyled)
{
    OptionsGuard guard;
    for (const bool show : {false, true}) {
        Importer::SetDisplayUnitCell(show);
        Object parent(nullptr);
        auto* top = new Cell3d(&parent);
        // 7 is neither of the two styles that the pipeline sets, so an untouched cell can be told
        // from one set to 0 or 1.
        top->SetDisplayStyle(7);
        auto* group = new Object(&parent);
        // One level deeper, under a plain object. It keeps its 7, since without molecules only the
        // direct children of the parent are looked at.
        auto* deep = new Cell3d(group);
        deep->SetDisplayStyle(7);
        ProbeImporter().PostProcess(&parent);
        EXPECT_EQ(top->GetDisplayStyle(), show ? 1 : 0);
        EXPECT_EQ(deep->GetDisplayStyle(), 7);
        EXPECT_EQ(parent.GetNumChildren(), 2);
    }
}

TEST(PostProcess, ActiveConformationsAreHiddenInactiveOnesLeftAlone)
{
    Object parent(nullptr);
    auto* molecule = new Molecule(&parent);
    new Atom3d(molecule, "C");
    auto* active = new Conformation(molecule, false);
    auto* inactive = new Conformation(molecule, false);
    // Deactivating does not hide a conformation, so it is still visible at the end unless
    // PostProcess hides it.
    inactive->Deactivate();
    // Without this check the test could pass on a conformation that had been hidden from the
    // start.
    ASSERT_TRUE(active->IsVisible());
    ProbeImporter().PostProcess(&parent);
    EXPECT_FALSE(active->IsVisible());
    EXPECT_TRUE(inactive->IsVisible());
}

// Looks at direct children only, which is enough here because the tests put their atoms straight
// under the molecule.
int CountHydrogens(const Object& o)
{
    int n = 0;
    for (int i = 0; i < o.GetNumChildren(); ++i) {
        const auto* atom = dynamic_cast<const Atom*>(o.GetChild(i));
        if (atom != nullptr && atom->GetElementSymbol() == "H")
            ++n;
    }
    return n;
}

TEST(PostProcess, HydrogensAreAddedExceptInsideQueries)
{
    OptionsGuard guard;
    for (const bool add : {false, true}) {
        Importer::SetAddHydrogens(add);
        Object parent(nullptr);
        auto* plain = new Molecule(&parent);
        new Atom3d(plain, "C");
        // The second molecule lies inside a query, where an absent hydrogen is part of what is
        // drawn, so nothing may be filled in.
        auto* query = new QueryOp(&parent);
        auto* drawn = new Molecule(query);
        new Atom3d(drawn, "C");
        ProbeImporter().PostProcess(&parent);
        // A lone carbon has four free valences, so four hydrogens are expected when the preference
        // is on.
        EXPECT_EQ(CountHydrogens(*plain), add ? 4 : 0);
        EXPECT_EQ(CountHydrogens(*drawn), 0);
    }
}

TEST(PostProcess, ChargesFromTheFileAreKeptOrComputed)
{
    OptionsGuard guard;
    for (const bool fromFile : {true, false}) {
        Importer::SetUseAtomChargesFromFile(fromFile);
        Object parent(nullptr);
        auto* molecule = new Molecule(&parent);
        auto* o = new Atom3d(molecule, "O");
        auto* c = new Atom3d(molecule, "C");
        c->SetXYZ(Point3d(1.2, 0, 0));
        o->MakeBond(c, Bond::Double);
        // Both atoms start at the same positive charge, so a negative oxygen afterwards can only
        // be the result of a calculation.
        o->SetCharge(0.5);
        c->SetCharge(0.5);
        ProbeImporter().PostProcess(&parent);
        int32_t keep = 0;
        // GetProperty answers whether the property is there. It has to exist with the value 1 when
        // the file's charges are kept and to be absent when they are computed.
        EXPECT_EQ(molecule->GetProperty("KeepCharges", keep), fromFile);
        if (fromFile) {
            EXPECT_EQ(keep, 1);
            EXPECT_DOUBLE_EQ(o->GetCharge(), 0.5);
        } else {
            // Gasteiger: the oxygen of a carbonyl draws electrons.
            EXPECT_LT(o->GetCharge(), 0);
            EXPECT_GT(c->GetCharge(), 0);
        }
    }
}

TEST(PostProcess, DecisionsOnDrawingsAndAromaticity)
{
    OptionsGuard guard;
    Object parent(nullptr);
    auto* flat = new Molecule(&parent);
    flat->Set2D(true);
    auto* kept = new Molecule(&parent);
    kept->Set2D(true);
    // The property marks a molecule as three-dimensional although its 2D flag is set, and so
    // exempts it from the conversion. The third molecule has no flag and needs none either.
    kept->SetProperty("3DMol");
    auto* solid = new Molecule(&parent);
    EXPECT_TRUE(ProbeImporter::WantsConversionTo3D(*flat));
    EXPECT_FALSE(ProbeImporter::WantsConversionTo3D(*kept));
    EXPECT_FALSE(ProbeImporter::WantsConversionTo3D(*solid));

    Importer::SetPerceiveAromaticity(false);
    // The preference comes first: when it is off, no file type gets aromaticity. When it is on,
    // only the exact type "pdb" is left out, so "PDB" still gets it.
    EXPECT_FALSE(ProbeImporter("mol").WantsAromaticity());
    Importer::SetPerceiveAromaticity(true);
    EXPECT_TRUE(ProbeImporter("mol").WantsAromaticity());
    EXPECT_TRUE(ProbeImporter("PDB").WantsAromaticity());
    EXPECT_FALSE(ProbeImporter("pdb").WantsAromaticity());
}

// The whole road on a Kekule benzene ring: rings and aromaticity are perceived unless the file
// is a PDB file (rings only), and a flat drawing comes out in three dimensions.
TEST(PostProcess, RingsAromaticityAndDrawingsTo3D)
{
    OptionsGuard guard;
    Importer::SetPerceiveAromaticity(true);
    // Without added hydrogens and computed charges the molecule keeps its six carbons, and the
    // test sees the rings, the aromaticity and the conversion alone.
    Importer::SetAddHydrogens(false);
    Importer::SetUseAtomChargesFromFile(true);
    for (const char* type : {"mol", "pdb"}) {
        Object parent(nullptr);
        auto* molecule = new Molecule(&parent);
        molecule->Set2D(true);
        std::vector<Atom3d*> ring;
        // The angle step is a sixth of a turn in radians. In a regular hexagon the side equals the
        // radius, so neighbours start 1.4 apart.
        for (int k = 0; k < 6; ++k) {
            ring.push_back(new Atom3d(molecule, "C"));
            ring.back()->SetXYZ(Point3d(1.4 * std::cos(k * 1.0471975512), 1.4 * std::sin(k * 1.0471975512), 0));
        }
        std::vector<Bond*> bonds;
        // The remainder closes the ring by bonding atom 5 to atom 0. Even k gives double bonds,
        // 0-1, 2-3 and 4-5, and odd k the single bonds between them.
        for (int k = 0; k < 6; ++k)
            bonds.push_back(ring[k]->MakeBond(ring[(k + 1) % 6], k % 2 == 0 ? Bond::Double : Bond::Single));
        ProbeImporter(type).PostProcess(&parent);
        const bool aromatic = std::string(type) != "pdb";
        for (Bond* bond : bonds) {
            EXPECT_TRUE(bond->IsInRing()) << type;
            // Compares two truth values, so the PDB case also checks that no bond was turned
            // aromatic, although the ring itself is still recognised.
            EXPECT_EQ(bond->GetType() == Bond::Aromatic, aromatic) << type;
        }
        // The drawing was cleaned up in three dimensions: every coordinate finite, bonds near
        // their length.
        for (Atom3d* atom : ring) {
            const Point3d p = atom->GetXYZ();
            EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ())) << type;
        }
        // The range from 1.2 to 1.6 is wide enough for both outcomes: this bond is aromatic in the
        // first pass and stays double in the second.
        const double length = ring[0]->GetXYZ().Distance(ring[1]->GetXYZ());
        EXPECT_GT(length, 1.2) << type;
        EXPECT_LT(length, 1.6) << type;
    }
}

float FloatNearest(double value)
{
    return static_cast<float>(value);
}

TEST(PostProcess, ResidueBoundsCompareTheWidenedFloat)
{
    // The bounds are doubles and the residue's float is widened before the comparison. So the
    // float for 0.7 falls short of 0.7 and is not hydrophobic, while 0.7000001f is. A pKa of
    // exactly 7 is neither acidic nor basic, and 0 counts as no value, though -1 is acidic.
    const struct {
        float hydrophobicity;
        float pKa;
        bool hydrophobic, hydrophilic, acidic, basic;
    } cases[] = {
        {0.75f, 0.0f, true, false, false, false},
        {FloatNearest(0.7), 7.0f, false, false, false, false},    // 0.699999988...
        {FloatNearest(-2.4), 3.9f, false, true, true, false},     // -2.4000000954...
        {-2.0f, 10.5f, false, false, false, true},
        {0.7000001f, 6.99f, true, false, true, false},
        {0.0f, -1.0f, false, false, true, false},
    };
    for (const auto& c : cases) {
        Object parent(nullptr);
        auto& residue = *new FixedResidue(&parent, c.hydrophobicity, c.pKa);
        // A fresh set of collections for each case, so a size of 1 can only come from this
        // residue.
        NamedCollection phobic(nullptr, "Hydrophobic"), philic(nullptr, "Hydrophilic");
        NamedCollection acidic(nullptr, "Acidic"), basic(nullptr, "Basic");
        ProbeImporter::AddToHydrophobicSet(&residue, phobic);
        ProbeImporter::AddToHydrophilicSet(&residue, philic);
        ProbeImporter::AddToAcidicSet(&residue, acidic);
        ProbeImporter::AddToBasicSet(&residue, basic);
        EXPECT_EQ(phobic.GetSize() == 1, c.hydrophobic) << c.hydrophobicity;
        EXPECT_EQ(philic.GetSize() == 1, c.hydrophilic) << c.hydrophobicity;
        EXPECT_EQ(acidic.GetSize() == 1, c.acidic) << c.pKa;
        EXPECT_EQ(basic.GetSize() == 1, c.basic) << c.pKa;
        // A null residue is accepted and adds nothing: the sizes stay as they were after the first
        // calls.
        ProbeImporter::AddToHydrophobicSet(nullptr, phobic);
        ProbeImporter::AddToAcidicSet(nullptr, acidic);
        EXPECT_EQ(phobic.GetSize(), c.hydrophobic ? 1 : 0);
        EXPECT_EQ(acidic.GetSize(), c.acidic ? 1 : 0);
    }
}

// Searches the direct children and returns the first collection with that label, or null. The
// class is checked before the cast, because other children such as chains and atoms may carry any
// label.
const NamedCollection* CollectionNamed(const Molecule& molecule, const std::string& name)
{
    for (int i = 0; i < molecule.GetNumChildren(); ++i) {
        const Object* child = molecule.GetChild(i);
        if (child != nullptr && child->IsA(NamedCollection::classType) && child->GetLabel() == name)
            return static_cast<const NamedCollection*>(child);
    }
    return nullptr;
}

TEST(PostProcess, ProteinsGetSixNamedCollectionsEvenWhenEmpty)
{
    Object parent(nullptr);
    auto* protein = new Molecule(&parent);
    auto* chain = new AminoAcidChain(protein);
    auto* residue = new AminoAcid(chain);
    Atom3d* atoms[6];
    // The four backbone names come first, then two for the side chain. The lower-case "ca" is
    // there on purpose: names are compared with case, so it must not be taken for the backbone's
    // CA.
    const char* labels[6] = {"N", "CA", "C", "O", "CB", "ca"};
    for (int i = 0; i < 6; ++i) {
        // The first letter of the label serves as the element, so CA and CB become C. The
        // lower-case label needs its own branch, as its first letter would be "c".
        atoms[i] = new Atom3d(residue, labels[i][0] == 'c' ? "C" : std::string(labels[i], 1).c_str());
        atoms[i]->SetLabel(labels[i]);
        atoms[i]->SetXYZ(Point3d(10.0 * i, 0, 0));
    }
    // A nucleic acid in the same chain, whose atom carries the backbone label C. It must end up in
    // neither set, so the label alone does not decide.
    auto* base = new NucleicAcid(chain);
    auto* p = new Atom3d(base, "P");
    p->SetLabel("C");
    // Lies directly under the molecule and belongs to no residue, so its label O does not make it
    // part of the backbone.
    auto* water = new Atom3d(protein, "O");
    water->SetLabel("O");

    ProbeImporter().PostProcess(&parent);

    const char* names[6] = {"Backbone", "Sidechain", "Hydrophobic", "Hydrophilic", "Acidic", "Basic"};
    int first = -1;
    for (int i = 0; i < 6; ++i) {
        const NamedCollection* set = CollectionNamed(*protein, names[i]);
        // Stops the test when a collection is absent; the references taken further down depend on
        // it.
        ASSERT_NE(set, nullptr) << names[i];
        EXPECT_EQ(set->GetParent(), protein);
        if (i == 0)
            first = set->GetIndex();
        // The six collections have to follow one another without a gap, in the order of this list,
        // even those that stay empty.
        EXPECT_EQ(set->GetIndex(), first + i) << names[i];
    }
    const NamedCollection& backbone = *CollectionNamed(*protein, "Backbone");
    const NamedCollection& sidechain = *CollectionNamed(*protein, "Sidechain");
    EXPECT_EQ(backbone.GetSize(), 4);
    EXPECT_EQ(sidechain.GetSize(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(backbone.IsMember(atoms[i])) << labels[i];
    EXPECT_TRUE(sidechain.IsMember(atoms[4]));
    EXPECT_TRUE(sidechain.IsMember(atoms[5]));
    EXPECT_FALSE(backbone.IsMember(p));
    EXPECT_FALSE(sidechain.IsMember(p));
    EXPECT_FALSE(backbone.IsMember(water));
    // A bare amino acid without a table record: hydrophobicity and pKa 0.
    EXPECT_EQ(CollectionNamed(*protein, "Hydrophilic")->GetSize(), 0);
    EXPECT_EQ(CollectionNamed(*protein, "Acidic")->GetSize(), 0);
}

TEST(PostProcess, MoleculesWithoutChainsGetNoCollections)
{
    Object parent(nullptr);
    auto* molecule = new Molecule(&parent);
    // A residue directly under the molecule, without a chain between them, is not enough to make
    // the molecule a protein.
    new Residue(molecule);
    ProbeImporter().PostProcess(&parent);
    EXPECT_EQ(CollectionNamed(*molecule, "Backbone"), nullptr);
}

TEST(Importer, ImportChemDocReadsUnderTheTreeRoot)
{
    class RootRecorder : public ProbeImporter {
    public:
        // Takes the place of a real reader: it reads nothing, records the parent it was given and
        // reports success.
        bool Import(CArchive&, Object* parent) override
        {
            seen = parent;
            return true;
        }
        Object* seen = nullptr;
    } importer;
    ChemDoc doc;
    TextArchive in("");
    // The base ImportChemDoc passes the work to the virtual Import, so an importer that only knows
    // how to fill a parent object can read whole documents too. Its result is the one returned.
    EXPECT_TRUE(importer.ImportChemDoc(in.ar, doc));
    EXPECT_EQ(importer.seen, doc.GetTreeRoot());
}

} // namespace
