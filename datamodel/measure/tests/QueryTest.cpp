// The query root, logic nodes, query atoms, query bonds and query points: identity through the
// QueryFeature interface, lists, text properties, the "Or" visibility rule and the rings.
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/QueryPoint.h"

#include "core/DisplayList3D.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halcyne {
namespace {

using geomtest::ExpectPointNear;
using StructureTest::AddAtom;

// Matches the name exactly, including case, and answers null when it is not listed. The pointer
// leads into the given array, so it is no longer valid once the array is cleared or refilled.
const ObjectProperty* FindListed(const ObjectPropertyArray& properties, const std::string& name)
{
    for (const ObjectProperty& p : properties) {
        if (p.GetName() == name)
            return &p;
    }
    return nullptr;
}

TEST(QueryTest, RootIsLabelledAndIsNoTerm)
{
    // Declared before the objects placed in it, so it is destroyed last. The three roots cover
    // creation without a parent, with a parent and by class name.
    auto holder = StructureTest::MakeHolder();
    Query free;
    auto* child = new Query(holder.get());
    std::unique_ptr<CObject> byName = RuntimeMap::CreateObject("Query");
    ASSERT_NE(byName, nullptr);
    // The casts give all three one pointer type for the list. The dynamic cast may answer null for
    // an object of another kind, which the first check in the loop catches.
    for (const Object* q : {static_cast<const Object*>(&free), static_cast<const Object*>(child),
                            dynamic_cast<const Object*>(byName.get())}) {
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->GetLabel(), "QueryRoot");
        EXPECT_FALSE(q->IsA(QueryFeature::classType));
    }
    EXPECT_EQ(child->GetParent(), holder.get());
}

TEST(QueryTest, EveryTermAnswersForTheWholeObject)
{
    auto holder = StructureTest::MakeHolder();
    auto atoms = StructureTest::AddChain(holder.get(), 2);
    auto* atomTerm = new QueryAtom(atoms[0], QueryOp::Or);
    auto* bondTerm = new QueryBond(atoms[0]->GetBond(0));
    auto* point = new QueryPoint(holder.get(), QueryOp::And);
    // Asking through the interface pointer must reach the overrides of the complete object: the
    // answers are those of QueryAtom, including its bases on the QueryOp side.
    const QueryFeature* asFeature = atomTerm;
    EXPECT_STREQ(asFeature->GetClassName(), "XXQueryAtom");
    EXPECT_EQ(asFeature->GetClassType(), QueryAtom::classType);
    EXPECT_TRUE(asFeature->IsA(QueryOp::classType));
    for (const Object* term : {static_cast<const Object*>(atomTerm), static_cast<const Object*>(bondTerm),
                               static_cast<const Object*>(point)})
        EXPECT_TRUE(term->IsA(QueryFeature::classType)) << term->GetClassName();
    EXPECT_TRUE(atomTerm->IsA(Geometric3d::classType));
    EXPECT_TRUE(bondTerm->IsA(GeometryMonitor::classType));
    EXPECT_TRUE(point->IsA(QueryOp::classType));

    // A bare logic node has geometry but is not a query term, although the query point, which is
    // also a QueryOp, is one. A plain distance monitor is no term either.
    auto* logic = new QueryOp(holder.get(), QueryOp::And);
    auto* monitor = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
    EXPECT_FALSE(logic->IsA(QueryFeature::classType));
    EXPECT_TRUE(logic->IsA(Geometric3d::classType));
    EXPECT_FALSE(monitor->IsA(QueryFeature::classType));

    // A plain interface knows its own type only; deleting through it deletes the whole term.
    QueryFeature plain;
    EXPECT_TRUE(plain.IsA(QueryFeature::classType));
    EXPECT_FALSE(plain.IsA(QueryOp::classType));
    // The interface's own suggestion reports success and leaves the text as it was, so callers
    // must set it beforehand.
    std::string text = "kept";
    EXPECT_TRUE(QueryFeature::SuggestedValue(OrdCollection(), text));
    EXPECT_EQ(text, "kept");
    const int children = holder->GetNumChildren();
    // Deleting through a second base class needs a virtual destructor. The child count falling by
    // one shows that the whole object was destroyed and left its parent; the pointer must not be
    // used afterwards.
    delete static_cast<QueryFeature*>(point);
    EXPECT_EQ(holder->GetNumChildren(), children - 1);
}

