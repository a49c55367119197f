// Data-model options, the command base and object groups.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/ObjectGroup.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::Placed;
using objtest::TestAtom;

// A collection of the objects, in that order.
OrdCollection CollectionOf(std::initializer_list<Object*> objects)
{
    // Order matters to the callers: ObjectGroup takes its class from the first object and applies
    // changes in this sequence.
    OrdCollection collection;
    for (Object* o : objects)
        collection.Add(o);
    return collection;
}

TEST(DataModelOptions, Defaults)
{
    const DataModelOptions o;
    // Results are narrowed to float before comparing, since a decimal such as 1.6 has different
    // nearest values in float and double.
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetFontScale()), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetLineWidth()), 1.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetPerspectiveAngle()), 45.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetStereoAngle()), 3.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetViewSize()), 18.0f);
    EXPECT_EQ(o.GetBackgroundColor(), Color::Black());
    EXPECT_EQ(o.GetGraphicsQuality(), 1);
    EXPECT_EQ(o.GetProjectionMode(), 0);
    EXPECT_TRUE(o.GetCleanSelectedAtoms() && o.GetFastRenderOnMove() && o.GetIncludeIntermolecularForces() &&
                o.GetUpdateViews());
    EXPECT_FALSE(o.GetAddAndUpdateHydrogens() || o.GetHideHydrogens() || o.GetUseStereo() || o.GetDepthCue());
    // Only light 0 starts enabled, but the colour and direction of the others are already set, so
    // switching one on needs no further setup here.
    EXPECT_TRUE(o.GetLightEnabled(0));
    EXPECT_FALSE(o.GetLightEnabled(1));
    EXPECT_EQ(o.GetLightingColor(2), Color(63, 63, 63, 0));
    EXPECT_EQ(o.GetLightingDirection(3).GetZ(), 1.0);
    EXPECT_EQ(DataModelOptions::GetMaximumNumberOfLights(), 4);
}

