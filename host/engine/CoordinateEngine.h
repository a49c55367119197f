// The host's coordinate engine: converts a structure between Cartesian coordinates and cell
// fractions, piles up cells and applies symmetry operations, and writes the result as Gaussian
// input with the cell in its title line.
//
// A job is the working file's text followed by "END" (the job grammar: leading lines starting
// with '#' or '%' are skipped, then four more lines, then atom lines "name x y z" up to a name
// "end" in any case, a blank line or the end) and an operations text (SymmetryOperationList.h).
// Both travel in memory.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/UnitCell.h"
#include "host/engine/Vec3.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

// The kind of a structure's coordinates, stored as its marker character.
enum class CoordinateKind : char {
    Cartesian = '#',   // Angstrom
    Fractional = '%',  // cell fractions
};

struct CellCounts {
    int na = 0;
    int nb = 0;
    int nc = 0;

    // Generation needs all three; any zero makes the job a conversion.
    bool AllNonZero() const { return na != 0 && nb != 0 && nc != 0; }
};

struct EngineJob {
    std::string_view jobText;         // MakeJobText of the working file
    std::string_view operationsText;  // empty: no operations
    CoordinateKind kind = CoordinateKind::Cartesian;
    UnitCell cell;
    CellCounts counts;
    bool keepInCell = false;
    std::string_view sourceName;      // the structure's file, named when it has no atom
};

struct JobAtom {
    std::string name;
    Vec3 position;
};

inline constexpr long long kMaxOutputAtoms = 9999;  // images before duplicates are dropped
inline constexpr double kSameSiteTolerance = 0.05;  // Angstrom

// The job text: the working file's bytes, then "END" without a line end.
std::string MakeJobText(std::string_view workFile);

// One atom line: a name and three finite numbers (each read as the C library reads a number);
// further columns are ignored.
std::optional<JobAtom> ParseAtomRow(std::string_view line);

// The atoms of a job text, one per line up to a blank line, a name "end" in any case or the end;
// false with a message for a row whose numbers are missing or no numbers.
bool ReadJobAtoms(std::string_view jobText, std::vector<JobAtom>& atoms, HostMessage* error);

// The result file's text, or the message of the first failure (no partial result); a job without
// atoms fails with "No atoms were found in <source>.".
TextResult RunCoordinateEngine(const EngineJob& job);

// The whole job of a command: the engine's result written to the output path, which is replaced
// only by a complete result; nullopt on success.
std::optional<HostMessage> RunEngineJob(const EngineJob& job, const std::string& outputPath);

// A command's proposed result name: the input path without its last four characters (its
// extension), then the suffix ("-fra", "-car", "-pil", "-center").
std::string DerivedResultName(std::string_view inputPath, std::string_view suffix);

HostMessage TooManyAtomsMessage(long long count);
HostMessage NotFiniteMessage();

}  // namespace Lodrix