TEST(QueryTest, HierarchyLedByTheInterfaceMakesTheNearestClass)
{
    EXPECT_EQ(RuntimeMap::CreateObject("QueryFeature"), nullptr);
    ClassHierarchy hierarchy;
    // The class added last names the hierarchy. QueryFeature cannot be created by name, so
    // creation falls back to QueryOp, the nearest class that can.
    hierarchy.AddClass("QueryOp");
    hierarchy.AddClass("QueryFeature");
    ASSERT_EQ(hierarchy.GetClassName(), "QueryFeature");
    const std::unique_ptr<CObject> made = hierarchy.CreateMostKnownDerivedObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(dynamic_cast<QueryOp*>(made.get()) != nullptr);
}

TEST(QueryTest, LogicNodeProperties)
{
    auto holder = StructureTest::MakeHolder();
    // Lives on the stack under a parent; it is destroyed before the holder and takes itself out of
    // it.
    QueryOp node(holder.get());
    ObjectPropertyArray listed;
    node.GetProperties(listed);
    ASSERT_NE(FindListed(listed, "Query Logic"), nullptr);
    EXPECT_EQ(FindListed(listed, "Query Logic")->GetStringValue(), "NoOp");
    // Root is not listed while it is false, and a property without a value is not listed either;
    // both appear once set.
    EXPECT_EQ(FindListed(listed, "Root"), nullptr);
    EXPECT_EQ(FindListed(listed, "XYZ"), nullptr);
    std::vector<std::string> allowed;
    FindListed(listed, "Query Logic")->GetAllValues(allowed);
    EXPECT_EQ(allowed, (std::vector<std::string>{"And", "Or", "Exclude", "Fit", "NoOp"}));

    struct Case {
        const char* name;
        const char* value;
        bool accepted;
        const char* reads;
    };
    // The rows run in order on one node, so a refused value shows what the previous row left. NoOp
    // is among the allowed values yet is refused as text, and the node still reads "Or". Names and
    // operators ignore case. Any text other than true clears Root. Numbers use the leading part,
    // so "-2.25xyz" gives -2.250 and "abc" gives 0, but nan, inf and 1e39, which is too large for
    // a float, are refused.
    const Case cases[] = {
        {"Query Logic", "or", true, "Or"},        {"Query Logic", "NoOp", false, "Or"},
        {"query logic", "EXCLUDE", true, "Exclude"}, {"Root", "TRUE", true, "True"},
        {"Root", "yes", true, "False"},           {"Intercept", "1.5", true, "   1.500"},
        {"Intercept", "abc", true, "   0.000"},   {"Intercept", "nan", false, "   0.000"},
        {"Minimum Fit", "inf", false, ""},        {"Minimum Fit", "1e39", false, ""},
        {"Minimum Fit", "-2.25xyz", true, "  -2.250"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(node.SetPropertyFromString(c.name, c.value), c.accepted) << c.name << " " << c.value;
        EXPECT_EQ(node.GetPropertyAsString(c.name), c.reads) << c.name << " " << c.value;
    }
    // The rows above ended with Root false after "yes", so it is set again. The list must be
    // cleared first, and pointers found in it earlier are no longer valid.
    node.SetRoot(true);
    listed.clear();
    node.GetProperties(listed);
    ASSERT_NE(FindListed(listed, "Root"), nullptr);
    EXPECT_EQ(FindListed(listed, "Root")->GetStringValue(), "True");
    EXPECT_NE(FindListed(listed, "Intercept"), nullptr);
    EXPECT_EQ(FindListed(listed, "Present"), nullptr);
    // An unset property can still be asked for by name; it comes back without a value rather than
    // as an error.
    EXPECT_FALSE(node.GetPropertyAsObjectProperty("Present").HasValue());
    EXPECT_TRUE(node.SetPropertyFromString("Present", "A1"));
    EXPECT_EQ(node.GetPropertyAsString("Present"), "A1");
    EXPECT_TRUE(node.GetPropertyAsObjectProperty("Present").HasValue());

    // The value 9 has no name: the property reads as empty text, while GetOp leaves the caller's
    // string untouched.
    node.SetOp(static_cast<QueryOp::OpType>(9));
    EXPECT_EQ(node.GetPropertyAsString("Query Logic"), "");
    std::string text = "before";
    node.GetOp(text);
    EXPECT_EQ(text, "before");
}

TEST(QueryTest, ShowingAnOrNodeHidesItsLogicChildren)
{
    auto holder = StructureTest::MakeHolder();
    // Two kinds of children hang under the Or node: a logic node with a point below it, and a
    // plain object that is hidden by hand. Showing the Or node treats them in opposite ways.
    auto* orNode = new QueryOp(holder.get(), QueryOp::Or);
    auto* logic = new QueryOp(orNode, QueryOp::And);
    auto* below = new QueryPoint(logic, QueryOp::NoOp);
    auto* other = new Object(orNode);
    other->SetInvisible(false);
    // Already visible: nothing below changes.
    orNode->SetVisible(true);
    EXPECT_TRUE(logic->IsVisible());
    EXPECT_FALSE(other->IsVisible());
    // The rule applies only on the change from hidden to visible, so the node is hidden first.
    // Showing it then hides the logic child and the point below that, while the plain child
    // becomes visible.
    orNode->SetInvisible(false);
    orNode->SetVisible(true);
    EXPECT_TRUE(orNode->IsVisible());
    EXPECT_FALSE(logic->IsVisible());
    EXPECT_FALSE(below->IsVisible());
    EXPECT_TRUE(other->IsVisible());
}

TEST(QueryTest, ArchiveKeepsTheLowByteOfTheOperator)
{
    TreeRoot root;
    auto* written = new QueryAtom(AddAtom(&root, "N"), QueryOp::Exclude);
    // Replaces the Exclude given at construction. Only the low byte is stored: 0x102 & 0xFF =
    // 0x02, which reads back as Or.
    written->SetOp(static_cast<QueryOp::OpType>(0x102));
    written->SetRoot(true);
    written->SetList("N O ");
    CMemFile file;
    {
        // The inner block ends the storing archive before the bytes are taken out of the file.
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&root);
    }
    const std::vector<uint8_t> bytes = file.Detach();
    // Reads from the vector above, which therefore has to outlive both the file and the loading
    // archive.
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CObject> read = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
    auto* readRoot = dynamic_cast<TreeRoot*>(read.get());
    ASSERT_NE(readRoot, nullptr);
    ASSERT_EQ(readRoot->GetNumChildren(), 1);
    // The term was created on the nitrogen, so it is found one level down: the root's child is the
    // atom, and the atom's child is the term.
    ASSERT_EQ(readRoot->GetChild(0)->GetNumChildren(), 1);
    auto* term = dynamic_cast<QueryAtom*>(readRoot->GetChild(0)->GetChild(0));
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(term->GetOp(), QueryOp::Or);
    EXPECT_TRUE(term->GetRoot());
    EXPECT_EQ(term->GetList(), "N O ");
}

