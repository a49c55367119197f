// The selection, property-text, view, style, colour, surface and monitor members: their word
// tables, what an unknown word or a failed command leaves (SCODE 1, no history entry), and
// that text arguments stay data.
#include "control/core/VeskControl.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/dispatch/DispatchTable.h"
#include "control/dispatch/SelectionMembers.h"
#include "control/dispatch/StyleMembers.h"
#include "commands/ColorLabelCommands.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/surface/Annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace controltest;

namespace {



// Runs the script members against a control that holds one chain of six atoms. A test selects
// atoms, calls a member with a word, and reads the effect from the model, from the number of
// history entries and from a text dump of the document; the last test reaches the same members
// through Invoke. Members answer 0 when their command ran and 1 when it was refused or failed.
// They act on the current selection, so the selection has to be set before the call, and objects
// are looked up again after each Undo.
struct MembersFixture : ::testing::Test, WithApplication {
    MembersFixture()
    {
        control.SetSite(&site);
        AddChainMolecule(control.GetDoc(), 6);
        // Reset once the chain is in place, so the history the tests work with begins after the
        // molecule was added.
        control.GetViewerDocument().ResetHistory();
    }
    // Detaches the site before the members are destroyed, so the control is torn down without
    // calling back into it.
    ~MembersFixture() override { control.SetSite(nullptr); }

    int HistoryCount() { return control.GetViewerDocument().GetUndoList().GetCount(); }
    // Found afresh: undo puts a copy of the document in place.
    Halcyne::Object* Molecule() { return control.GetDoc().GetTreeRoot()->GetChild(0); }
    // The molecule's i-th atom (its bonds are children too).
    Halcyne::Atom3d* AtomAt(int i)
    {
        Halcyne::Object* molecule = Molecule();
        for (int c = 0; c < molecule->GetNumChildren(); ++c) {
            // i goes down only for children that are atoms, because the null test comes first.
            // With children atom, bond, atom and i = 1, the first atom lowers i to 0, the bond
            // leaves it, and the second atom is returned.
            if (auto* atom = dynamic_cast<Halcyne::Atom3d*>(molecule->GetChild(c)); atom != nullptr && i-- == 0)
                return atom;
        }
        // An index past the last atom gives null, which SelectAtoms and the tests don't check: for
        // this chain, use 0 to 5.
        return nullptr;
    }
    void SelectAtoms(std::initializer_list<int> indexes)
    {
        // Clearing from the root first makes the given indexes the whole selection; an empty list
        // leaves nothing selected.
        control.GetDoc().GetTreeRoot()->UnSelect(true);
        for (int i : indexes)
            AtomAt(i)->Select(false);
    }

