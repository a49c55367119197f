// Object: the property protocol, user-property events, display style, colour schemes, drawing
// frame and searches.
#include "core/DisplayList3D.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halcyne {
namespace {

using objtest::MoleculeTree;
using objtest::Placed;
using objtest::TestAtom;

// Records every event of Object's class type raised on the node it is registered on.
struct EventLog {
    std::vector<unsigned short> codes;
    // The data pointer is the log that made the registration, so one static handler can serve
    // several logs without shared state.
    static void Record(Event& e) { static_cast<EventLog*>(e.GetData())->codes.push_back(e.GetEventType()); }
    void Listen(Object& o)
    {
        // Each code is registered on its own with the log's address as data. The vector therefore
        // keeps the order in which events were raised, including repeats, and the tests below
        // compare that order.
        for (unsigned short code : {1, 2, 8, 16, 32, 64})
            o.RegisterEvent(Object::classType, code, &EventLog::Record, false, this, nullptr);
    }
};

TEST(ObjectProperties, LabelAndNameGiveNameInAnyCase)
{
    Object o(nullptr);
    o.SetLabel("CA");
    for (const char* name : {"label", "LABEL", "Name", "nAmE"}) {
        // The property object carries the one canonical spelling: asking for "label" or "nAmE"
        // gives "Name" in both cases, so callers must not expect the text they passed in to come
        // back.
        const ObjectProperty p = o.GetPropertyAsObjectProperty(name);
        EXPECT_EQ(p.GetName(), "Name") << name;
        EXPECT_EQ(p.GetStringValue(), "CA") << name;
        EXPECT_EQ(o.GetPropertyAsString(name), "CA") << name;
    }
}

TEST(ObjectProperties, IdReadsLeadingDigits)
{
    struct Case {
        const char* text;
        bool ok;
        int id;
    };
    // Leading spaces and a minus sign are accepted, and reading stops at the first character that
    // is not a digit, so "12abc" gives 12. Text without leading digits is refused, and so is
    // 99999999999, which does not fit a 32-bit int.
    const Case cases[] = {{"12abc", true, 12}, {"  -7", true, -7}, {"abc", false, 5}, {"", false, 5},
                          {"99999999999", false, 5}};
    for (const Case& c : cases) {
        Object o(nullptr);
        // No case parses to 5, so finding 5 afterwards proves that a refused text left the
        // identifier untouched.
        o.SetID(5);
        EXPECT_EQ(o.SetPropertyFromString("ID", c.text), c.ok) << c.text;
        EXPECT_EQ(o.GetID(), c.id) << c.text;
        EXPECT_EQ(o.GetPropertyAsString("id"), std::to_string(c.id));
    }
}

TEST(ObjectProperties, SelectPrefixWords)
{
    MoleculeTree t;
    // The trailing X does not matter, as names that begin with Select reach the same setter. The
    // word "ALL" marks the whole subtree: molecule, residue and atoms.
    EXPECT_TRUE(t.m->SetPropertyFromString("SelectX", "ALL"));
    EXPECT_TRUE(t.m->IsSelected() && t.r1->IsSelected() && t.a->IsSelected() && t.c->IsSelected());
    EXPECT_EQ(t.a->GetPropertyAsString("Selected"), "true");

    EXPECT_TRUE(t.m->SetPropertyFromString("select", "none"));
    EXPECT_FALSE(t.m->IsSelected() || t.a->IsSelected());

    // Unlike "all", the word "on" touches only the node itself. The preceding "none" cleared the
    // subtree, so the atom would show it if "on" went further down.
    EXPECT_TRUE(t.m->SetPropertyFromString("Selection", "on"));
    EXPECT_TRUE(t.m->IsSelected());
    EXPECT_FALSE(t.a->IsSelected());
    EXPECT_TRUE(t.m->SetPropertyFromString("Select", "FALSE"));
    EXPECT_FALSE(t.m->IsSelected());

    // An unknown word is an error for this name. It must not fall through to the user properties,
    // which would store "maybe" under the name Select and report success.
    EXPECT_FALSE(t.m->SetPropertyFromString("Select", "maybe"));
    EXPECT_FALSE(t.m->HasProperty("Select"));
}

TEST(ObjectProperties, VisibleAndStyleWords)
{
    MoleculeTree t;
    // Hiding the molecule shows at its atoms too, and turning it back on restores them, so these
    // words work on more than the node they are sent to.
    EXPECT_TRUE(t.m->SetPropertyFromString("Visible", "OFF"));
    EXPECT_FALSE(t.m->IsVisible() || t.a->IsVisible());
    EXPECT_TRUE(t.m->SetPropertyFromString("visible", "on"));
    EXPECT_TRUE(t.a->IsVisible());
    EXPECT_FALSE(t.m->SetPropertyFromString("Visible", "yes"));

    // The two accepted words map to style numbers: "default" to 1 and "None" to 0, in any case.
    // Names of other styles, such as "CPK", are refused.
    EXPECT_TRUE(t.r1->SetPropertyFromString("Style", "default"));
    EXPECT_EQ(t.r1->GetDisplayStyle(), 1);
    EXPECT_TRUE(t.r1->SetPropertyFromString("Style", "None"));
    EXPECT_EQ(t.r1->GetDisplayStyle(), 0);
    EXPECT_FALSE(t.r1->SetPropertyFromString("Style", "CPK"));
}

TEST(ObjectProperties, ParentCannotBeSet)
{
    MoleculeTree t;
    EXPECT_EQ(t.a->GetPropertyAsString("Parent"), "R1");
    // The setter has to claim the name in order to refuse it. Otherwise Parent would become a user
    // property, as any unknown name does.
    EXPECT_FALSE(t.a->SetPropertyFromString("Parent", "X"));
    EXPECT_FALSE(t.a->HasProperty("Parent"));
    const ObjectProperty p = t.a->GetPropertyAsObjectProperty("parent");
    EXPECT_EQ(p.GetName(), "Parent");
    // The access value is 1 here, while the settable user property in
    // NewUserPropertyRaisesItsEventOnce reports 3.
    EXPECT_EQ(p.GetAccess(), 1);
    // The root has no parent, so the property object exists but holds no value.
    EXPECT_FALSE(t.top.GetPropertyAsObjectProperty("Parent").HasValue());
}

TEST(ObjectProperties, ColorFromNameOrThreeNumbers)
{
    Object o(nullptr);
    // The return value does not tell whether three numbers were found: with two, the call still
    // returns true and the colour then reads as white.
    EXPECT_TRUE(o.SetPropertyFromString("Color", "12 34"));
    EXPECT_EQ(o.GetPropertyAsString("Color"), "255 255 255");
    EXPECT_TRUE(o.SetPropertyFromString("color", "255 128 0"));
    EXPECT_EQ(o.GetPropertyAsString("COLOR"), "255 128 0");
    EXPECT_TRUE(o.SetPropertyFromString("Color", "Red"));
    EXPECT_EQ(o.GetColor().GetRGBString(), "255 0 0");
}

TEST(ObjectProperties, LidReadsIdentifierButSetsUserProperty)
{
    Object o(nullptr);
    o.SetLID(42);
    // Setting and reading take different routes for this name. The setter stores "7" as a user
    // property, while the getter finds the built-in identifier first and gives 42.
    EXPECT_TRUE(o.SetPropertyFromString("LID", "7"));
    EXPECT_TRUE(o.HasProperty("LID"));
    EXPECT_EQ(o.GetPropertyAsString("LID"), "42");
    EXPECT_EQ(o.GetLID(), 42u);
}

TEST(ObjectProperties, NewUserPropertyRaisesItsEventOnce)
{
    Object o(nullptr);
    EventLog log;
    log.Listen(o);
    EXPECT_TRUE(o.SetPropertyFromString("Comment", "first"));
    EXPECT_TRUE(o.SetPropertyFromString("Comment", "second"));
    // Only the first call creates the property. The second replaces its value and raises none of
    // the codes the log listens to, so the log holds one entry instead of two.
    EXPECT_EQ(log.codes, std::vector<unsigned short>{Object::UserPropertyCreated});
    EXPECT_EQ(o.GetPropertyAsString("Comment"), "second");

    // The lookup ignores case but gives back the spelling used at creation, "Comment".
    const ObjectProperty p = o.GetPropertyAsObjectProperty("COMMENT");
    EXPECT_EQ(p.GetName(), "Comment");
    EXPECT_EQ(p.GetAccess(), 3);
    ObjectPropertyArray users;
    EXPECT_EQ(o.GetUserProperties(users), 1);
    // User properties are counted apart: Comment is in the list above but not among the three
    // here.
    ObjectPropertyArray listed;
    EXPECT_EQ(o.GetProperties(listed), 3); // Name, ID, Color; no parent
}

TEST(ObjectEvents, CodesOfTheSetters)
{
    Object o(nullptr);
    EventLog log;
    log.Listen(o);
    o.SetID(1);
    // Setting the same identifier again still raises the event, hence the two leading 1s in the
    // expected list. Only the display style below is compared with its old value first.
    o.SetID(1);
    o.SetLabel("x");
    o.SetProperty("n", int32_t(3), 6);
    o.RemoveProperty("n");
    o.SetDisplayStyle(2);
    o.SetDisplayStyle(2); // unchanged: no event
    o.SetColor(Color::Red());
    EXPECT_EQ(log.codes, (std::vector<unsigned short>{1, 1, 2, 16, 32, 64}));
}

TEST(ObjectEvents, DisplayStyleByClassAndSelection)
{
    MoleculeTree t;
    // The argument of Select is not the new selection state: after this call the atom is selected.
    // The style call limited to selected atoms therefore changes a to 3 and leaves b at 0.
    t.a->Select(false);
    t.m->SetDisplayStyle(3, Atom::classType, true, true);
    EXPECT_EQ(t.a->GetDisplayStyle(), 3);
    EXPECT_EQ(t.b->GetDisplayStyle(), 0);
    EXPECT_EQ(t.m->GetDisplayStyle(), 0);
    // With the last argument false, selection no longer matters and the unselected c is reached as
    // well. The class filter still applies, which is why the molecule kept 0 above.
    t.m->SetDisplayStyle(4, Atom::classType, true, false);
    EXPECT_EQ(t.c->GetDisplayStyle(), 4);
}

TEST(ObjectProperties, ClassNameGivesPathOfNearestSuch)
{
    MoleculeTree t;
    EXPECT_EQ(t.c->GetPropertyAsString("Geometric3d"), t.r2->GetInvariant());
    EXPECT_EQ(t.m->GetPropertyAsString("TreeNode"), t.top.GetInvariant());
    EXPECT_EQ(t.top.GetPropertyAsString("Object"), "/");
    EXPECT_EQ(t.top.GetPropertyAsString("NoSuchClass"), "");
    // The path lists child positions from the root down: the molecule is child 0 of top, R2 is
    // child 1 of the molecule, and the atom is child 0 of R2. The Index property of R2 below gives
    // the same 1.
    EXPECT_EQ(t.c->GetPropertyAsString("oiv"), "/0/1/0/");
    EXPECT_EQ(t.r2->GetPropertyAsString("Index"), "1");
}

TEST(ObjectColorSchemes, IndexAmongSiblingsPicksColour)
{
    Object top(nullptr);
    std::vector<Placed*> molecules;
    // Three siblings are needed so that the last one has index 2 and gets a colour different from
    // that of index 0.
    for (int i = 0; i < 3; ++i)
        molecules.push_back(new Placed(&top, "M"));
    TestAtom* atom = new TestAtom(new Placed(molecules[2], "R"), "A");
    atom->SetColorScheme("Geometric3d");
    // The atom's nearest Geometric3d is the residue, child 0.
    EXPECT_EQ(atom->GetColor().GetRGBString(), "255 255 255");
    // This molecule is child 2 of top, so it takes the colour for index 2, whereas the atom above
    // took white from index 0.
    molecules[2]->SetColorScheme("Geometric3d");
    EXPECT_EQ(molecules[2]->GetColor().GetRGBString(), "255 128 0");

    const Color before = atom->GetColor();
    atom->SetColorScheme("Color Index");
    atom->SetColorScheme("");
    EXPECT_EQ(atom->GetColor(), before);

    std::vector<std::string> schemes;
    EXPECT_EQ(molecules[0]->GetColorSchemes(schemes), 1);
    EXPECT_EQ(schemes[0], "Color Index");
    // The vector is reused, so it is emptied to keep the earlier entry out of the comparison.
    schemes.clear();
    atom->GetParentColorSchemes(schemes);
    // There is one entry for each Geometric3d above the atom, the residue and the molecule.
    // Duplicates are kept.
    EXPECT_EQ(schemes, (std::vector<std::string>{"Geometric3d", "Geometric3d"}));
}

// Counts the objects drawn.
class Drawn : public Placed {
public:
    // A style other than 0 is needed for drawing; with style 0 the counter would never move, as
    // the last step of the test shows.
    explicit Drawn(Object* parent) : Placed(parent) { SetDisplayStyle(1); }
    int normal = 0;
    int fast = 0;

protected:
    // Only counts the call and adds nothing to the list, so the test sees which nodes the walk
    // reached.
    void NormalDisplay(DisplayList3D&) override { ++normal; }
};

TEST(ObjectDrawing, SelectedOnlyAndHintBit)
{
    Object top(nullptr);
    Drawn* parent = new Drawn(&top);
    Drawn* child = new Drawn(parent);
    // This selects the child alone, as in DisplayStyleByClassAndSelection.
    child->Select(false);
    DisplayList3D list;
    // Drawing selected objects only skips the parent but still descends through it, so the child
    // is drawn.
    top.DisplayAll(list, true);
    EXPECT_EQ(parent->normal, 0);
    EXPECT_EQ(child->normal, 1);

    // Without this hint bit the parent is not drawn, and neither is the child below it, although
    // the child's own style is still 1. The counters are cumulative, so 1 here means no new call.
    parent->ClearHint(1);
    top.DisplayAll(list, false);
    EXPECT_EQ(parent->normal, 0);
    EXPECT_EQ(child->normal, 1);

    parent->SetHint(1);
    // Style 0 keeps the child out while its parent is drawn: the parent goes from 0 to 1 and the
    // child stays at 1.
    child->SetDisplayStyle(0);
    top.DisplayAll(list, false);
    EXPECT_EQ(parent->normal, 1);
    EXPECT_EQ(child->normal, 1);
    EXPECT_FALSE(Object::CheckDisplayed(nullptr));
}

TEST(ObjectSearches, FindFormsAreCaseSensitiveAndExcludeSelf)
{
    MoleculeTree t;
    t.b->SetID(9);
    EXPECT_EQ(t.r1->FindChild(std::string("B")), t.b);
    EXPECT_EQ(t.r1->FindChild(std::string("b")), nullptr);
    // The overload taking a number searches by identifier instead of label, hence the SetID above.
    EXPECT_EQ(t.m->FindDescendent(9), t.b);
    EXPECT_EQ(t.m->FindDescendent(std::string("C"), Atom::classType), t.c);
    // R2 exists, but it is a residue, so the class filter rejects it.
    EXPECT_EQ(t.m->FindDescendent(std::string("R2"), Atom::classType), nullptr);
    EXPECT_EQ(t.c->FindAncestor(std::string("M")), t.m);
    // The search starts below the node it is called on, so the molecule does not find itself by
    // its own label.
    EXPECT_EQ(t.m->FindDescendent(std::string("M")), nullptr);
    EXPECT_EQ(t.a->FindCommonAncestor(t.c), t.m);
    // The atoms a and b meet at R1, which is not an atom, so the filter leaves nothing. The next
    // call shows that a node counts as its own common ancestor, unlike in the other searches.
    EXPECT_EQ(t.a->FindCommonAncestor(t.b, FilterType(Atom::classType)), nullptr);
    EXPECT_EQ(t.a->FindCommonAncestor(t.a, FilterType(Atom::classType)), t.a);
    EXPECT_EQ(Object::GetObject(t.a->GetOID()), t.a);
    // Identifier 0 stands for no object, so the lookup gives null.
    EXPECT_EQ(Object::GetObject(0), nullptr);
}

} // namespace
} // namespace Halcyne
