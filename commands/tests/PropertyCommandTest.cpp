// The property commands: how a text names objects and a property, what a reading returns, how
// many objects a writing changed, and the all-or-nothing writing of one object's properties.
#include "commands/PropertyCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The text before the first colon is cut at semicolons into specifications; what follows is a name
// and a value around the equals sign. Trailing blanks of a specification are dropped but leading
// ones stay, as in " Atom Name=O". Later colons belong to the value, so "a:b" survives whole, and
// a text without a colon yields no fields.
TEST(PropertyText, SplitsAtTheFirstColonAndTrimsAsStated)
{
    struct Case {
        const char* text;
        std::vector<std::string> specifications;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Atom Name=O: Name=x", {"Atom Name=O"}, "Name", "x"},
        {"Molecule Name=A ; Atom Name=O  :  Label = a:b  ", {"Molecule Name=A", " Atom Name=O"}, "Label", "a:b"},
        {"Atom Name=O: Element", {"Atom Name=O"}, "Element", ""},
        {"no colon at all", {}, "", ""},
        {": Name=x", {""}, "Name", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CmdPropertyFields fields = CmdPropertyFields::Parse(c.text);
        EXPECT_EQ(fields.specifications, c.specifications);
        EXPECT_EQ(fields.name, c.name);
        EXPECT_EQ(fields.value, c.value);
    }
}

TEST(SetProperty, CountsTheObjectsThatTookTheValue)
{
    struct Case {
        const char* text;
        bool done;
        const char* result;
    };
    // The fixture has two ethanols, so a bare "Atom Name=O" changes 2 objects and narrowing to
    // EtOH2 leaves 1. A semicolon narrows the search while a comma adds alternatives: "Name=EtOH,
    // Name=C2" finds one molecule and two atoms.
    const Case cases[] = {
        // The second specification searches what the first found.
        {"Molecule Name=EtOH2; Atom Name=O: Name=oxygen", true, "1"},
        {"Atom Name=O: Name=oxygen", true, "2"},
        // The molecule refuses its atom count; the two atoms take it as their own property.
        {"Object Name=EtOH, Name=C2: Number of Atoms=3", true, "2"},
        {"Atom Name=O: Chirality=R", false, "0"},
        {"Atom Name=Nowhere: Name=x", false, "0"},
        {"Molecule Name=EtOH2; Atom Name=Nowhere: Name=x", false, "0"},
        {"Atom Name=O Name=x", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        CommandHistory history(doc);
        const std::string before = DumpDocument(doc);
        CmdSetProperty command{std::string(c.text)};
        // One object that takes the value is enough for success; the command fails only when the
        // count is 0, and then nothing may have changed.
        EXPECT_EQ(history.Run(command), c.done);
        // The result is the count as text, so it has to agree with GetChangeCount.
        EXPECT_EQ(command.GetResultString(nullptr), c.result);
        EXPECT_EQ(command.GetChangeCount(), std::atoi(c.result));
        if (!c.done) {
            EXPECT_EQ(DumpDocument(doc), before);
            EXPECT_EQ(history.GetNumEntries(), 0);
        }
    }
}

TEST(SetProperty, FieldsKeepAColonWhereTheCallerPutIt)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Find(doc, "EtOH2")->SetLabel("ring:2");
    // Ready-made fields bypass the text parser, so a label that contains a colon can still be
    // named.
    CmdSetProperty command(CmdPropertyFields{{"Molecule Name=ring:2", "Atom Name=O"}, "Name", "a:b"});
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(command.GetChangeCount(), 1);
    // Child 1 of the root is the second molecule, which shows that the atom was renamed there and
    // not in the first.
    EXPECT_EQ(doc.GetTreeRoot()->GetChild(1)->FindChild("a:b")->GetLabel(), "a:b");
    // The same words as one text split at the first colon and name another property.
    CmdSetProperty text{std::string("Molecule Name=ring:2; Atom Name=O: Name=a:b")};
    // The text is cut after "Molecule Name=ring", so everything from "2;" on is read as the
    // property and its value.
    EXPECT_FALSE(text.Do(&doc));
}

TEST(GetProperty, ListsTheObjectsThatHaveTheProperty)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // Only the first O gets the note, so the list must hold one entry although two atoms match.
    Find(doc, "O")->SetPropertyFromString("note", "first");
    CmdGetProperty get{std::string("Atom Name=O: note")};
    ASSERT_TRUE(get.Do(&doc));
    ASSERT_EQ(get.GetPropertyList().size(), 1u) << "the second O has no note";
    const std::string description = get.GetPropertyList()[0].first;
    // Searching backwards from position 0 tests for a prefix. The id and index vary, so only the
    // fixed parts are compared.
    EXPECT_EQ(description.rfind("Atom label=O ; id=", 0), 0u) << description;
    EXPECT_NE(description.find(" ; index="), std::string::npos);
    EXPECT_EQ(get.GetResultString(";"), description + " : note=first");

    CmdGetTerseProperty terse{std::string("Atom Name=O: Name")};
    ASSERT_TRUE(terse.Do(&doc));
    EXPECT_EQ(terse.GetResultString(", "), "O, O");
    // A null separator puts a zero byte between the values. The expected string needs its length
    // of 3, since a plain literal would end at the first zero byte.
    EXPECT_EQ(terse.GetResultString(nullptr), std::string("O\0O", 3));
    EXPECT_EQ(terse.GetResultString(""), std::string("O\0O", 3));
    EXPECT_EQ(terse.GetUpdateHint(), Command::UpdateNothing);
}

