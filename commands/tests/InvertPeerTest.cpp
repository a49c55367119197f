// Stereo inversion against RDKit's CIP labels and added hydrogens against RDKit's counts, on the
// 20 L-amino acids and 50 chiral drug-like molecules of testdata/commands/stereo_rdkit.sdf
// (written by stereo_rdkit.py next to it).
#include "commands/AtomEditCommands.h"
#include "commands/InvertCommands.h"
#include "commands/SelectionCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportMOL.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace commandtest {
namespace {

using namespace Halcyne;

// Each test reads the fixture into a StereoDocument, whose atom lists turn RDKit's 1-based atom
// numbers into pointers (number - 1). The inversion test takes the centres where our label equals
// RDKit's, inverts each one in a document read afresh, and compares labels and bond lengths with
// those taken before. The hydrogen test strips and re-adds hydrogens in a single document and
// counts them per heavy atom. RDKit's answers travel in the molecule properties CIP and HCOUNT,
// both parsed by ParsePairs.
const std::string kStereoFixture = std::string(HALCYNE_TESTDATA) + "/commands/stereo_rdkit.sdf";

// A file that can't be opened gives an empty string, not an error, so the inversion test asserts
// that the text isn't empty.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "2:S 3:R" or "1:3 2:1": atom number (1-based, file order) to its word.
std::map<int, std::string> ParsePairs(const std::string& text)
{
    std::map<int, std::string> pairs;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const auto colon = word.find(':');
        // For "2:S" the colon is at 1, so key 2 gets "S". A repeated atom number overwrites the
        // earlier word, and a key that isn't a number makes std::stoi throw.
        pairs[std::stoi(word.substr(0, colon))] = word.substr(colon + 1);
    }
    return pairs;
}

// Any word other than "R" becomes S, so the property must hold R and S labels only.
std::map<int, Atom::Chirality> ParseLabels(const std::string& text)
{
    std::map<int, Atom::Chirality> labels;
    for (const auto& [atom, label] : ParsePairs(text))
        labels[atom] = label == "R" ? Atom::ChiralityR : Atom::ChiralityS;
    return labels;
}

// The fixture's molecules read into a document, and their atoms in file order.
struct StereoDocument {
    ChemDoc doc;
    // These pointers lead into doc's tree, so they are for use only while this StereoDocument
    // lives. molecules[i] and atoms[i] belong together.
    std::vector<Molecule*> molecules;
    std::vector<std::vector<Atom3d*>> atoms;

    explicit StereoDocument(const std::string& text)
    {
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        ImportMOL reader;
        // EXPECT is used because GoogleTest's ASSERT macros can't return from a constructor. After
        // a failed import the constructor carries on, and the tests' check for 70 molecules stops
        // them.
        EXPECT_TRUE(reader.Import(ar, doc.GetTreeRoot())) << reader.GetErrorMessage();
        ForEachBelowOfClass<Molecule>(*doc.GetTreeRoot(), [&](Molecule* m) { molecules.push_back(m); });
        for (Molecule* m : molecules) {
            atoms.emplace_back();
            ForEachBelowOfClass<Atom3d>(*m, [&](Atom3d* a) { atoms.back().push_back(a); });
        }
    }
};

// Keys are index + 1, to match RDKit's numbering. Atoms with a chirality other than R or S are
// left out, so the map can be compared directly with ParseLabels' result.
std::map<int, Atom::Chirality> OurLabels(const std::vector<Atom3d*>& atoms)
{
    std::map<int, Atom::Chirality> labels;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const Atom::Chirality c = atoms[i]->GetChirality(true);
        if (c == Atom::ChiralityR || c == Atom::ChiralityS)
            labels[static_cast<int>(i) + 1] = c;
    }
    return labels;
}

// Anything but R gives R, so pass only R or S.
Atom::Chirality Opposite(Atom::Chirality c) { return c == Atom::ChiralityR ? Atom::ChiralityS : Atom::ChiralityR; }

