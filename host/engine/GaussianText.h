// Gaussian input and XYZ text as the host reads and writes them: the conversions between the two
// (with the choice of one structure of a multi-structure XYZ text), the cell read from a title
// line, and the word splitter used for it.
//
// Gaussian input: sections separated by blank lines; section 0 the route lines, section 1 the
// title, section 2 the charge and multiplicity line and one atom per line. XYZ: a count line, a
// comment line and that many atom lines, possibly several structures one after the other.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/StructureChoice.h"
#include "host/engine/UnitCell.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

// The atoms of a Gaussian input as XYZ text: the count, the title line, the atom lines as they
// are. A text without a charge line (fewer than two blank lines) has no atoms to give.
TextResult GjfTextToXyz(std::string_view gjf);

// One structure of an XYZ text as Gaussian input: "#Written by ...", the first structure's comment
// as title (whichever structure is chosen), "0 1" and the chosen structure's atom lines. With two
// or more structures the chooser picks one.
TextResult XyzTextToGjf(std::string_view xyz, const StructureChooser& chooser);

// The file forms; nullopt on success. The target is replaced only by a complete result.
std::optional<HostMessage> GjfToXyz(const std::string& gjfPath, const std::string& xyzPath);
std::optional<HostMessage> XyzToGjf(const std::string& xyzPath, const std::string& gjfPath,
                                    const StructureChooser& chooser);

// Replaces cell value i (a, b, c, alpha, beta, gamma) by the title line's i-th word read as a
// number, for each of the first six words that is a finite positive number; the title is the
// line after the first blank line. Other values stay.
void ReadCellFromTitleText(std::string_view gjf, UnitCell& cell);
std::optional<HostMessage> ReadCellFromTitle(const std::string& path, UnitCell& cell);

// Splits at the one-character separator, appending each non-empty piece to words[k] (the caller
// clears them first); the rest after the last separator always counts, so a text ending in the
// separator has an empty last word. Returns the number of words filled.
int SplitText(std::string_view text, char separator, std::vector<std::string>& words);

// Empties the first n texts.
void ClearTexts(std::vector<std::string>& texts, int n);

HostMessage NoAtomSectionMessage();
HostMessage IncompleteXyzMessage();

}  // namespace Lodrix