TEST(DataModelOptions, Limits)
{
    struct Case {
        // One function pointer type covers the validators in the table. The picking tolerance and
        // the two Z adjustments are called directly after the loop.
        bool (*validate)(double);
        double value;
        bool ok;
    };
    // Both ends of a range belong to it: line widths 1.0 and 10.0 pass, 0.99 and 10.01 do not. NAN
    // must fail too. Every ordered comparison with it is false, so a validator has to ask whether
    // the value lies inside the limits; rejecting values below or above them would let NAN
    // through.
    const Case cases[] = {
        {DataModelOptions::ValidateLineWidth, 1.0, true},       {DataModelOptions::ValidateLineWidth, 10.0, true},
        {DataModelOptions::ValidateLineWidth, 0.99, false},     {DataModelOptions::ValidateLineWidth, 10.01, false},
        {DataModelOptions::ValidateStereoAngle, -30.0, true},   {DataModelOptions::ValidateStereoAngle, 30.5, false},
        {DataModelOptions::ValidatePerspectiveAngle, 15, true}, {DataModelOptions::ValidatePerspectiveAngle, 121, false},
        {DataModelOptions::ValidateViewSize, 0.001, true},      {DataModelOptions::ValidateViewSize, 1000.1, false},
        {DataModelOptions::ValidateStereoSeparationFactor, 1e11, true},
        {DataModelOptions::ValidateStereoSkewFactor, -0.1, false},
        {DataModelOptions::ValidateLineWidth, NAN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.validate(c.value), c.ok) << c.value;
    // The upper limit 20 is itself allowed, while 21 and 0 are refused.
    EXPECT_TRUE(DataModelOptions::ValidatePickingTolerance(20));
    EXPECT_FALSE(DataModelOptions::ValidatePickingTolerance(21));
    EXPECT_FALSE(DataModelOptions::ValidatePickingTolerance(0));
    EXPECT_TRUE(DataModelOptions::ValidateZNearAdj(100.0f));
    EXPECT_FALSE(DataModelOptions::ValidateZFarAdj(-1.0f));
}

TEST(DataModelOptions, LightIndicesAndSpecialDefaults)
{
    DataModelOptions o;
    // There are four lights, so valid indices run from 0 to 3 and 4 is the first one past the end.
    // Writing there is ignored, and reading outside the range gives false or a colour of zeros
    // instead of failing.
    o.SetLightEnabled(4, true);
    EXPECT_FALSE(o.GetLightEnabled(4));
    EXPECT_EQ(o.GetLightingColor(-1), Color(0, 0, 0, 0));
    // Five options are moved away from their defaults so that the reset below can be seen to treat
    // them differently.
    o.SetHideHydrogens(true);
    o.SetBackgroundColor(Color::Red());
    o.SetAddAndUpdateHydrogens(true);
    o.SetViewSize(3);
    o.SetLightEnabled(2, true);
    // This is a partial reset. Hidden hydrogens, light 2 and the view size go back to their
    // defaults, the last from 3 to 18, while the background colour and the automatic hydrogen
    // update keep the values the user gave them.
    o.SetSpecialDefaultValues();
    EXPECT_FALSE(o.GetHideHydrogens());
    EXPECT_FALSE(o.GetLightEnabled(2));
    EXPECT_EQ(o.GetBackgroundColor(), Color::Red());
    EXPECT_TRUE(o.GetAddAndUpdateHydrogens());
    EXPECT_FLOAT_EQ(static_cast<float>(o.GetViewSize()), 18.0f);
}

// These live at namespace scope because the hook lambdas capture nothing. The start value -1 is
// not a quality used in the test, so it would reveal a hook that was not called.
int chainQuality = -1;
int surfaceQuality = -1;

TEST(DataModelOptions, GraphicsAttributesBothWaysAndQualityHooks)
{
    DataModelOptions o;
    o.SetGraphicsQuality(3);
    o.SetDepthCue(true);
    o.SetLineWidth(2.5);
    GraphicsAttributes a;
    o.GetGraphicsAttributes(a);
    EXPECT_EQ(a.GetQuality(), 3);
    EXPECT_TRUE(a.GetFog());
    EXPECT_DOUBLE_EQ(a.GetLineWidth(), 2.5);

    DataModelHooks::setChainDisplayQuality = [](int q) { chainQuality = q; };
    DataModelHooks::setSurfaceDisplayQuality = [](int q) { surfaceQuality = q; };
    // The quality is changed from 3 to 2 so that the checks on the second options object cannot
    // pass with the value read from the first, nor with the default of 1.
    a.SetQuality(2);
    a.SetStereo(true);
    DataModelOptions back;
    // Taking over the attributes must also pass the quality on to the chain and surface hooks, not
    // just store it in the options.
    back.SetGraphicsAttributes(a);
    // The hooks are static and outlive this test, so they are cleared before later tests can
    // change a quality and write to these variables.
    DataModelHooks::setChainDisplayQuality = nullptr;
    DataModelHooks::setSurfaceDisplayQuality = nullptr;
    EXPECT_EQ(back.GetGraphicsQuality(), 2);
    EXPECT_TRUE(back.GetUseStereo());
    EXPECT_EQ(chainQuality, 2);
    EXPECT_EQ(surfaceQuality, 2);
}

// A command that succeeds or fails as told and reports the hint it is given.
class Probe : public Command {
public:
    Probe(bool succeed, UpdateHint hint) : m_succeed(succeed), m_hint(hint) {}
    std::unique_ptr<Command> Copy() const override { return std::make_unique<Probe>(*this); }
    // The document is ignored, which is why the tests may run this command with a null document.
    bool Do(ChemDoc*) override
    {
        ++runs;
        // The message is set only on refusal, so a successful run leaves the error text of the
        // base class alone.
        if (!m_succeed)
            SetErrorMessage("refused");
        return m_succeed;
    }
    const char* GetName() const override { return "Probe"; }
    // UpdateDecorator uses this hint to decide whether a successful run is worth a broadcast.
    UpdateHint GetUpdateHint() const override { return m_hint; }
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }
    int runs = 0;

private:
    bool m_succeed;
    UpdateHint m_hint;
};

