// The cell of a CAR archive file as modelling programs write it, for the cell boxes after an
// import through the control (its XYZ exchange text carries no cell):
//   !WORD archive 3          any one word after '!'
//   PBC=ON
//   title line
//   !DATE ...
//   PBC   10.0000   11.0000   12.0000   90.0000  100.0000   90.0000 (P21/c)
#pragma once

#include "host/engine/UnitCell.h"

#include <optional>
#include <string_view>

namespace Lodrix {

// The first line is "!WORD archive 2" or "!WORD archive 3".
bool IsCarArchive(std::string_view text);

// The six numbers of the first "PBC" line after the title of a file whose second line is
// "PBC=ON"; none when the file is no archive, is not periodic in three dimensions, or its PBC
// line lacks six finite numbers.
std::optional<UnitCell> ReadCarArchiveCell(std::string_view text);

}  // namespace Lodrix
