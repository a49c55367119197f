// Reads CIF files through the CIF import and prints, per file, the import's message and every
// atom of each built cell in fractional coordinates: the input of tools/cif_symmetry_corpus.py.
//   F <path>            a file
//   M <message>         the import's message (empty when none)
//   C <operators>       a cell and the number of its symmetry operators
//   A <x> <y> <z>       an atom below the cell, fractional
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom.h"
#include "formats/ImportCIF.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace Halcyne;
    for (int i = 1; i < argc; ++i) {
        std::printf("F %s\n", argv[i]);
        ChemDoc doc;
        ImportCIF cif;
        try {
            CFile file(argv[i], CFile::modeRead);
            CArchive ar(&file, CArchive::load);
            cif.Import(ar, doc.GetTreeRoot());
        } catch (...) {
            std::printf("M (the file could not be read)\n");
            continue;
        }
        std::printf("M %s\n", cif.GetErrorMessage().c_str());
        ForEachBelowOfClass<Cell3d>(*doc.GetTreeRoot(), [](Cell3d* cell) {
            std::printf("C %d\n", cell->GetSymmetry() != nullptr ? cell->GetSymmetry()->GetNumSymmetryOps() : 0);
            ForEachBelowOfClass<Atom>(*cell, [cell](Atom* atom) {
                const Point3d f = cell->GetCartToFrac().Transform(atom->GetXYZ());
                std::printf("A %.6f %.6f %.6f\n", f.GetX(), f.GetY(), f.GetZ());
            });
        });
    }
    return 0;
}