// The handler is registered without a data pointer, so the count has to be kept at namespace
// scope.
int broadcasts = 0;
void CountBroadcast(Event&)
{
    ++broadcasts;
}

TEST(Commands, BaseBehaviour)
{
    Probe probe(false, Command::UpdateModel);
    EXPECT_FALSE(probe.Execute(nullptr));
    EXPECT_EQ(probe.GetErrorMessage(), "refused");
    // A message stored by the command takes precedence over the text passed by the caller.
    EXPECT_EQ(probe.GetErrorString("ignored"), "refused");
    EXPECT_EQ(probe.Copy()->GetErrorMessage(), "");
    EXPECT_EQ(probe.GetResultString("anything"), "");
    EXPECT_TRUE(probe.IsSuitable(nullptr) && probe.IsUndoable());
    // By default commands do not merge, not even with themselves.
    EXPECT_FALSE(probe.Merge(&probe));
    EXPECT_FALSE(probe.DisplayWaitCursor(nullptr));
    // Probe declares no runtime class of its own, so the name of its base is reported.
    EXPECT_STREQ(probe.GetRuntimeClass()->m_lpszClassName, "Command");
}

TEST(Commands, UpdateDecoratorBroadcastsOnlyUsefulChanges)
{
    struct Case {
        bool succeed;
        Command::UpdateHint hint;
        int broadcasts;
    };
    // A broadcast needs both success and a hint other than UpdateNothing. The second case fails
    // despite a strong hint, and the third succeeds with nothing to show, so both expect 0.
    const Case cases[] = {{true, Command::UpdateViewMatrix, 1}, {false, Command::UpdateModel, 0},
                          {true, Command::UpdateNothing, 0}};
    for (const Case& c : cases) {
        // A fresh document per case means a single registered handler; sharing one would add a
        // handler each round and count a broadcast several times.
        ChemDoc doc;
        doc.GetTreeRoot()->RegisterEvent(TreeRoot::classType, TreeRoot::ChangeBroadcast, &CountBroadcast, false,
                                         nullptr, nullptr);
        broadcasts = 0;
        UpdateDecorator decorated(Probe(c.succeed, c.hint));
        EXPECT_EQ(decorated.Do(&doc), c.succeed);
        EXPECT_EQ(broadcasts, c.broadcasts);
        // The decorator reports UpdateModel whatever the wrapped hint is, even in the third case
        // where that is UpdateNothing. The checkpoint wish and the name come from the wrapped
        // command.
        EXPECT_EQ(decorated.GetUpdateHint(), Command::UpdateModel);
        EXPECT_EQ(decorated.WantsCheckpoint(), Command::NeedsCheckpoint);
        EXPECT_STREQ(decorated.GetName(), "Probe");
        // Execute goes straight to the wrapped command.
        decorated.Execute(&doc);
        // The count is still the one left by Do, so a caller that wants the broadcast must go
        // through Do.
        EXPECT_EQ(broadcasts, c.broadcasts);
        const std::unique_ptr<Command> copy = decorated.Copy();
        EXPECT_STREQ(copy->GetName(), "Probe");
    }
}

TEST(ObjectGroup, TakesObjectsOfTheFirstClassOnly)
{
    Object top(nullptr);
    TestAtom* a = new TestAtom(&top, "CA");
    TestAtom* b = new TestAtom(&top, "ca");
    Object* link = MakeLink(&top);
    // The first object is an atom, so the link is left out and two of the three remain. With the
    // link first, as further down, the atom is the one dropped.
    const ObjectGroup group(CollectionOf({a, b, link}));
    EXPECT_EQ(group.GetSize(), 2);
    EXPECT_EQ(group.GetPropertyAsString("type"), "XXAtom3d");
    // The labels "CA" and "ca" count as equal because case is ignored, and the first object's
    // spelling is returned.
    EXPECT_EQ(group.GetPropertyAsString("Name"), "CA");
    EXPECT_TRUE(group.GetPropertyAsObjectProperty("Name").HasValue());

    EXPECT_EQ(ObjectGroup(CollectionOf({link, a})).GetSize(), 1);
    EXPECT_EQ(ObjectGroup(OrdCollection()).GetPropertyAsString("Type"), "Empty");

    // The group reads its objects at each query, so a later change shows at once. With "CA"
    // against "N" there is no common value to report.
    b->SetLabel("N");
    EXPECT_EQ(group.GetPropertyAsString("Name"), "");
    EXPECT_FALSE(group.GetPropertyAsObjectProperty("Name").HasValue());
    // The list depends on which properties the objects share, not on equal values: Name is still
    // counted although the labels now differ. Five general properties and five of the atoms make
    // 10.
    ObjectPropertyArray shared;
    // Name, ID, Color, Parent, XYZ and the atoms' Element, Hybridization, PartialCharge, FormalCharge,
    // Chirality
    EXPECT_EQ(group.GetProperties(shared), 10);
}

