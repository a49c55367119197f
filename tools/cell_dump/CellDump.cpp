// Reads a CIF as the import command does and lists, per cell, every atom of its build and every
// bond, each atom keyed by its own atom, operator and lattice offset so that two builds compare
// line by line; the last line gives the size of the saved document. For tools/cell_images.py.
// With a packing method and a tile, each cell is built again with them after the import.
//   cell_dump FILE.cif [METHOD TILE_A TILE_B TILE_C]
#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "formats/ImportCIF.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Halcyne;

namespace {

// Imports one CIF into a document, rebuilds its cells if asked, then prints each cell's atoms and
// bonds under keys free of pointers. The map holds the non-image atoms of one cell, numbered in
// walk order; an image borrows its parent's number and adds its operator and offset, so atom 3 is
// "3#0@0,0,0" and its image by operator 2 at offset 1,0,0 is "3#2@1,0,0". The map must therefore
// be complete before the first key is asked for.
struct Keys {
    std::map<const Atom*, int> own;
    std::string Of(const Atom& atom) const
    {
        const Atom* base = &atom;
        std::string tail = "#0@0,0,0";
        if (atom.IsA(ReplicateAtom::classType)) {
            const auto& image = static_cast<const ReplicateAtom&>(atom);
            base = image.GetChemicalParent();
            const LatticeOffset o = image.GetLatticeOffset();
            tail = "#" + std::to_string(image.GetSymmetryOperator()) + "@" + std::to_string(o.GetAt(0)) + "," +
                   std::to_string(o.GetAt(1)) + "," + std::to_string(o.GetAt(2));
        }
        // A base atom that was not numbered, such as a parent outside the walked cell, gets "?"
        // and is not added to the map.
        const auto it = own.find(base);
        return (it != own.end() ? std::to_string(it->second) : std::string("?")) + tail;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: cell_dump FILE.cif [METHOD TILE_A TILE_B TILE_C]\n");
        return 2;
    }
    ChemDoc doc;
    ImportCIF cif;
    bool ok = false;
    {
        CFile file(argv[1], CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ok = cif.Import(ar, doc.GetTreeRoot());
    }
    // A failed import does not stop the run or change the exit status; a caller learns of it from
    // the 0 here.
    std::printf("read %d %s\n", ok ? 1 : 0, cif.GetErrorMessage().c_str());
    // The cells are gathered first, so that no walk of the tree is under way when Build runs.
    std::vector<Cell3d*> cells;
    ForEachBelowOfClass<Cell3d>(*doc.GetTreeRoot(), [&](Cell3d* c) { cells.push_back(c); });
    for (Cell3d* cell : cells) {
        if (argc == 6) {
            // Starting from the cell's own build info keeps every setting other than the method
            // and the tile.
            Cell3d::BuildInfo info = cell->GetBuildInfo();
            info.SetSymMethod(std::atoi(argv[2]));
            info.SetTile(LatticeOffset(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])));
            cell->Build(info);
        }
        const LatticeOffset tile = cell->GetBuildInfo().GetTile();
        std::printf("cell %.6f %.6f %.6f %.4f %.4f %.4f tile %d %d %d\n", cell->GetA(), cell->GetB(), cell->GetC(),
                    cell->GetAlpha(), cell->GetBeta(), cell->GetGamma(), tile.GetAt(0), tile.GetAt(1), tile.GetAt(2));
        Keys keys;
        std::vector<Atom*> atoms;
        ForEachBelowOfClass<Atom>(*cell, [&](Atom* a) {
            atoms.push_back(a);
            // The size is taken before the insertion, so numbers run 0, 1, 2 in walk order.
            if (!a->IsA(ReplicateAtom::classType))
                keys.own.emplace(a, static_cast<int>(keys.own.size()));
        });
        const Matrix3x3 toFrac = cell->GetCartToFrac();
        for (const Atom* a : atoms) {
            const Point3d p = a->GetXYZ();
            const Point3d f = p * toFrac;
            const char* kind = !a->IsA(ReplicateAtom::classType) ? "own" : a->IsPeriodic() ? "periodic" : "symmetry";
            // Seventeen significant digits let a double be read back exactly, so even last-bit
            // differences between builds show.
            std::printf("atom %s %s %d %s %.17g %.17g %.17g %.9f %.9f %.9f %d\n", keys.Of(*a).c_str(), kind,
                        a->IsClipped() ? 0 : 1, a->GetElementSymbol().c_str(), p.GetX(), p.GetY(), p.GetZ(), f.GetX(),
                        f.GetY(), f.GetZ(), a->GetNumBonds());
        }
        for (const Atom* a : atoms)
            for (int b = 0; b < a->GetNumBonds(); ++b) {
                const auto* other = static_cast<const Atom*>(a->GetAttached(b));
                const std::string ka = keys.Of(*a), kb = keys.Of(*other);
                // A bond listed at both its ends is printed once, from the end whose key sorts
                // first as text: "10#0@0,0,0" comes before "9#0@0,0,0".
                if (ka < kb)
                    std::printf("bond %s %s %d\n", ka.c_str(), kb.c_str(), static_cast<int>(a->GetBond(b)->GetOrder()));
            }
    }
    CMemFile saved;
    {
        // The archive goes out of scope before the length is read, so that nothing it still
        // buffers is left out of the count.
        CArchive ar(&saved, CArchive::store);
        doc.Serialize(ar);
    }
    std::printf("saved %llu\n", static_cast<unsigned long long>(saved.GetLength()));
    return 0;
}