TEST(QueryTest, AtomListsKeepKnownElements)
{
    auto holder = StructureTest::MakeHolder();
    QueryAtom term(AddAtom(holder.get(), "C"), QueryOp::Or);
    struct Case {
        const char* text;
        bool accepted;
        const char* list;
    };
    // Each row starts from the list the previous one left. Blank text and any spelling of "any"
    // give "Any"; known elements are put in standard case with a space after each. Unknown entries
    // are dropped, so "N Q,,O" becomes "N O ", but a text with no known element is refused and the
    // old list stays, as "Q" shows.
    const Case cases[] = {
        {" c, n ", true, "C N "}, {"", true, "Any"},          {"   ", true, "Any"},
        {"ANY", true, "Any"},     {"CL", true, "Cl "},         {"Carbon", true, "C "},
        {"Q", false, "C "},       {"N Q,,O", true, "N O "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term.SetPropertyFromString("List", c.text), c.accepted) << c.text;
        EXPECT_EQ(term.GetList(), c.list) << c.text;
    }
}

TEST(QueryTest, QueryAtomStandsOnItsAtom)
{
    auto holder = StructureTest::MakeHolder();
    Atom3d* atom = AddAtom(holder.get(), "N", Point3d(1, 2, 3));
    auto* term = new QueryAtom(atom, QueryOp::Or);
    EXPECT_EQ(term->GetParent(), atom);
    ExpectPointNear(term->GetXYZ(), Point3d(1, 2, 3));
    EXPECT_EQ(term->GetDisplayStyle(), 1);
    EXPECT_EQ(term->GetLabel(), "QueryAtom");
    EXPECT_EQ(term->GetColor().GetRGB(), Color(0, 255, 0, 0).GetRGB());
    // Rings of radius 1.1 times the atom's label distance, at least 0.3; the label point above.
    const double labelDistance = Distance(atom->GetXYZ(), atom->GetAnnotationXYZ());
    // Worked example: a label distance of 0.5 gives rings of radius 0.55 and a label 0.5 above the
    // atom. A distance of 0.2 gives 0.22 for the rings, so 0.3 applies to both.
    const double r = std::max(1.1 * labelDistance, 0.3);
    ExpectPointNear(term->GetAnnotationXYZ(), Point3d(1, 2, 3 + std::max(labelDistance, 0.3)));
    DisplayList3D list;
    term->Display(list);
    ASSERT_EQ(list.GetNumArcs(), 3);
    ExpectPointNear(list.GetArc(0).GetStart(), Point3d(1 + r, 2, 3));
    ExpectPointNear(list.GetArc(2).GetStart(), Point3d(1, 2 + r, 3));
    ExpectPointNear(list.GetArc(1).GetNormal(), Point3d::kVector);
    EXPECT_EQ(list.GetArc(0).GetNumPoints(), 21);

    // Creation needs exactly one atom in the selection: none is refused, an added bond does not
    // matter, and a second atom is refused.
    OrdCollection selection;
    EXPECT_FALSE(QueryAtom::CanCreate(selection));
    selection.Add(atom);
    std::string suggested;
    EXPECT_TRUE(QueryAtom::SuggestedValue(selection, suggested));
    EXPECT_EQ(suggested, "N ");
    Atom3d* second = AddAtom(holder.get(), "C");
    atom->MakeBond(second, Bond::Single);
    selection.Add(atom->GetBond(0));
    EXPECT_TRUE(QueryAtom::CanCreate(selection));
    selection.Add(second);
    EXPECT_FALSE(QueryAtom::CanCreate(selection));
}

