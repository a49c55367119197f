// The pharmacophore feature command: the parameter text, the text form, suitability, the
// ancestor below the root, every kind on a selection (through the history: do, undo and redo),
// and failures that leave the document as it was.
#include "commands/FeatureCommand.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// Each text goes through ReadParameters alone; no document is involved. A missing number reads as
// 0, and so does a word that is not a number.
TEST(FeatureCommand, ReadsUpToTwoNumbersAndAPercentFlag)
{
    struct Case {
        const char* text;
        float value1;
        float value2;
        bool percent;
    };
    // A word that is not a number still uses up its place: "abc 7" gives 0 and 7. A number with
    // letters after it counts up to the letters, so "3abc" gives 3. A third number is ignored, and
    // the percent sign counts after the number but not before it.
    const Case cases[] = {
        {"", 0, 0, false},
        {"   ", 0, 0, false},
        {"2.5", 2.5f, 0, false},
        {" 1.5   3 ", 1.5f, 3, false},
        {"1 2 3", 1, 2, false},
        {"40%", 40, 0, true},
        {"%40", 0, 0, false},
        {"-2.5", -2.5f, 0, false},
        {"3abc", 3, 0, false},
        {"abc 7", 0, 7, false},
        {"1e3x", 1000, 0, false},
        {"nan inf", 0, 0, false},
        {"1e400", 1e38f, 0, false},
        {"4\t5", 4, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CmdCreateFeature::Parameters p = CmdCreateFeature::ReadParameters(c.text);
        // In the table 1e38f is a marker for "larger than this", not an expected value. The
        // largest float is about 3.4e38, so it passes the comparison, where an equality test
        // against the marker would fail.
        if (c.value1 == 1e38f) {
            EXPECT_GT(p.value1, 1e38f) << "beyond a float: the largest float";
        } else {
            EXPECT_FLOAT_EQ(p.value1, c.value1);
        }
        EXPECT_FLOAT_EQ(p.value2, c.value2);
        EXPECT_EQ(p.percent, c.percent);
    }
}

TEST(FeatureCommand, TextFormSplitsTheKindAtTheFirstBlank)
{
    const std::unique_ptr<CmdCreateFeature> distance = CmdCreateFeature::Create("Distance 2.5 3.5");
    EXPECT_EQ(distance->GetKind(), "Distance");
    // The blank at the split stays in the parameters. That does no harm to the numbers, since
    // ReadParameters skips leading blanks, as " 1.5   3 " above shows.
    EXPECT_EQ(distance->GetParameters(), " 2.5 3.5");
    EXPECT_EQ(std::string(distance->GetName()), "Distance");
    EXPECT_EQ(distance->GetLabel(), "");
    const std::unique_ptr<CmdCreateFeature> plain = CmdCreateFeature::Create("QueryAtom");
    EXPECT_EQ(plain->GetKind(), "QueryAtom");
    EXPECT_EQ(plain->GetParameters(), "");
    // A null text still yields a command, one with an empty kind, and not a null pointer.
    EXPECT_EQ(CmdCreateFeature::Create(nullptr)->GetKind(), "");
}

// The using-declaration in the public part lets the tests call the base class's static function
// directly; no probe object is made.
class FeatureProbe : public CmdCreateFeature {
public:
    using CmdCreateFeature::FindParentUnderRoot;
};

TEST(FeatureCommand, FindsTheAncestorBelowTheRootAndFailsCleanly)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Annotations);
    Object* hydroxyl = Find(doc, "hydroxyl");
    // Three depths: an object inside the molecule climbs to the molecule, a direct child of the
    // root is its own answer, and null gives null.
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(hydroxyl), Find(doc, "EtOH"));
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(Find(doc, "EtOH")), Find(doc, "EtOH"));
    EXPECT_EQ(FeatureProbe::FindParentUnderRoot(nullptr), nullptr);

    CmdCreateFeature feature("Pointer", "1 2", "d");
    // Suitability follows the selection and not the kind. It is false with nothing selected and
    // true once C1 is, although "Pointer" is a kind the run then refuses.
    EXPECT_FALSE(feature.IsSuitable(&doc));
    Find(doc, "C1")->Select(false);
    EXPECT_TRUE(feature.IsSuitable(&doc));
    CommandHistory history(doc);
    const std::string before = DumpDocument(doc);
    EXPECT_FALSE(history.Run(feature));
    EXPECT_EQ(DumpDocument(doc), before);
}

// The one top object selected, or null.
Object* OnlySelected(const ChemDoc& doc)
{
    OrdCollection selected;
    doc.GetTreeRoot()->GetSelectionSet(selected, TreeRoot::TopObjects);
    // Zero and several selected objects both give null, so a caller that gets an object also knows
    // that nothing else is selected at the top level.
    return selected.GetSize() == 1 ? selected.GetAt(0) : nullptr;
}

