// Documents the structure-editing tests run on, built in code: ethanol with its hydrogens, a
// short protein chain, a bridged bicycle (norbornane's carbons), loose atoms right under the
// root, a molecule ending in an R-group marker, and an assembly holding a molecule.
#pragma once

#include "datamodel/object/ChemDoc.h"

namespace Halcyne {
class Molecule;
class Object;
}

namespace commandtest {

enum class EditFixture { Ligand, Protein, Bicycle, Loose, Markers, Assembly, Everything };
const char* EditFixtureName(EditFixture fixture);
void BuildEditFixture(Halcyne::ChemDoc& doc, EditFixture fixture);

// Norbornane's carbons (labels B1..B7; B1 and B4 the bridgeheads) with hydrogens on B7 only.
Halcyne::Molecule* AddBicycle(Halcyne::Object* parent);

} // namespace commandtest
