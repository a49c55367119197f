// Moving a structure's centre to the origin: reads the atom rows of the working file (Gaussian
// input), subtracts the plain mean position (no masses) and writes the result as Gaussian input
// with the old centre in a comment line and the cell texts as the main dialog shows them.
#pragma once

#include "host/engine/CoordinateEngine.h"
#include "host/engine/HostText.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

// The atom rows of a Gaussian input: the lines after the charge line (the line after the second
// blank line) up to the next blank line or the end. Each row is a name and three numbers; further
// columns are ignored. False with "Error: The cartesian coordintes are not complete." for a row
// that lacks a number.
bool ReadAtomRows(std::string_view gjf, std::vector<JobAtom>& atoms, HostMessage* error);

Vec3 MeanPosition(const std::vector<JobAtom>& atoms);
void MoveToCentre(std::vector<JobAtom>& atoms);

struct CentringJob {
    std::string_view workFile;            // the working file's text
    CoordinateKind kind = CoordinateKind::Cartesian;
    std::array<std::string, 6> cellTexts;  // the six cell boxes as they stand, a to gamma
};

// The centred structure's Gaussian input; a working file without atoms gives a message instead.
TextResult CentreStructure(const CentringJob& job);

HostMessage NoAtomsMessage();

}  // namespace Lodrix
