// Structure building on the concrete atom: sprouting a new atom, and carbon chains and rings
// with ideal coordinates.
#include "datamodel/structure/molecule/Atom3d.h"

#include "core/Matrix4x4.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/StructureCoordinates.h"

namespace Halcyne {

namespace {

// The rotation that turns `from` onto a direction, the identity for a zero direction.
Matrix4x4 BuildOrientation(const Point3d& from, const Point3d& direction)
{
    if (direction == Point3d::origin)
        return Matrix4x4(Matrix4x4::IdentityMatrix);
    return Matrix4x4(from, direction);
}

// Empties both collections and fills `atoms` with n new carbons under the parent; false when
// there is no parent to own them.
bool AddCarbonAtoms(Object* parent, int n, OrdCollection& atoms, OrdCollection& bonds)
{
    atoms.RemoveAll();
    bonds.RemoveAll();
    if (parent == nullptr)
        return false;
    for (int i = 0; i < n; ++i)
        atoms.Add(new Atom3d(parent, "C")); // owned by the parent node
    return true;
}

// Moves the built atoms to their ideal points, turned and then shifted into place.
void PlaceBuiltAtoms(OrdCollection& atoms, const Point3d::Array& points, const Matrix4x4& rotation,
                     const Point3d& offset)
{
    for (int i = 0; i < atoms.GetSize() && i < static_cast<int>(points.size()); ++i)
        static_cast<Geometric*>(atoms.GetAt(i))->SetXYZ(points[static_cast<std::size_t>(i)] * rotation + offset);
}

} // namespace

Atom3d* Atom3d::SproutAtom(const Point3d& position, const std::string& symbol, Bond::BondType type,
                           bool updateHydrogens, bool fuse)
{
    // The new atom lives under this atom's parent; an atom outside any tree cannot own one.
    if (GetParent() == nullptr)
        return nullptr;
    Atom3d* atom = new Atom3d(GetParent(), symbol.c_str()); // owned by the parent node
    atom->SetDisplayStyle(GetDisplayStyle());
    atom->SetXYZ(position);
    if (updateHydrogens)
        RemoveHydrogens(AllHydrogens);
    MakeBond(atom, Bond::Single)->SetType(type);
    SetHybridization(PerceiveNow);
    if (updateHydrogens) {
        UpdateHydrogens(AllHydrogens, true);
        atom->UpdateHydrogens(AllHydrogens, true);
    }
    if (fuse)
        atom->FuseOverlaps(type, 8, updateHydrogens);
    return atom;
}

Atom3d* Atom3d::SproutAtom(const std::string& symbol, Bond::BondType type, bool updateHydrogens, bool fuse)
{
    if (GetNumAttached() != 1)
        return nullptr;
    Object* o = GetAttached(0);
    if (o == nullptr || !o->IsA(Atom3d::classType))
        return nullptr;
    Atom3d* neighbor = static_cast<Atom3d*>(o);
    const Point3d from = neighbor->GetXYZ();
    const Point3d u = Normalize(GetXYZ() - from);
    const Point3d position = from + u * (2.0 * neighbor->GetCovalentRadius());
    return neighbor->SproutAtom(position, symbol, type, updateHydrogens, fuse);
}

void Atom3d::CreateChain(Object* parent, int n, OrdCollection& atoms, OrdCollection& bonds)
{
    if (!AddCarbonAtoms(parent, n, atoms, bonds))
        return;
    for (int i = 1; i < n; ++i) {
        Atom3d* a = static_cast<Atom3d*>(atoms.GetAt(i - 1));
        bonds.Add(a->MakeBond(static_cast<Atom3d*>(atoms.GetAt(i)), Bond::Single));
    }
}

void Atom3d::CreateChain(Object* parent, int n, double L, const Point3d& origin, const Point3d& direction, bool flip,
                         OrdCollection& atoms, OrdCollection& bonds)
{
    CreateChain(parent, n, atoms, bonds);
    Point3d::Array points;
    GetChainCoords(L, n, points);
    if (flip) {
        for (Point3d& p : points)
            p.SetY(-p.GetY());
    }
    const Matrix4x4 rotation = BuildOrientation(Point3d::iVector, direction);
    PlaceBuiltAtoms(atoms, points, rotation, origin);
}

void Atom3d::CreateRing(Object* parent, int n, bool aromatic, OrdCollection& atoms, OrdCollection& bonds)
{
    if (!AddCarbonAtoms(parent, n, atoms, bonds))
        return;
    // A ring of one atom has no bond, and one of two atoms a single bond.
    const int closures = n >= 3 ? n : n - 1;
    for (int i = 0; i < closures; ++i) {
        Atom3d* a = static_cast<Atom3d*>(atoms.GetAt(i));
        Bond* bond = a->MakeBond(static_cast<Atom3d*>(atoms.GetAt((i + 1) % n)), Bond::Single);
        bond->SetIsInRing(true);
        if (aromatic)
            bond->SetType(Bond::Aromatic);
        bonds.Add(bond);
    }
}

void Atom3d::CreateRing(Object* parent, int n, double L, const Point3d& centre, const Point3d& normal, bool aromatic,
                        OrdCollection& atoms, OrdCollection& bonds)
{
    CreateRing(parent, n, aromatic, atoms, bonds);
    Point3d::Array points;
    GetRingCoords(L, n, points);
    const Matrix4x4 rotation = BuildOrientation(Point3d::kVector, normal);
    PlaceBuiltAtoms(atoms, points, rotation, centre);
}

void Atom3d::GetChainCoords(double L, int n, Point3d::Array& points)
{
    StructureCoordinates::GetChainCoords(L, n, points);
}

void Atom3d::GetChainCoords(double L, double chainLength, Point3d::Array& points)
{
    StructureCoordinates::GetChainCoords(L, chainLength, points);
}

void Atom3d::GetRingCoords(double L, int n, Point3d::Array& points)
{
    StructureCoordinates::GetRingCoords(L, n, points);
}

void Atom3d::GetRingCoords(double L, double ringRadius, Point3d::Array& points)
{
    StructureCoordinates::GetRingCoords(L, ringRadius, points);
}

void Atom3d::AssignRingCoords(double radius, double step, int n, Point3d::Array& points)
{
    StructureCoordinates::AssignRingCoords(radius, step, n, points);
}

} // namespace Halcyne
