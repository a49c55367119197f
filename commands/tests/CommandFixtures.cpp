// Fixture documents of the command tests.
#include "commands/tests/CommandFixtures.h"

#include "core/DisplayList3D.h"
#include "core/AnnotationPrimitives.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/Annotation.h"

namespace commandtest {

using namespace Halcyne;

HALCYNE_IMPLEMENT_CLASS(TestShape2d, Geometric2d)

TestShape2d::TestShape2d()
{
    SetDisplayStyle(1);
}

// This constructor does not delegate to the default one, so it sets the display style itself; a
// change to the starting style has to be made in both.
TestShape2d::TestShape2d(Object* parent, const Point2d& at, const std::string& label) : Geometric2d(parent)
{
    SetDisplayStyle(1);
    SetXY(at);
    SetLabel(label);
}

TestShape2d::TestShape2d(const TestShape2d& other) = default;

std::unique_ptr<Base> TestShape2d::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it; new works here
    // because this is a member of the class.
    return std::unique_ptr<Base>(new TestShape2d(*this));
}

void TestShape2d::NormalDisplay(DisplayList3D& list)
{
    const Point2d from = GetXY();
    // A shape at (-20, 10) gives a segment ending at (-18, 11), and the primitive carries the
    // shape's own OID.
    list.Add(LineSegmentPrimitive(from, Point2d(from.GetX() + 2, from.GetY() + 1), Color(255, 255, 255), 1, GetOID()));
}

// Atom labels are the same in each molecule built here, so with two ethanols in a document a
// lookup by atom label gives only the one met first.
Molecule* AddEthanol(Object* parent, const Point3d& offset, const std::string& label)
{
    auto* molecule = new Molecule(parent);
    molecule->SetLabel(label);
    Atom3d* c1 = realistic::AddAtom(molecule, "C", "C1", offset + Point3d(0, 0, 0));
    Atom3d* c2 = realistic::AddAtom(molecule, "C", "C2", offset + Point3d(1.52, 0, 0));
    Atom3d* o = realistic::AddAtom(molecule, "O", "O", offset + Point3d(2.0, 1.35, 0));
    c1->MakeBond(c2, Bond::Single);
    c2->MakeBond(o, Bond::Single);
    const Point3d hydrogens[] = {{-0.36, 1.03, 0}, {-0.36, -0.51, 0.89}, {-0.36, -0.51, -0.89},
                                 {1.88, -0.51, 0.89}, {1.88, -0.51, -0.89}, {2.95, 1.35, 0}};
    // Runs parallel to the positions above: H1 to H3 go to C1, H4 and H5 to C2, H6 to O. Both
    // arrays and the loop bound have to change together, and tests rely on this numbering.
    Atom3d* owners[] = {c1, c1, c1, c2, c2, o};
    for (int i = 0; i < 6; ++i) {
        // Index 0 becomes label H1. The temporary string behind c_str() lives only until the end
        // of this statement.
        Atom3d* h = realistic::AddAtom(molecule, "H", ("H" + std::to_string(i + 1)).c_str(), offset + hydrogens[i]);
        owners[i]->MakeBond(h, Bond::Single);
    }
    return molecule;
}

Object* AddNucleicAcidChain(Object* parent)
{
    auto* chain = new NucleicAcidChain(parent);
    chain->SetLabel("B");
    const char* names[] = {"DA", "DC", "DG"};
    for (int i = 0; i < 3; ++i) {
        auto* residue = new NucleicAcid(chain);
        residue->SetType(names[i]);
        residue->SetLabel(names[i]);
        // The three residues start at x = 10, 13.4 and 16.8. Bonds are made only inside a residue,
        // from P to C1', so nothing links one residue to the next.
        const Point3d base(10 + 3.4 * i, 5, 0);
        Atom3d* p = realistic::AddAtom(residue, "P", "P", base);
        Atom3d* c = realistic::AddAtom(residue, "C", "C1'", base + Point3d(1.2, 1.0, 0.3));
        p->MakeBond(c, Bond::Single);
    }
    return chain;
}

const char* FixtureName(Fixture fixture)
{
    // Without a default label a compiler can warn when a new enumerator has no name here.
    switch (fixture) {
    case Fixture::Molecule: return "Molecule";
    case Fixture::Protein: return "Protein";
    case Fixture::NucleicAcid: return "NucleicAcid";
    case Fixture::Cell: return "Cell";
    case Fixture::Annotations: return "Annotations";
    case Fixture::Everything: return "Everything";
    }
    return "";
}

void BuildFixture(ChemDoc& doc, Fixture fixture)
{
    TreeRoot* root = doc.GetTreeRoot();
    const bool all = fixture == Fixture::Everything;
    // Annotations needs the ethanols too, because its label is attached to an atom named O. One
    // shared condition keeps Everything at two molecules.
    if (all || fixture == Fixture::Molecule || fixture == Fixture::Annotations) {
        AddEthanol(root, Point3d(0, 0, 0), "EtOH");
        AddEthanol(root, Point3d(6, 2, 1), "EtOH2");
    }
    if (all || fixture == Fixture::Protein)
        realistic::AddProteinChain(root, 6);
    if (all || fixture == Fixture::NucleicAcid)
        AddNucleicAcidChain(root);
    if (all || fixture == Fixture::Cell)
        realistic::AddCrystal(root);
    if (all || fixture == Fixture::Annotations) {
        // The cast is unchecked and the result is not tested for null: it relies on the ethanol
        // branch above having run first.
        auto* o = static_cast<Geometric*>(Find(doc, "O"));
        Annotation::Create(o, "hydroxyl");
        if (ScreenAnnotation* screen = ScreenAnnotation::Create(root, "title", Point3d(5, 5, 0)))
            screen->SetLabel("title");
        new TestShape2d(root, Point2d(-20, 10), "shape1");
        new TestShape2d(root, Point2d(30, -4), "shape2");
    }
}

Object* Find(const ChemDoc& doc, const std::string& label)
{
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (Object* o = it.GetNext()) {
        // Labels need not be unique; the first exact match in walk order wins.
        if (o->GetLabel() == label)
            return o;
    }
    return nullptr;
}

} // namespace commandtest
