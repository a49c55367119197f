// Expansion of a fractional structure from a CIF to the whole content of its unit cell: every
// operation of its space group in the setting the CIF names is applied to every atom, the images
// are folded into the cell, repeated images dropped, and the result converted to Cartesian
// coordinates (two runs of the coordinate engine).
//
// The setting of a group with two: the CIF's own operation loop when present (it also finds the
// group when the name is not in the table, as for "P 1 1 21/a"); else an H-M suffix ":1", ":2",
// ":H" or ":R"; else, for R groups, hexagonal axes when a = b and gamma = 120; else setting 1.
#pragma once

#include "host/engine/CoordinateEngine.h"
#include "host/engine/HostText.h"
#include "host/engine/UnitCell.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

struct ExpansionInput {
    std::string_view workFile;                 // the fractional working file written by the CIF reader
    std::string spaceGroupName;                // as the CIF reader kept it
    std::vector<std::string> cifOperations;    // the CIF's own operations ("x,-y,z+1/2"), if any
    UnitCell cell;
    std::string sourceName;                    // the CIF, named when it has no atom
};

struct ExpansionSetting {
    int group = 0;
    int setting = 1;
};

// The group and setting to expand in; no choice, with "Error - No space group named %s.", for a
// name the table does not hold (parentheses removed: P2(1)/c is P21/c).
std::optional<ExpansionSetting> ChooseExpansionSetting(const ExpansionInput& input, HostMessage* error);

// The whole cell in Cartesian coordinates as the engine's result text.
TextResult ExpandBySpaceGroup(const ExpansionInput& input);

// The file form: the target is written only with a complete result; nullopt on success.
std::optional<HostMessage> ExpandBySpaceGroup(const ExpansionInput& input, const std::string& targetPath);

// A pile-up of the working file: every atom in na x nb x nc cells, in the input's kind. Counts
// below 1 are refused (a zero would make the engine convert instead).
TextResult PileUp(std::string_view workFile, CoordinateKind kind, const UnitCell& cell, CellCounts counts);

HostMessage NoSuchSpaceGroupMessage(std::string_view name);
HostMessage PileUpCountsMessage();

}  // namespace Lodrix