    RecordingSite site;
    QuietControl control;
};

using Member = std::function<int32_t(CqvxVeskCtrl&)>;

struct RefusedCase {
    // Used only in the trace, to tell which row failed.
    const char* what;
    Member member;
};

TEST_F(MembersFixture, UnknownWordsAnswerOneAndRecordNothing)
{
    // Several rows are near misses: LineSingle has a number in the type library but no word here,
    // and 10 is not a label size although 12 is. The later rows use known words or plain numbers
    // and fail for other reasons: values that are not finite, a distance with no atoms selected,
    // and a property part where only a name or a selection is allowed.
    const RefusedCase cases[] = {
        {"atom LineSingle", [](CqvxVeskCtrl& c) { return SetAtomDisplayStyle(c, "LineSingle"); }},
        {"label 10", [](CqvxVeskCtrl& c) { return SetLabelDisplayStyle(c, "10"); }},
        {"scheme Rainbow", [](CqvxVeskCtrl& c) { return SetColorScheme(c, "Atom", "Rainbow"); }},
        {"object type Bond", [](CqvxVeskCtrl& c) { return SetDisplayStyle(c, "Bond", "Line"); }},
        {"scheme type Label", [](CqvxVeskCtrl& c) { return SetColorScheme(c, "Label", "Element"); }},
        {"protein Ribbon", [](CqvxVeskCtrl& c) { return SetProteinDisplayStyle(c, "Ribbon"); }},
        {"dna Helix", [](CqvxVeskCtrl& c) { return SetDNADisplayStyle(c, "Helix"); }},
        {"surface Mesh", [](CqvxVeskCtrl& c) { return SetSurfaceDisplayStyle(c, "Mesh"); }},
        {"monitor Circle", [](CqvxVeskCtrl& c) { return MonitorCreate(c, "Circle"); }},
        {"protein scheme Element", [](CqvxVeskCtrl& c) { return SetProteinColorScheme(c, "Element"); }},
        {"dna scheme Charge", [](CqvxVeskCtrl& c) { return SetDNAColorScheme(c, "Charge"); }},
        {"surface scheme Residue", [](CqvxVeskCtrl& c) { return SetSurfaceColorScheme(c, "Residue"); }},
        {"rotate NaN", [](CqvxVeskCtrl& c) { return Rotate(c, std::numeric_limits<float>::quiet_NaN(), 0, 0); }},
        {"translate infinity", [](CqvxVeskCtrl& c) { return Translate(c, 0, std::numeric_limits<float>::infinity(), 0); }},
        {"distance without atoms", [](CqvxVeskCtrl& c) { return MonitorCreate(c, "Distance"); }},
        {"property name with a value", [](CqvxVeskCtrl& c) { return SetObjectProperty(c, "label=x", "y"); }},
        {"spec with a property", [](CqvxVeskCtrl& c) { return SelectFromSpec(c, "atom name=CA : label=z"); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        SelectAtoms({});
        // Taken after the selection is cleared, so the member's call is the only thing that
        // happens between the two dumps.
        const std::string before = Dump(control.GetDoc());
        const int history = HistoryCount();
        EXPECT_EQ(c.member(control), 1);
        EXPECT_EQ(HistoryCount(), history);
        EXPECT_EQ(Dump(control.GetDoc()), before);
    }
}

TEST_F(MembersFixture, AtomWordsGiveTheirStyleNumbers)
{
    // The numbers agree with the atom styles of the type library, for instance 9 for the scaled
    // ball and stick. The mixed case shows that words are compared without regard to it.
    const std::pair<const char*, int> cases[] = {
        {"Off", 0}, {"line", 1}, {"STICK", 2}, {"Ball and Stick", 3}, {"cpk", 4}, {"Polyhedron", 5},
        {"scaled ball and stick", 9},
    };
    for (const auto& [word, style] : cases) {
        SCOPED_TRACE(word);
        SelectAtoms({0, 1, 2, 3, 4, 5});
        const int history = HistoryCount();
        EXPECT_EQ(SetAtomDisplayStyle(control, word), 0);
        // One word is one command and so one step of undo, however many atoms are selected.
        EXPECT_EQ(HistoryCount(), history + 1);
        EXPECT_EQ(AtomAt(2)->GetDisplayStyle(), style);
    }
}

TEST_F(MembersFixture, SetDisplayStyleRoutesLikeTheKindsOwnMember)
{
    SelectAtoms({0, 1});
    // Only the style command should lie in the history, so that the Undo below takes back that and
    // nothing else.
    control.GetViewerDocument().ResetHistory();
    EXPECT_EQ(SetDisplayStyle(control, "atom", "ball and stick"), 0);
    const std::string routed = Dump(control.GetDoc());
    EXPECT_EQ(AtomAt(0)->GetDisplayStyle(), 3);
    control.Undo();
    // Shows that the style is really gone; otherwise the second call could match the first dump
    // without doing anything.
    EXPECT_NE(AtomAt(0)->GetDisplayStyle(), 3);
    // The atoms are not selected again: the selection has to come back with the document that Undo
    // restores for this call to reach them.
    EXPECT_EQ(SetAtomDisplayStyle(control, "Ball and Stick"), 0);
    EXPECT_EQ(AtomAt(0)->GetDisplayStyle(), 3);
    EXPECT_EQ(AtomAt(2)->GetDisplayStyle(), AtomAt(3)->GetDisplayStyle());
    EXPECT_EQ(Dump(control.GetDoc()), routed);
}

TEST_F(MembersFixture, SetColorKeepsTheHighByteAsTheFourthByte)
{
    SelectAtoms({1});
    // Read from the low end, 0x80112233 gives red 0x33, green 0x22, blue 0x11 and 0x80 as the
    // fourth byte.
    EXPECT_EQ(SetColor(control, 0x80112233u), 0);
    const Halcyne::Color c = AtomAt(1)->GetColor();
    EXPECT_EQ(c.GetR(), 0x33);
    EXPECT_EQ(c.GetG(), 0x22);
    EXPECT_EQ(c.GetB(), 0x11);
    EXPECT_EQ(c.GetA(), 0x80);
}

TEST_F(MembersFixture, DotsAndWireMeshGiveTheSameSurface)
{
    SelectAtoms({0, 1, 2, 3, 4, 5});
    ASSERT_EQ(SurfaceCreate(control), 0);
    // Leaves the surface out of the history, so the Undo between the two words takes back the
    // style and keeps the surface.
    control.GetViewerDocument().ResetHistory();
    ASSERT_EQ(SetSurfaceDisplayStyle(control, "Dots"), 0);
    const std::string dots = Dump(control.GetDoc());
    control.Undo();
    ASSERT_EQ(SetSurfaceDisplayStyle(control, "wiremesh"), 0);
    // Both words start from the same state, so equal dumps mean that they set the same style.
    EXPECT_EQ(Dump(control.GetDoc()), dots);
    // Removal works on the selection, so the whole tree is selected to be certain that the surface
    // is in it.
    control.GetDoc().GetTreeRoot()->Select(true);
    EXPECT_EQ(SurfacesRemove(control), 0);
}

TEST_F(MembersFixture, LabelWordsSetVisibilityFaceOrSize)
{
    SelectAtoms({0, 1});
    CmdLabel label("Name", Halcyne::Atom3d::classType, "", Halcyne::Font::DefaultFont(), Halcyne::Color(255, 255, 0));
    // Execute answers the other way round from the members: here 0 means failure.
    ASSERT_NE(control.Execute(label, 0, 1), 0);
    std::vector<Halcyne::AnnotationProperty*> labels;
    // Walks the tree anew after each command, so no label pointer from before a command is used
    // after it. The iterator returns only objects of the label's class, which is what allows the
    // static_cast.
    const auto collect = [&] {
        labels.clear();
        Halcyne::DescendentIterator it(control.GetDoc().GetTreeRoot(), Halcyne::AnnotationProperty::classType);
        while (Halcyne::Object* o = it.GetNext())
            labels.push_back(static_cast<Halcyne::AnnotationProperty*>(o));
    };
    collect();
    ASSERT_EQ(labels.size(), 2u);
    control.GetDoc().GetTreeRoot()->Select(true);
    // One member takes both sorts of word: a number sets the size, a font name sets the face.
    EXPECT_EQ(SetLabelDisplayStyle(control, "12"), 0);
    collect();
    for (const Halcyne::AnnotationProperty* l : labels)
        EXPECT_EQ(l->GetFont().GetSize(), 12);
    EXPECT_EQ(SetLabelDisplayStyle(control, "times"), 0);
    collect();
    // The face is stored in the table's spelling, not as the caller typed it.
    for (const Halcyne::AnnotationProperty* l : labels)
        EXPECT_EQ(l->GetFont().GetFace(), "Times");
    EXPECT_EQ(SetLabelSystemFontDisplayStyle(control, "Liberation Sans", 30), 0);
    collect();
    for (const Halcyne::AnnotationProperty* l : labels) {
        EXPECT_EQ(l->GetFont().GetFace(), "Liberation Sans");
        EXPECT_EQ(l->GetFont().GetSize(), 30);
    }
}

TEST_F(MembersFixture, MonitorsComeAndGoWithTheSelection)
{
    // A distance needs two atoms; with none selected the same word is refused in the test above.
    SelectAtoms({0, 3});
    const int history = HistoryCount();
    EXPECT_EQ(MonitorCreate(control, "distance"), 0);
    EXPECT_EQ(HistoryCount(), history + 1);
    // The monitor has to be in the selection to be removed, so everything is selected first.
    control.GetDoc().GetTreeRoot()->Select(true);
    EXPECT_EQ(MonitorsRemove(control), 0);
}

TEST_F(MembersFixture, ObjectPropertyTextStaysData)
{
    SelectAtoms({1, 2});
    const std::string untouched = AtomAt(3)->GetLabel();
    // Blanks round the property name are dropped, but the value is stored as given: the semicolon,
    // colon and equals sign, which separate parts in a specification, have no meaning here.
    EXPECT_EQ(SetObjectProperty(control, " label ", "a;b:c=d"), 0);
    EXPECT_EQ(AtomAt(1)->GetLabel(), "a;b:c=d");
    EXPECT_EQ(AtomAt(2)->GetLabel(), "a;b:c=d");
    EXPECT_EQ(AtomAt(3)->GetLabel(), untouched);
    // Neither the unselected neighbour nor the molecule that holds the selected atoms takes the
    // new label.
    EXPECT_EQ(Molecule()->GetLabel(), "chain");
    // Two selected: no single answer.
    EXPECT_EQ(GetObjectProperty(control, "label"), "");
    SelectAtoms({2});
    EXPECT_EQ(GetObjectProperty(control, "label"), "a;b:c=d");
}

TEST_F(MembersFixture, SelectFromSpecAddsToTheSelection)
{
    // The atom name in a specification is matched against the label, so two atoms get labels that
    // differ from each other.
    AtomAt(4)->SetLabel("N5");
    AtomAt(1)->SetLabel("C2");
    SelectAtoms({0});
    EXPECT_EQ(SelectFromSpec(control, "atom name=N5"), 0);
    EXPECT_TRUE(AtomAt(0)->IsSelected());
    EXPECT_TRUE(AtomAt(4)->IsSelected());
    EXPECT_FALSE(AtomAt(1)->IsSelected());
    // Specifications narrow in turn.
    EXPECT_EQ(SelectFromSpec(control, "molecule name=chain; atom name=C2"), 0);
    EXPECT_TRUE(AtomAt(1)->IsSelected());
    // A well-formed specification that matches no atom also answers 1.
    EXPECT_EQ(SelectFromSpec(control, "atom name=X9"), 1);
    EXPECT_EQ(UnselectAll(control), 0);
    EXPECT_FALSE(AtomAt(0)->IsSelected());
    EXPECT_TRUE(IsSelectAllEnabled(control));
}

TEST_F(MembersFixture, ViewMembersMoveTheView)
{
    // Given twice on purpose: the number is the view size itself, not a factor, so the second call
    // leaves it at 10.
    EXPECT_EQ(::Zoom(control, 10), 0);
    EXPECT_EQ(::Zoom(control, 10), 0);
    EXPECT_FLOAT_EQ(control.GetDoc().GetViewSize(), 10.0f);

    // A copy, since the turns below change the document's own matrix.
    const Halcyne::Matrix4x4 start = control.GetDoc().GetMatrix();
    // Four quarter turns make 360 degrees and must end where they began, up to rounding in float.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Rotate(control, 90, 0, 0), 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(control.GetDoc().GetMatrix().Get(r, c), start.Get(r, c), 1e-5);

    EXPECT_EQ(Translate(control, 1, 2, 3), 0);
    const Halcyne::Matrix4x4 moved = control.GetDoc().GetMatrix();
    EXPECT_EQ(Rotate(control, 30, 40, 50), 0);
    EXPECT_EQ(ResetRotation(control), 0);
    const Halcyne::Matrix4x4& reset = control.GetDoc().GetMatrix();
    // The comparison is with the matrix taken after the move, so the reset must take away the turn
    // and keep the translation by 1, 2, 3.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(reset.Get(r, c), moved.Get(r, c), 1e-5) << r << "," << c;
    EXPECT_EQ(FitToView(control), 0);
}

TEST_F(MembersFixture, DispatchReachesTheMembersByName)
{
    SelectAtoms({0});
    int32_t dispid = 0;
    ASSERT_EQ(GetIDsOfNames("setatomdisplaystyle", dispid), kDunmereOk);
    Variant result;
    // Named because the argument list is a pointer and a count; the variant has to outlive the
    // call.
    const Variant word = Variant::FromString("CPK");
    ASSERT_EQ(Invoke(control, dispid, InvokeKind::Method, {&word, 1}, result), kDunmereOk);
    EXPECT_EQ(result.intValue, 0);
    EXPECT_EQ(AtomAt(0)->GetDisplayStyle(), 4);
    const Variant name = Variant::FromString("label");
    ASSERT_EQ(Invoke(control, 57, InvokeKind::Method, {&name, 1}, result), kDunmereOk);
    EXPECT_EQ(result.kind, Variant::Kind::String);
    EXPECT_EQ(result.text, AtomAt(0)->GetLabel());

    // Playback without animations: nothing to start, and Animate stays off.
    ASSERT_EQ(Invoke(control, 62, InvokeKind::Method, {}, result), kDunmereOk);
    // The dispatch succeeds and the member itself answers 1.
    EXPECT_EQ(result.intValue, 1);
    const Variant on = Variant::FromBool(true);
    ASSERT_EQ(Invoke(control, 21, InvokeKind::PropertyPut, {&on, 1}, result), kDunmereOk);
    ASSERT_EQ(Invoke(control, 21, InvokeKind::PropertyGet, {}, result), kDunmereOk);
    // The put was accepted, yet the value reads back false, so a container can't take kDunmereOk
    // as proof that playback runs.
    EXPECT_FALSE(result.boolValue);
    // Every member of these parts answers now.
    for (int32_t dispid : {24, 30, 36, 38, 46, 47, 48, 49, 51, 52, 53, 56, 58, 59, 67, 71, 78, 79})
        EXPECT_NE(FindMember(dispid)->handler, nullptr) << dispid;
}

} // namespace
