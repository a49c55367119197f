// The host's small CIF reader: turns one block of a CIF into the host's fractional Gaussian-input
// form and keeps the block's space-group name.
//
// A block is a data block that names a space group ("_symmetry_space_group_name_H-M" or
// "_space_group_name_H-M_alt"); without "data_" lines, blocks run from one space-group line to
// the next. Lines before the first block belong to none; a file without any space-group line is
// one block. The output:
//   #Written by Lodrix v1.3.0
//   #Space Group: <name without blanks>
//   (empty line)
//   <a b c alpha beta gamma, each "%.16f" and a blank>#Cell Parameters
//   (empty line)
//   0 1
//   <type symbol or label>  <x y z, each "%.16f">   one line per atom
// Atom-site columns are found by their loop headers; quoted values are one value.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/StructureChoice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

struct CifReading {
    TextResult output;           // the working file's text, or why there is none
    std::string spaceGroupName;  // blanks removed; empty when the block names none
    std::vector<std::string> operations;  // the block's own symmetry-operation loop, if any
};

// The name of each block as the structure choice lists them: the text after "data_" of the block's
// data line; empty for a block without one.
std::vector<std::string> CifBlockNames(std::string_view cif);

// With two or more blocks the chooser picks one.
CifReading ReadCifText(std::string_view cif, const StructureChooser& chooser);

// The file form: writes the output path only with a complete result; nullopt on success.
std::optional<HostMessage> ReadCif(const std::string& cifPath, const std::string& outputPath,
                                   const StructureChooser& chooser, std::string& spaceGroupName,
                                   std::vector<std::string>* operations = nullptr);

HostMessage MissingCellMessage(std::string_view key);

}  // namespace Lodrix