TEST(ModifyProperty, IsAllOrNothing)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Object* oxygen = Find(doc, "O");
    const std::string before = DumpDocument(doc);

    // The third value is refused, yet Color after it still reports true: every value is tried
    // before the object is put back. The new note has to vanish as well.
    CmdModifyProperty refused(oxygen, {"Name", "note", "Chirality", "Color"}, {"renamed", "new", "R", "1 2 3"});
    EXPECT_EQ(std::string(refused.GetName()), "Modify Properties");
    EXPECT_FALSE(refused.Do(&doc));
    EXPECT_EQ(refused.GetResults(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(DumpDocument(doc), before) << "a refused value leaves the object as it was";

    // Two names with one value change nothing, and Do still returns true.
    CmdModifyProperty mismatched(oxygen, {"Name", "note"}, {"x"});
    EXPECT_TRUE(mismatched.Do(&doc));
    EXPECT_EQ(DumpDocument(doc), before);

    CmdModifyProperty accepted(oxygen, {"Name"}, {"renamed"});
    EXPECT_EQ(std::string(accepted.GetName()), "Modify Property");
    EXPECT_TRUE(accepted.Do(&doc));
    EXPECT_EQ(oxygen->GetLabel(), "renamed");

    // The command is built while the atom exists and run after its removal; its reference then
    // finds nothing and Do fails.
    CmdModifyProperty vanished(Find(doc, "H6"), {"Name"}, {"x"});
    RemoveNode(Find(doc, "H6"));
    EXPECT_FALSE(vanished.Do(&doc));
}

// Suitability looks at the document and not at the command's own object or lists, which are null
// and empty here.
TEST(ModifyProperty, IsSuitableForASelectedObjectOrAnyWhenNothingIsSelected)
{
    ChemDoc doc;
    EXPECT_FALSE(CmdModifyProperty(nullptr, {}, {}).IsSuitable(&doc));
    BuildFixture(doc, Fixture::Molecule);
    EXPECT_TRUE(CmdModifyProperty(nullptr, {}, {}).IsSuitable(&doc));
    Find(doc, "C1")->Select(false);
    EXPECT_TRUE(CmdModifyProperty(nullptr, {}, {}).IsSuitable(&doc));
}

} // namespace
} // namespace commandtest