TEST(QueryTest, BondListsTakeBondWordsAsWritten)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* list;
    };
    // Stricter than the atom lists: one unknown word refuses the whole text, and blank text is
    // refused instead of meaning any. The words match without regard to case but are kept as
    // typed. Commas and spaces both separate, and empty entries are skipped.
    const Case cases[] = {
        {"single,AROMATIC", true, "single AROMATIC "},
        {"Single quadruple", false, "single AROMATIC "},
        {"Any", true, "Any "},
        {"  ", false, "Any "},
        {" , ", false, "Any "},
        {"Triple,, double", true, "Triple double "},
    };
    auto holder = StructureTest::MakeHolder();
    auto atoms = StructureTest::AddChain(holder.get(), 2);
    QueryBond* term = new QueryBond(atoms[0]->GetBond(0));
    for (const Case& c : cases) {
        EXPECT_EQ(term->SetPropertyFromString("list", c.text), c.accepted) << c.text;
        EXPECT_EQ(term->GetList(), c.list) << c.text;
    }
    // The selection holds an atom and no bond, which yields the default suggestion.
    OrdCollection one;
    one.Add(atoms[0]);
    std::string suggested;
    EXPECT_TRUE(QueryBond::SuggestedValue(one, suggested));
    EXPECT_EQ(suggested, "Single double");
}