TEST(ObjectGroup, ChangesAllOrNothing)
{
    Object top(nullptr);
    TestAtom* a = new TestAtom(&top, "A");
    TestAtom* b = new TestAtom(&top, "B");
    ObjectGroup group(CollectionOf({a, b}));
    EXPECT_TRUE(group.SetPropertyFromString("ID", "5"));
    EXPECT_EQ(a->GetID(), 5);
    EXPECT_EQ(b->GetID(), 5);

    // The second object holds a number property that refuses a word; the first takes it as a
    // new text property, which the refusal takes back.
    b->SetProperty("weight", int32_t(3), 6);
    EXPECT_FALSE(group.SetPropertyFromString("weight", "heavy"));
    // The atom had no such property before the call, so undoing means removing it, not leaving it
    // there empty.
    EXPECT_FALSE(a->HasProperty("weight"));
    a->SetProperty("weight", int32_t(1), 6);
    // The property changes from number to text here, so the refusal seen above no longer applies
    // to b.
    b->SetProperty("weight", "x", 6);
    // Now the first takes "7" and the second (a text) takes it too.
    EXPECT_TRUE(group.SetPropertyFromString("weight", "7"));

    // A refusal by a later object restores the former value of the earlier ones.
    Object other(nullptr);
    TestAtom* c = new TestAtom(&other, "C");
    TestAtom* d = new TestAtom(&other, "D");
    c->SetProperty("n", "text", 6);
    d->SetProperty("n", int32_t(2), 6);
    // The order is essential: c takes "word" first and only then does d, holding a number, refuse.
    // With d in front, nothing would have changed yet and the restoring would not be tested.
    ObjectGroup mixed(CollectionOf({c, d}));
    EXPECT_FALSE(mixed.SetPropertyFromString("n", "word"));
    EXPECT_EQ(c->GetPropertyAsString("n"), "text");
}

TEST(ObjectGroup, DeletedObjectLeavesTheGroup)
{
    Object top(nullptr);
    TestAtom* a = new TestAtom(&top, "A");
    TestAtom* b = new TestAtom(&top, "A");
    ObjectGroup group(CollectionOf({a, b}));
    // Nothing is called on the group here; it has to drop the deleted atom by itself. Both atoms
    // are labelled "A", so the Name query gives the same answer with one object as with two.
    delete a;
    EXPECT_EQ(group.GetSize(), 1);
    EXPECT_EQ(group.GetFirstObject(), b);
    EXPECT_EQ(group.GetPropertyAsString("Name"), "A");
    // With notification off, the group cannot learn of the deletion through an event. It must
    // still not hand out the deleted atom, so events alone are not enough to keep its contents
    // valid.
    TreeNode::SetEventNotify(false);
    delete b;
    // The switch is static and applies to every node, so it has to be turned on again or later
    // tests that count events would see none.
    TreeNode::SetEventNotify(true);
    EXPECT_EQ(group.GetFirstObject(), nullptr);
    // A group that has lost all its objects answers like one built from an empty collection.
    EXPECT_EQ(group.GetPropertyAsString("Type"), "Empty");
}

} // namespace
} // namespace Halcyne