// Gives the property of the first annotation directly below the feature. Deeper ones are not
// searched, and "None" stands for a feature without any, as the Location case expects.
std::string AnnotatedProperty(const Object& feature)
{
    for (int i = 0; i < feature.GetNumChildren(); ++i) {
        if (feature.GetChild(i)->IsA(AnnotationProperty::classType))
            return static_cast<const AnnotationProperty*>(feature.GetChild(i))->GetPropertyName();
    }
    return "None";
}

TEST(FeatureCommand, EveryKindOnItsSelection)
{
    struct Case {
        const char* kind;
        const char* parameters;
        std::vector<const char*> selected; // labels in the first ethanol; "bond" is C1-C2
        unsigned type;
        const char* property;
        const char* label; // expected label, null: not checked
    };
    // "dihedral" and "ANGLE" are spelled in other cases than the rest and still have to give their
    // feature, so kinds match without regard to case. Location is the exception for labels: it is
    // given "mine" like the others but ends up with "O", the label of the atom selected first.
    const Case cases[] = {
        {"dihedral", "-10 10", {"H1", "C1", "C2", "O"}, DihedralFeature::classType, "Range", "mine"},
        {"Line", "", {"C1", "C2", "O"}, LineFeature::classType, "Label", "mine"},
        {"Normal", "", {"C1", "C2", "O", "H1"}, NormalFeature::classType, "Label", "mine"},
        {"RingAromatic", "", {"C1", "C2", "O"}, RingAromaticFeature::classType, "Label", "mine"},
        {"Plane", "", {"C1", "C2", "O", "bond"}, PlaneFeature::classType, "Label", "mine"},
        {"ANGLE", "100 120", {"C1", "C2", "O"}, AngleFeature::classType, "Range", "mine"},
        {"Centroid", "", {"C1", "C2"}, CentroidFeature::classType, "Label", "mine"},
        {"Distance", "1.5 2", {"C1", "O"}, DistanceFeature::classType, "Range", "mine"},
        {"ExclusionSphere", "-2", {"C1", "C2"}, ExclusionFeature::classType, "Label", "mine"},
        {"PointOffset", "50%", {"C1", "O"}, PointOffsetFeature::classType, "Label", "mine"},
        {"Point", "", {"O"}, PointFeature::classType, "Type", "mine"},
        {"Location", "-1.5", {"O", "bond", "C1"}, LocationFeature::classType, "None", "O"},
        {"Acceptor", "", {"O"}, AcceptorFeature::classType, "Label", "mine"},
        {"Donor", "", {"H6"}, DonorFeature::classType, "Label", "mine"},
        {"Shape", "", {"C1", "C2", "O"}, ShapeFeature::classType, "Label", "mine"},
        {"QueryAtom", "C N", {"O"}, QueryAtom::classType, "List", "mine"},
        {"QueryBond", "Single ", {"bond"}, QueryBond::classType, "List", "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        for (const char* label : c.selected) {
            // GetBond(0) is the C1-C2 bond just as long as the fixture makes that bond first on
            // C1. Reordering the bonds there would change what the "bond" cases select.
            Object* o = std::string(label) == "bond" ? static_cast<Atom3d*>(Find(doc, "C1"))->GetBond(0) : Find(doc, label);
            ASSERT_NE(o, nullptr) << label;
            // Selected directly and not through the history, so the selection is part of the
            // starting state and the single Undo below does not have to take it back.
            o->Select(false);
        }
        CommandHistory history(doc);
        const std::string before = DumpDocument(doc);
        CmdCreateFeature command(c.kind, c.parameters, "mine");
        ASSERT_TRUE(history.Run(command));
        // Succeeds if the new feature is the one top object selected, so the command must have
        // replaced the selection of atoms it started from.
        Object* feature = OnlySelected(doc);
        ASSERT_NE(feature, nullptr);
        // Compares the class itself and not IsA, so a feature of a derived class would not pass
        // for its base.
        EXPECT_EQ(feature->GetClassType(), c.type);
        EXPECT_EQ(AnnotatedProperty(*feature), c.property);
        if (c.label != nullptr) {
            EXPECT_EQ(feature->GetLabel(), c.label);
        }
        // The first ethanol now hangs below the query; the second stays at the top.
        Object* query = Find(doc, "EtOH")->GetParent();
        ASSERT_NE(query, nullptr);
        EXPECT_TRUE(query->IsA(Query::classType));
        EXPECT_EQ(query->GetParent(), doc.GetTreeRoot());
        EXPECT_EQ(Find(doc, "EtOH2")->GetParent(), doc.GetTreeRoot());
        const std::string after = DumpDocument(doc);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(DumpDocument(doc), before);
        // The redo has to rebuild both the feature and the query above the molecule, since the
        // dump covers the move of the molecule as well.
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(DumpDocument(doc), after);
    }
}