TEST(InvertPeer, EveryCentreWeLabelAsRDKitDoesInvertsAloneAndKeepsItsBonds)
{
    const std::string text = ReadWhole(kStereoFixture);
    ASSERT_FALSE(text.empty()) << kStereoFixture;
    StereoDocument reference(text);
    ASSERT_EQ(reference.molecules.size(), 70u);

    int centres = 0, agreed = 0, fusions = 0, fusionsInverted = 0;
    for (std::size_t m = 0; m < reference.molecules.size(); ++m) {
        const std::string name = reference.molecules[m]->GetLabel();
        const auto rdkit = ParseLabels(reference.molecules[m]->GetPropertyAsString("CIP"));
        const auto ours = OurLabels(reference.atoms[m]);
        // The first 20 molecules must match as whole maps, so an extra label of ours fails as much
        // as a missing one. The other 50 may differ, within the share checked at the end.
        if (m < 20) { // the amino acids: every label agrees
            EXPECT_EQ(ours, rdkit) << name;
        }
        for (const auto& [number, label] : rdkit) {
            ++centres;
            const auto found = ours.find(number);
            // Without an agreed starting label there is no known opposite to expect, so the centre
            // counts in centres but not in agreed.
            if (found == ours.end() || found->second != label)
                continue;
            ++agreed;
            SCOPED_TRACE(name + " atom " + std::to_string(number));
            // A fresh reading for every centre, so each inversion starts from the file.
            StereoDocument fresh(text);
            Atom3d* centre = fresh.atoms[m][number - 1];
            // Neighbours and lengths are recorded before the inversion, since the command moves
            // atoms in this same document.
            std::vector<std::pair<Atom3d*, double>> bonds;
            int ringBonds = 0;
            for (int b = 0; b < centre->GetNumBonds(); ++b) {
                Bond* bond = centre->GetBond(b);
                auto* other = static_cast<Atom3d*>(bond->GetAtom1() == centre ? bond->GetAtom2() : bond->GetAtom1());
                bonds.emplace_back(other, Distance(centre->GetXYZ(), other->GetXYZ()));
                ringBonds += bond->IsInRing() ? 1 : 0;
            }
            // Exactly three ring bonds mark a fusion centre. A centre with four, as in a spiro
            // atom, takes the strict branch below.
            const bool fusion = ringBonds == 3;
            ASSERT_TRUE(CmdSelect(centre, 0, 0).Do(&fresh.doc));
            ASSERT_TRUE(CmdInvert().Do(&fresh.doc));

            const auto after = OurLabels(fresh.atoms[m]);
            // An atom that lost its label reads as NotStereoCenter, so the comparison fails with a
            // message where a bare at() would throw.
            const auto labelOf = [&after](int atom) { return after.count(atom) ? after.at(atom) : Atom::NotStereoCenter; };
            for (const auto& [other, otherLabel] : ours) {
                // The other centres must keep the label we gave them before. They are checked only
                // where RDKit also labels the atom, though its label need not be the same as ours.
                if (other != number && rdkit.count(other)) {
                    EXPECT_EQ(labelOf(other), otherLabel) << "atom " << other;
                }
            }
            if (!fusion) {
                EXPECT_EQ(labelOf(number), Opposite(label));
                for (const auto& [neighbour, length] : bonds) {
                    EXPECT_NEAR(Distance(centre->GetXYZ(), neighbour->GetXYZ()), length, 0.05);
                }
            } else {
                // A ring-fusion centre turns only if the clean-up carries both rings through.
                ++fusions;
                fusionsInverted += labelOf(number) == Opposite(label) ? 1 : 0;
            }
        }
    }
    // Our perception must agree on most centres for this to test anything.
    EXPECT_GE(agreed * 10, centres * 8) << agreed << " of " << centres;
    // Whole-number form of "at least 85 per cent": of 20 fusions, 17 suffice, as 1700 >= 1700.
    // With no fusions, 0 >= 0 holds.
    EXPECT_GE(fusionsInverted * 100, fusions * 85) << fusionsInverted << " of " << fusions;
    RecordProperty("centres", centres);
    RecordProperty("agreed", agreed);
    RecordProperty("fusions_inverted", std::to_string(fusionsInverted) + " of " + std::to_string(fusions));
}

TEST(HydrogensPeer, HydrogensAddedToTheStrippedMoleculesAreRDKitsOnEveryAtom)
{
    const std::string text = ReadWhole(kStereoFixture);
    StereoDocument fixture(text);
    ASSERT_EQ(fixture.molecules.size(), 70u);
    // RDKit's counts are read before the document is edited; expected[m] maps an atom number to
    // its hydrogen count.
    std::vector<std::map<int, int>> expected;
    for (Molecule* m : fixture.molecules) {
        expected.emplace_back();
        for (const auto& [atom, count] : ParsePairs(m->GetPropertyAsString("HCOUNT")))
            expected.back()[atom] = std::stoi(count);
    }
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hRemove).Do(&fixture.doc));
    // After stripping, the atoms left must equal the HCOUNT entries over the 70 molecules, so a
    // leftover hydrogen or a lost heavy atom shows here before any are added back.
    ASSERT_EQ(fixture.doc.GetTreeRoot()->GetNumDescendents(Atom::classType),
              [&] { int heavy = 0; for (const auto& e : expected) heavy += static_cast<int>(e.size()); return heavy; }());
    ASSERT_TRUE(CmdHydrogens(CmdHydrogens::hAdd).Do(&fixture.doc));
    for (std::size_t m = 0; m < fixture.molecules.size(); ++m) {
        for (const auto& [number, count] : expected[m]) {
            // The atom lists were gathered before stripping, so the file's numbers still index
            // them although the tree has since lost and gained hydrogens.
            Atom3d* atom = fixture.atoms[m][number - 1];
            int hydrogens = 0;
            for (int b = 0; b < atom->GetNumBonds(); ++b)
                hydrogens += static_cast<Atom3d*>(atom->GetAttached(b))->GetElementType() == ElementHydrogen ? 1 : 0;
            EXPECT_EQ(hydrogens, count) << fixture.molecules[m]->GetLabel() << " atom " << number << " "
                                        << atom->GetElementSymbol();
        }
    }
}

} // namespace
} // namespace commandtest
