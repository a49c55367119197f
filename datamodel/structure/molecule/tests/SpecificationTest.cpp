// Selection texts.
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/Specification.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Halcyne {
namespace {

using objtest::MakeLink;
using objtest::Placed;
using objtest::TestAtom;

// Two residues of atoms CA, CB, N, ca and OA with identifiers 5, 10, 15, 20 and 25, and a link.
struct Protein {
    Object top{nullptr};
    Placed* m1 = new Placed(&top, "M1");
    Placed* m2 = new Placed(&top, "M2");
    std::vector<TestAtom*> atoms;
    Protein()
    {
        const char* labels[] = {"CA", "CB", "N", "ca", "OA"};
        int id = 5;
        for (Placed* m : {m1, m2}) {
            for (const char* label : labels) {
                TestAtom* a = new TestAtom(m, label);
                a->SetID(id);
                id += 5;
                atoms.push_back(a);
            }
            MakeLink(m, "CA");
        }
    }
    std::multiset<std::string> Select(const std::string& text) const
    {
        OrdCollection out;
        EXPECT_TRUE(Specification(text).GetObjects(top, out));
        std::multiset<std::string> labels;
        for (int i = 0; i < out.GetSize(); ++i)
            labels.insert(out[i]->GetLabel() + "/" + std::to_string(out[i]->GetID()));
        return labels;
    }
};

using Labels = std::multiset<std::string>;

TEST(Specification, TextsAndWhatTheySelect)
{
    const Protein p;
    struct Case {
        const char* text;
        Labels expected;
    };
    const Case cases[] = {
        {"Atom Name=CA", {"CA/5", "ca/20", "CA/30", "ca/45"}},
        {"  Atom   Name=CA \n", {"CA/5", "ca/20", "CA/30", "ca/45"}},
        {"atom name = ca", {"CA/5", "ca/20", "CA/30", "ca/45"}},
        {"Atom Name=CA,Name=N", {"CA/5", "ca/20", "N/15", "CA/30", "ca/45", "N/40"}},
        {"Atom Name!=CA", {"CB/10", "N/15", "OA/25", "CB/35", "N/40", "OA/50"}},
        {"Atom ID=\"10-20\"", {"CB/10", "N/15", "ca/20"}},
        {"Atom ID=10-20", {}},
        {"Atom Name=\"C.*\"", {"CA/5", "CB/10", "CA/30", "CB/35"}},
        {"Atom Name=\"*A\"", {"CA/5", "OA/25", "CA/30", "OA/50"}},
        {"Atom Name=\"CA\"", {"CA/5", "ca/20", "CA/30", "ca/45"}},
        {"Atom Name=C.*", {}},
        {"Atom", {}},
        {"Atom ", {}},
        {"Molecule Name=CA", {}},
        {"Object Name=\"CB\"", {"CB/10", "CB/35"}},
        {"Atom Name,", {"CA/5", "CB/10", "N/15", "ca/20", "OA/25", "CA/30", "CB/35", "N/40", "ca/45", "OA/50"}},
        {"Atom Name=XX, ,", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.Select(c.text), c.expected) << c.text;
}

TEST(Specification, FromCollectionMembersDescendantsOnly)
{
    const Protein p;
    SetCollection molecules;
    molecules.Add(p.m1);
    molecules.Add(p.m2);
    OrdCollection out;
    EXPECT_TRUE(Specification("Atom Name=N").GetObjects(molecules, out));
    EXPECT_EQ(out.GetSize(), 2);

    SetCollection atoms;
    for (TestAtom* a : p.atoms)
        atoms.Add(a);
    OrdCollection none;
    EXPECT_TRUE(Specification("Atom Name=N").GetObjects(atoms, none));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_TRUE(Specification("Atom Name=N").GetObjects(SetCollection(), none));
}

TEST(Specification, VisitsEachMembersMatchesInPreOrder)
{
    const Protein p;
    OrdCollection from;
    from.Add(p.m2);
    from.Add(&p.top); // m2's atoms come twice: the collection holds m2 and its parent
    struct Case {
        const char* text;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"Atom Name=CA,Name=N", {30, 40, 45, 5, 15, 20, 30, 40, 45}},
        {"Atom Name=OA", {50, 25, 50}},
        {"Molecule Name=CA", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> visited;
        EXPECT_TRUE(Specification(c.text).VisitObjects(from, [&visited](Object* o) { visited.push_back(o->GetID()); }));
        EXPECT_EQ(visited, c.ids) << c.text;
    }
}

TEST(NamedProperty, ParsingAndCopies)
{
    NamedProperty item("  Name != CA ");
    EXPECT_EQ(item.GetName(), "Name");
    EXPECT_EQ(item.GetValue(), "CA");
    EXPECT_EQ(item.GetMode(), Filter::Exclude);
    item.Parse("=X");
    EXPECT_EQ(item.GetValue(), "CA");
    const NamedProperty copy = item;
    EXPECT_EQ(copy.GetMode(), Filter::Exclude);

    PropertyExpression e("Name=A, ID=\"1-2\"");
    ASSERT_EQ(e.GetSize(), 2);
    EXPECT_EQ(e.GetName(1), "ID");
    EXPECT_EQ(e.GetValue(1), "\"1-2\"");
    e = std::string("Label=B");
    EXPECT_EQ(e.GetSize(), 1);
    EXPECT_FALSE(PropertyExpression().CheckObject(nullptr));
}

} // namespace
} // namespace Halcyne
