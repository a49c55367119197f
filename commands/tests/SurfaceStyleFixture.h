// A document for the surface, isosurface, label and annotation commands: the full command
// fixture (protein, ligand molecules, labels) with two molecular surfaces, an isosurface on an
// orthogonal grid with a contour, one on a skewed grid, and a 2-D annotation layer with texts.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
template <typename T>
class NComponentVolume;
}

namespace commandtest {

// Labels: surfaces "surfA", "surfB"; isosurfaces "isoOrtho", "isoContour", "isoSkew"; the
// layer "2-D Annotations" with texts "text1", "box1".
void BuildSurfaceDocument(Halcyne::ChemDoc& doc);
// A 6 x 5 x 4 interval grid, spacing 0.5, origin (-1, -0.5, 0.25), values x + 2y - z; with
// skew, cell angles 80, 95, 110.
Halcyne::NComponentVolume<float> SurfaceFixtureGrid(bool skew);

// One command of an undo table: selected (through a CmdSelect in the history) the object with
// that label first ("" for nothing), then the command made on the document.
struct UndoCase {
    const char* name;
    const char* select;
    std::function<std::unique_ptr<Halcyne::Command>(Halcyne::ChemDoc&)> make;
    bool changes = true; // false for the commands that act without changing anything
};

// Runs each case on a fresh document from build through the history: a command that acts
// changes the document (unless the case says it does not), and undo and redo give back the exact documents before and
// after; one that fails must change nothing and record nothing. Gives the names that failed.
// The comparisons use the canonical dump followed by what extra adds (for state the dump does
// not show).
std::vector<std::string> RunUndoCases(const std::function<void(Halcyne::ChemDoc&)>& build,
                                      const std::vector<UndoCase>& cases,
                                      const std::function<std::string(const Halcyne::ChemDoc&)>& extra = nullptr);
// Each isosurface's displayed box, level, line width, flags and volume display, which the
// canonical dump leaves out.
std::string DumpIsosurfaceState(const Halcyne::ChemDoc& doc);
// The canonical dump followed by that state.
std::string DumpWithIsosurfaces(const Halcyne::ChemDoc& doc);

} // namespace commandtest
