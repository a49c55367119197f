// Expansion of a fractional structure from a CIF to the whole content of its unit cell: every
// operation of its space group in the setting the CIF names is applied to every atom, the images
// are folded into the cell, repeated images dropped, and the result converted to Cartesian
// coordinates (two runs of the coordinate engine).
//
// A CIF with its own operation loop is expanded by those operations, whatever its name says,
// once they are checked to form a group modulo lattice translations. Without a loop the name
// chooses the group: the short symbol of the table, a full monoclinic symbol ("P 1 21/c 1",
// "P 1 1 21/a", which also names the setting), the full symbol of a higher group ("P 21/n 21/m
// 21/a", "F 4/m -3 2/m") or a newer "e" symbol ("C m c e"). The setting of
// a group with two: a full monoclinic symbol; else an H-M suffix ":1", ":2", ":H" or ":R"; else,
// for R groups, hexagonal axes when a = b and gamma = 120; else setting 1.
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
// name the table does not hold (parentheses removed: P2(1)/c is P21/c), and with
// NoSpaceGroupMessage when there is neither a name nor an operation loop.
std::optional<ExpansionSetting> ChooseExpansionSetting(const ExpansionInput& input, HostMessage* error);

// The whole cell in Cartesian coordinates as the engine's result text.
TextResult ExpandBySpaceGroup(const ExpansionInput& input);

// The file form: the target is written only with a complete result; nullopt on success.
std::optional<HostMessage> ExpandBySpaceGroup(const ExpansionInput& input, const std::string& targetPath);

// A pile-up of the working file: every atom in na x nb x nc cells, in the input's kind. Counts
// below 1 are refused (a zero would make the engine convert instead).
TextResult PileUp(std::string_view workFile, CoordinateKind kind, const UnitCell& cell, CellCounts counts);

HostMessage NoSuchSpaceGroupMessage(std::string_view name);
// A structure whose CIF named no space group and had no operation loop: nothing to expand by.
HostMessage NoSpaceGroupMessage(std::string_view source);
// The CIF's own operation loop: a text that does not read as an operation, a singular one, or a
// set that does not close into a group modulo lattice translations.
HostMessage UnreadableOperationMessage(std::string_view text);
HostMessage SingularOperationMessage(std::string_view text);
HostMessage NotAGroupMessage();
HostMessage PileUpCountsMessage();

}  // namespace Lodrix
