// Filtered selection and visibility, and the selection by radius: its text form, its rule at
// the edges (radius 0, objects without a position, the class filter) and, on a generated
// protein of 10^5 atoms, the atoms it selects against a brute-force test of the rule.
#include "commands/FilteredCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace commandtest {
namespace {

using namespace Halcyne;

// Each row gives the text and what Create must make of it, or that it must make nothing. A class
// is optional, and an object that was made is compared field by field.
TEST(SelectByRadiusText, ReadsKeywordRadiusAndClass)
{
    struct Case {
        // False means Create must return null, and then the remaining columns are not read.
        const char* text;
        bool made;
        bool outside;
        double radius;
        bool withClass;
    };
    // A missing keyword means inside. The keyword is accepted in upper case, and words after the
    // class are ignored, so "0 Bond extra words" still gives radius 0 with a class. Negative,
    // non-numeric and "nan" radii are refused, as are a keyword without a number and an unknown
    // class name.
    const Case cases[] = {
        {"4", true, false, 4, false},
        {"inside 4.5", true, false, 4.5, false},
        {"OUTSIDE 2.5 Atom", true, true, 2.5, true},
        {"0 Bond extra words", true, false, 0, true},
        {"", false, false, 0, false},
        {"-1", false, false, 0, false},
        {"abc", false, false, 0, false},
        {"nan", false, false, 0, false},
        {"inside", false, false, 0, false},
        {"4 NoSuchClass", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<CmdSelectByRadius> command = CmdSelectByRadius::Create(c.text);
        // The fatal form is needed here, because the checks further down dereference the command.
        ASSERT_EQ(command != nullptr, c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(command->GetOutside(), c.outside);
        EXPECT_DOUBLE_EQ(command->GetRadius(), c.radius);
        EXPECT_EQ(command->GetClassType() != 0, c.withClass);
    }
    EXPECT_EQ(CmdSelectByRadius::Create(nullptr), nullptr);
}

// Returns the labels in tree order, so a caller that compares them with a hand-written list has to
// sort both.
std::vector<std::string> SelectedLabels(const ChemDoc& doc)
{
    std::vector<std::string> labels;
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext())
        if (o->IsSelected())
            labels.push_back(o->GetLabel());
    return labels;
}

TEST(SelectFiltered, WithoutFiltersSelectsOrUnselectsEverything)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Everything);
    // Counted over the whole tree, so the selection must reach nested objects such as atoms and
    // not just the root's children.
    const int all = doc.GetTreeRoot()->GetNumDescendents();
    ASSERT_TRUE(CmdSelectFiltered(true).Do(&doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumSelected(TreeRoot::AllObjects), all);
    // Unselecting the atoms takes their containers out of the selection too.
    CmdSelectFiltered unselect(false);
    // The filter limits the command to atoms. That EtOH drops out as well follows from its atoms
    // being unselected, while shape1 matches nothing and stays selected.
    unselect.AddFilter(FilterType(Atom::classType));
    ASSERT_TRUE(unselect.Do(&doc));
    EXPECT_FALSE(Find(doc, "EtOH")->IsSelected());
    EXPECT_TRUE(Find(doc, "shape1")->IsSelected());

    CmdVisibleFiltered hide(false);
    hide.AddFilter(FilterType(Atom::classType));
    // The copy is run in place of the original, so both the hide flag and the filter list have to
    // survive copying. A lost filter would hide shape1 too.
    CmdVisibleFiltered copy(hide);
    ASSERT_TRUE(copy.Do(&doc));
    EXPECT_FALSE(Find(doc, "C1")->IsVisible());
    EXPECT_TRUE(Find(doc, "shape1")->IsVisible());
}

TEST(SelectByRadius, EdgesOfTheRule)
{
    struct Case {
        const char* name;
        const char* text;
        // Written in any order, since both lists are sorted before the comparison. For "1.0" the O
        // is at distance 0, the O - H6 middle at 0.475, the C2 - O middle at 0.716 and H6 at 0.95,
        // while C2 at 1.433 stays out. For "0.8 Bond" H6 is missing because it is no bond, and O
        // is there because it was selected already.
        std::vector<std::string> selected;
    };
    // Ethanol's O sits at (2, 1.35, 0); H6 is 0.95 from it, C2 1.433, the C2-O bond's middle
    // 0.716. A bond between two selected atoms is selected with them.
    const Case cases[] = {
        {"radius 0 keeps the centre", "0", {"O"}},
        {"a bond is a positioned object", "1.0", {"O", "O - H6", "H6", "C2 - O"}},
        {"class filter", "1.5 Atom", {"C2", "O", "H6", "C2 - O", "O - H6"}},
        {"bonds only", "0.8 Bond", {"O", "O - H6", "C2 - O"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command adds to the selection it finds, so each case needs a document of its own.
        ChemDoc doc;
        AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "EtOH");
        // The O alone is the centre from which the distances are measured.
        Find(doc, "O")->Select(false);
        ASSERT_TRUE(CmdSelectByRadius::Create(c.text)->Do(&doc));
        std::vector<std::string> selected = SelectedLabels(doc);
        std::vector<std::string> expected = c.selected;
        std::sort(selected.begin(), selected.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
    }
}

TEST(SelectByRadius, OutsideZeroTakesEverythingButTheCentresPositionsObjectsWithoutOneIncluded)
{
    ChemDoc doc;
    AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "EtOH");
    // A plain Object has no position, so no distance to a centre can be computed for it.
    Object* loose = new Object(doc.GetTreeRoot());
    loose->SetLabel("loose");
    Find(doc, "O")->Select(false);
    ASSERT_TRUE(CmdSelectByRadius::Create("outside 0")->Do(&doc));
    // An object without a position counts as outside for this form of the command.
    EXPECT_TRUE(loose->IsSelected());
    EXPECT_TRUE(Find(doc, "H6")->IsSelected());
    // O lies at distance 0, which is not outside radius 0, so the rule does not pick it. It is
    // selected only because it was before.
    EXPECT_TRUE(Find(doc, "O")->IsSelected()) << "the existing selection stays";
}

TEST(SelectByRadius, FailsWithoutASelectedPositionedObject)
{
    ChemDoc doc;
    AddEthanol(doc.GetTreeRoot(), Point3d(0, 0, 0), "EtOH");
    Object* loose = new Object(doc.GetTreeRoot());
    // Something is selected, but it has no position and so cannot serve as a centre. This differs
    // from an empty selection.
    loose->Select(false);
    CommandHistory history(doc);
    const std::string before = DumpDocument(doc);
    const std::unique_ptr<CmdSelectByRadius> command = CmdSelectByRadius::Create("3");
    // Suitability and execution must agree: the command is not offered, running it fails, and the
    // document dump stays the same.
    EXPECT_FALSE(command->IsSuitable(&doc));
    EXPECT_FALSE(history.Run(*command));
    EXPECT_EQ(DumpDocument(doc), before);
    Find(doc, "C1")->Select(false);
    // The same command object becomes suitable once an atom is selected, so the answer has to come
    // from the document's present state and not from the time of creation.
    EXPECT_TRUE(command->IsSuitable(&doc));
}

// 4 Å inside and outside a selected ligand in a protein of 10^5 atoms, against the rule tested
// pair by pair; a probe atom lies at exactly 4 Å from a ligand atom.
TEST(SelectByRadius, MatchesABruteForceTestOnALargeProtein)
{
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "outside" : "inside");
        ChemDoc doc;
        TreeRoot* root = doc.GetTreeRoot();
        realistic::AddProteinChain(root, 16700);
        Object* ligand = realistic::AddLigand(root);
        // The coordinates are whole numbers, so the distance from C8 to at4 is exactly 4 and its
        // square exactly 16, with no rounding. The other probe is at 4.001, whose square is about
        // 16.008, just past the limit.
        realistic::AddAtom(ligand, "C", "C8", Point3d(40, 0, 0));
        auto* probes = new Object(root);
        Atom3d* atFour = realistic::AddAtom(probes, "N", "at4", Point3d(44, 0, 0));
        Atom3d* beyond = realistic::AddAtom(probes, "N", "beyond", Point3d(40, 4.001f, 0));
        // Fails the test if the generated chain falls short of the size this comparison is meant
        // to cover.
        ASSERT_GE(root->GetNumDescendents(Atom::classType), 100000);
        ligand->Select(true);

        std::vector<Point3d> centres;
        OrdCollection selected;
        // The centres must be collected before the command runs, because it enlarges the
        // selection. Asking for Geometric objects takes in every selected object with a position,
        // not just atoms.
        root->GetSelectionSet(selected, Geometric::classType, TreeRoot::AllObjects);
        for (int i = 0; i < selected.GetNumItems(); ++i)
            centres.push_back(static_cast<Geometric*>(selected.GetAt(i))->GetXYZ());
        std::vector<const Object*> expected;
        DescendentIterator atoms(root, Atom::classType, false);
        while (const Object* o = atoms.GetNext()) {
            const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
            bool within = false;
            for (const Point3d& c : centres) {
                const double dx = p.GetX() - c.GetX(), dy = p.GetY() - c.GetY(), dz = p.GetZ() - c.GetZ();
                // Squared distances are compared with 4 * 4 = 16, and the comparison includes
                // equality, so an atom at exactly 4 is inside.
                within = within || dx * dx + dy * dy + dz * dz <= 16.0;
            }
            // For inside an atom must be within reach of some centre, for outside of none. Atoms
            // selected beforehand are expected either way, since the command keeps the existing
            // selection.
            if (within != outside || o->IsSelected())
                expected.push_back(o);
        }

        const std::unique_ptr<CmdSelectByRadius> command =
            CmdSelectByRadius::Create(outside ? "outside 4 Atom" : "inside 4 Atom");
        ASSERT_TRUE(command->Do(&doc));
        std::vector<const Object*> got;
        DescendentIterator after(root, Atom::classType, false);
        while (const Object* o = after.GetNext())
            if (o->IsSelected())
                got.push_back(o);
        // Both lists come from the same walk over the atoms, so their order agrees and the
        // pointers can be compared without sorting.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(atFour->IsSelected(), !outside);
        EXPECT_EQ(beyond->IsSelected(), outside);
        // Keeps the comparison from passing on two lists that agree but are nearly empty.
        EXPECT_GT(got.size(), 9u);
    }
}

} // namespace
} // namespace commandtest
