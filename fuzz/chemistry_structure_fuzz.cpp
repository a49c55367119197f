// links: hemlar
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp
//
// A small molecule built from bytes, then the chemistry services with every option. Layout:
// byte 0 the atom count (at most 96, the size of a drug with its hydrogens); per atom an element byte, a charge byte and three
// coordinate bytes; then the bond count and per bond two atom bytes and a type byte. The charge
// byte over 5 picks a hybridisation (0 keeps the default), the type byte over 6 a wedge. Every
// ring that comes out must be a closed path of bonded atoms, each atom once; the conversion to
// three dimensions must leave every coordinate finite.
#include "chemistry/Clean2dTo3d.h"
#include "chemistry/RingPerception.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeNode.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace Halcyne;

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

const char* const kElements[] = {"C", "N", "O", "S", "H", "P", "Cl", "F", "B", "Si", "Se", "Br"};
const Bond::BondType kTypes[] = {Bond::Single, Bond::Double, Bond::Triple, Bond::Aromatic, Bond::PartialDouble, Bond::Ionic};
const Bond::WedgeType kWedges[] = {Bond::NoWedge, Bond::Wedged, Bond::Hashed, Bond::Either};

void CheckRings(const RingPerception& rp)
{
    for (unsigned i = 0; i < rp.GetNumRings(); ++i) {
        OrdCollection ring;
        rp.GetRingAtoms(i, ring);
        const int n = ring.GetNumItems();
        std::set<Object*> distinct;
        for (int k = 0; k < n; ++k) {
            distinct.insert(ring.GetAt(k));
            auto* u = static_cast<Bondable*>(ring.GetAt(k));
            auto* v = static_cast<Bondable*>(ring.GetAt((k + 1) % n));
            if (n > 1 && u->FindBond(v) == nullptr)
                std::abort();
        }
        if (static_cast<int>(distinct.size()) != n)
            std::abort();
    }
}

void CheckFinite(const Molecule& molecule)
{
    DescendentIterator it(&molecule, Atom3d::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        const Point3d p = static_cast<Atom3d*>(o)->GetXYZ();
        if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TreeNode::SetEventNotify(false);
    Bytes in{data, size};
    auto molecule = std::make_unique<Molecule>(nullptr);
    std::vector<Atom3d*> atoms;
    const int count = in.Next() % 97;
    for (int i = 0; i < count && in.More(); ++i) {
        auto* atom = new Atom3d(molecule.get(), kElements[in.Next() % std::size(kElements)]);
        const uint8_t chargeByte = in.Next();
        const int charge = static_cast<int>(chargeByte % 5) - 2;
        if (charge != 0)
            atom->SetFormalCharge(charge, 1);
        if (const int hybridization = chargeByte / 5 % 12; hybridization != 0)
            atom->SetHybridization(static_cast<Atom::HybridizationType>(hybridization));
        const double x = in.Next() * 0.1, y = in.Next() * 0.1, z = in.Next() * 0.1;
        atom->SetXYZ(Point3d(x, y, z));
        atoms.push_back(atom);
    }
    if (!atoms.empty()) {
        const int bonds = in.Next() % 129;
        for (int k = 0; k < bonds && in.More(); ++k) {
            Atom3d* a = atoms[in.Next() % atoms.size()];
            Atom3d* b = atoms[in.Next() % atoms.size()];
            const uint8_t typeByte = in.Next();
            const Bond::BondType type = kTypes[typeByte % std::size(kTypes)];
            const Bond::WedgeType wedge = kWedges[typeByte / std::size(kTypes) % std::size(kWedges)];
            if (a != b)
                if (Bond* bond = a->MakeBond(b, type))
                    bond->SetWedge(wedge);
        }
    }
    // The option sets of the callers: nothing written, flags only, smallest rings, aromaticity.
    const bool options[][3] = {{false, true, true}, {true, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& [perception, smallest, aromaticity] : options) {
        RingPerception rp(molecule.get());
        rp.SetApplyPerception(perception);
        rp.SetFindSmallestSetOfRings(smallest);
        rp.SetApplyAromaticity(aromaticity);
        rp.Perceive();
        CheckRings(rp);
    }
    {
        Clean2dTo3d convert;
        convert.SetApplyTo(molecule.get());
        convert.Clean();
        if (convert.GetNumTemporaryHydrogens() != 0)
            std::abort();
        CheckFinite(*molecule);
    }
    molecule.reset();
    TreeNode::SetEventNotify(true);
    return 0;
}