TEST(QueryTest, QueryBondFollowsItsBond)
{
    auto holder = StructureTest::MakeHolder();
    // Three atoms along x, 1.5 apart, so the bonds have their midpoints at 0.75 and 2.25.
    auto atoms = StructureTest::AddChain(holder.get(), 3);
    Bond* bond = atoms[0]->GetBond(0);
    // Given the bond itself as what to watch, the term watches the bond's two atoms instead, hence
    // two items with the first atom leading.
    auto* term = new QueryBond(bond, bond, "Single ");
    EXPECT_EQ(term->GetLabel(), "QueryBond");
    EXPECT_EQ(term->GetParent(), bond);
    ASSERT_EQ(term->GetNumItemsMonitoring(), 2);
    EXPECT_EQ(term->GetItem(0), atoms[0]);
    ExpectPointNear(term->GetXYZ(), Point3d(0.75, 0, 0));
    ExpectPointNear(term->GetAnnotationXYZ(), Point3d(0.75, 0, bond->GetDisplaySize() + 0.1));

    // Rings at 0.2, 0.4 and 0.6 of the way from the second atom.
    DisplayList3D list;
    term->Display(list);
    ASSERT_EQ(list.GetNumArcs(), 3);
    // Counting from the second atom at x = 1.5, a fifth of the bond is 0.3, so the centres lie at
    // 1.2, 0.9 and 0.6.
    for (int i = 0; i < 3; ++i)
        ExpectPointNear(list.GetArc(i).GetCenter(), Point3d(1.5 - 0.3 * (i + 1), 0, 0));
    const double s = atoms[0]->GetDisplaySize() + 0.15;
    EXPECT_NEAR(Distance(list.GetArc(0).GetStart(), list.GetArc(0).GetCenter()), s, 1e-5);
    EXPECT_EQ(list.GetArc(0).GetNumPoints(), 11);

    // The returned midpoints are values: two terms do not share one.
    auto* other = new QueryBond(atoms[1]->GetBond(1));
    // Both results are taken before either is checked; a shared buffer would make the first read
    // as the second.
    const Point3d first = term->GetMidPoint();
    const Point3d second = other->GetMidPoint();
    ExpectPointNear(first, Point3d(0.75, 0, 0));
    ExpectPointNear(second, Point3d(2.25, 0, 0));

    // No bond joining the items: the label stands 0.1 above the midpoint.
    auto* loose = new QueryBond(bond, atoms[0], atoms[2], "Any ");
    ExpectPointNear(loose->GetAnnotationXYZ(), Point3d(1.5, 0, 0.1));

    // The middle atom belongs to both bonds. The last term does not watch it, but hangs under a
    // bond that goes with the atom, so no query bond is left.
    structuretest::DestroyNode(atoms[1]);
    EXPECT_EQ(holder->GetNumDescendents(QueryBond::classType), 0);
}

TEST(QueryTest, QueryBondWithoutTwoAtomsDrawsNothing)
{
    auto holder = StructureTest::MakeHolder();
    auto atoms = StructureTest::AddChain(holder.get(), 2);
    Bond* bond = atoms[0]->GetBond(0);
    // The second item is once null and once a bond, so neither term has two atoms to measure
    // between. Position then comes from the value set by hand instead of a midpoint.
    auto* one = new QueryBond(bond, atoms[0], nullptr, "Any ");
    auto* withBond = new QueryBond(bond, atoms[0], bond, "Any ");
    for (QueryBond* term : {one, withBond}) {
        term->SetXYZ(Point3d(5, 5, 5));
        DisplayList3D list;
        term->Display(list);
        EXPECT_TRUE(list.IsEmpty());
        ExpectPointNear(term->GetXYZ(), Point3d(5, 5, 5));
    }
}

TEST(QueryTest, QueryPointDrawsOneSmallSphere)
{
    auto holder = StructureTest::MakeHolder();
    auto* point = new QueryPoint(holder.get(), QueryOp::Or);
    point->SetXYZ(Point3d(1, 1, 1));
    // Selected before drawing, so the sphere must take the selection colour instead of the point's
    // own.
    point->Select(false);
    DisplayList3D list;
    point->Display(list);
    ASSERT_EQ(list.GetNumOpaqueSpheres(), 1);
    EXPECT_NEAR(list.GetOpaqueSphere(0).GetRadius(), 0.1, 1e-6);
    EXPECT_EQ(list.GetOpaqueSphere(0).GetColor().GetRGB(), Color::Selected().GetRGB());
    EXPECT_EQ(list.GetNumArcs() + list.GetNumLines(), 0);
    // Unlike query atoms and bonds, the label stands on the point itself with no offset.
    ExpectPointNear(point->GetAnnotationXYZ(), Point3d(1, 1, 1));
    // An empty property name reads as empty text and is refused when set.
    EXPECT_EQ(point->GetPropertyAsString(""), "");
    EXPECT_FALSE(point->SetPropertyFromString("", "x"));

    OrdCollection selection;
    Atom3d* atom = AddAtom(holder.get(), "C");
    // One atom alone is enough to create a point; adding an existing query point to the selection
    // prevents it.
    selection.Add(atom);
    EXPECT_TRUE(QueryPoint::CanCreate(selection));
    selection.Add(point);
    EXPECT_FALSE(QueryPoint::CanCreate(selection));
}

} // namespace
} // namespace Halcyne