// The first three runs share one document and build on each other, so their order matters: the
// second relies on the query the first one made. The failures then use a new document each.
TEST(FeatureCommand, ValuesPlacesAndFailures)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Find(doc, "C1")->Select(false);
    Find(doc, "C2")->Select(false);
    CommandHistory history(doc);
    CmdCreateFeature exclusions("ExclusionSphere", "-2.5", "");
    ASSERT_TRUE(history.Run(exclusions));
    auto* last = dynamic_cast<ExclusionFeature*>(OnlySelected(doc));
    ASSERT_NE(last, nullptr);
    // The parameter is -2.5 and the radius 2.5: the sign is dropped. Two spheres are made, one per
    // atom, but just one of them is left selected, or OnlySelected would have given null.
    EXPECT_FLOAT_EQ(last->GetRadius(), 2.5f);
    Object* query = last->GetParent();
    EXPECT_EQ(query->GetNumChildren(), 3); // two spheres and the molecule
    EXPECT_EQ(query->GetLabel(), "QueryRoot");

    // A second run finds the query; a centroid goes below the first atom's parent (the first
    // ethanol is below the query now: its atoms come after the second ethanol's).
    Object* atomParent = Find(doc, "C1")->GetParent();
    Find(doc, "C1")->Select(false);
    Find(doc, "C2")->Select(false);
    CmdCreateFeature centroid("Centroid", "", "");
    ASSERT_TRUE(history.Run(centroid));
    ASSERT_NE(OnlySelected(doc), nullptr);
    EXPECT_EQ(OnlySelected(doc)->GetParent(), atomParent);
    // Counted over the whole tree: still one query after two runs, so the second one used what was
    // there.
    EXPECT_EQ(doc.GetTreeRoot()->GetNumDescendents(Query::classType), 1);

    // Ranges from the parameters.
    Find(doc, "C1")->Select(false);
    Find(doc, "O")->Select(false);
    CmdCreateFeature distance("distance", "3.5", "");
    ASSERT_TRUE(history.Run(distance));
    auto* range = dynamic_cast<DistanceFeature*>(OnlySelected(doc));
    ASSERT_NE(range, nullptr);
    EXPECT_FLOAT_EQ(range->GetLower(), 3.5f);
    // With one number given, the second reads as 0 and becomes the upper end as it is. It is not
    // raised to the lower one.
    EXPECT_FLOAT_EQ(range->GetUpper(), 0.0f);

    // Failures: no atom for the first-atom kinds, no bond, an unknown kind. A query made by the
    // failing run goes again; an empty query the document had stays.
    struct Failure {
        const char* kind;
        const char* selected;
    };
    for (const Failure& f : {Failure{"Acceptor", "EtOH2"}, Failure{"QueryBond", "O"}, Failure{"Pointer", "O"},
                             Failure{"Location", "EtOH2"}}) {
        SCOPED_TRACE(f.kind);
        ChemDoc fresh;
        BuildFixture(fresh, Fixture::Molecule);
        // The molecule alone selected gives no atom to the kinds that reduce to atoms.
        Find(fresh, f.selected)->Select(false);
        // The Acceptor run alone starts with an empty query already in the tree, which the failing
        // command has to leave there. The other three start without one, so a query left behind by
        // them would change the dump.
        if (std::string(f.kind) == "Acceptor")
            new Query(fresh.GetTreeRoot());
        CommandHistory freshHistory(fresh);
        // Taken after the query was added, so that query counts as part of the state to keep.
        const std::string before = DumpDocument(fresh);
        const int entries = freshHistory.GetNumEntries();
        CmdCreateFeature command(f.kind, "", "");
        EXPECT_FALSE(freshHistory.Run(command));
        EXPECT_EQ(DumpDocument(fresh), before);
        // A refused command leaves no entry, so a later Undo would not meet a step that did
        // nothing.
        EXPECT_EQ(freshHistory.GetNumEntries(), entries);
    }
}

// A query inside the molecule it would receive: the molecule stays where it is rather than
// going below its own descendant.
TEST(FeatureCommand, AQueryInsideTheMoleculeNeverReceivesIt)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Object* ethanol = Find(doc, "EtOH");
    // In the other tests the molecule is moved below the query. Here that would make EtOH a child
    // of its own descendant and cut the pair off from the root in a loop.
    auto* inner = new Query(ethanol);
    Find(doc, "O")->Select(false);
    CommandHistory history(doc);
    CmdCreateFeature point("Point", "", "");
    ASSERT_TRUE(history.Run(point));
    // The existing query is still used for the new feature, even though the molecule around it
    // cannot be moved into it.
    EXPECT_EQ(OnlySelected(doc)->GetParent(), inner);
    EXPECT_EQ(ethanol->GetParent(), doc.GetTreeRoot());
}

} // namespace
} // namespace commandtest
