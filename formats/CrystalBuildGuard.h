// The check that a read cell may be built: damaged files can stack many sites on one spot or
// more sites in a cell than its volume holds, and building such a crystal bonds every image to
// every other (time and memory grow with the square of the images). Real crystals stay far
// below both limits, disordered sites included.
#pragma once

namespace Halcyne {

class Cell3d;

// Most distinct images per cubic angstrom of the cell: about five times the densest element
// crystal (diamond).
inline constexpr double kMaxImagesPerCubicAngstrom = 1.0;
// Most own sites, folded into the cell, in one cube of 1 angstrom.
inline constexpr int kMaxSitesPerCubicAngstrom = 8;

// Whether the distinct images of the cell's own atoms under its operators (folded into the
// cell, so that special positions count once) fit its volume, and no 1 angstrom cube of the
// folded cell holds more than kMaxSitesPerCubicAngstrom own atoms.
bool CrystalFitsItsCell(const Cell3d& cell);

} // namespace Halcyne
