// SmilesGraph: one line of SMILES text parsed into plain atom and bond records, with what the
// coordinate builder and the reader derive from it (bond lists, ring flags, default bond codes,
// implicit hydrogens, geometry classes, stereo marks). Knows nothing of the document tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Point3d.h"

namespace Halcyne {

// Parser codes: kParseSmiles reads the line; kSmilesNoParse answers no graph.
inline constexpr int kParseSmiles = 100;
inline constexpr int kSmilesNoParse = 101;
// Longest line after repeat and macro expansion.
inline constexpr std::size_t kSmilesMaxExpanded = 50000;

// Bond codes.
enum SmilesBondCode : int {
    kSmilesUnspecified = -1,
    kSmilesNone = 0,
    kSmilesSingle = 1,
    kSmilesDouble = 2,
    kSmilesTriple = 3,
    kSmilesAromatic = 4,
    kSmilesDown = 5,
    kSmilesUp = 6,
};

// Chirality classes (1 is a plain "@" or "@@") and geometry classes.
enum SmilesClass : int {
    kSmilesUnspecifiedClass = 0,
    kSmilesDefault = 1,
    kSmilesTetrahedral = 2,
    kSmilesAlleneLike = 3,
    kSmilesPlanar = 4,
    kSmilesBipyramidal = 5,
    kSmilesOctahedral = 6,
    kSmilesLinear = 7,
    kSmilesTrigonal = 8,
    kSmilesSingleClass = 9,
    kSmilesUnknownClass = 10,
};

// Cis/trans classes of a double bond: the marked neighbours of its two atoms lie on opposite
// sides (trans) or on one side (cis).
enum SmilesCisTrans : int { kSmilesNoCisTrans = 0, kSmilesTrans = 1, kSmilesCis = 2 };

struct SmilesAtom {
    int index = 0;           // 1-based, in reading order
    bool normalValence = true;
    bool aromatic = false;
    int atomicNumber = 0;    // 0 bracketed "*", 113 bare "*"
    int charge = 0;
    int chiralClass = kSmilesUnspecifiedClass;
    int chiralValue = 0;     // 1 "@", 2 "@@", or the number after a class
    float isotope = 0;
    int bracketHydrogens = -1;
    // Bond array positions (0-based) of the real bonds of this atom. Sorted by the other atom's
    // index, except at stereo centres, whose list runs in the order the line names the
    // neighbours (preceding atom, bracket hydrogens, ring-closure partners by digit, later
    // neighbours) before the "@" swap.
    std::vector<int> bonds;
    int completeBonds = 0;
    bool ring = false;
    Point3d position;
    int implicitHydrogens = 0;
    int bondOrderSum = 0;
    int lonePairs = 0;
    int geometry = kSmilesUnspecifiedClass;
};

struct SmilesBond {
    int index = 0;       // 1-based position in the bond array
    int atom1 = -1;      // 0-based atom positions; -1 while missing
    int atom2 = -1;
    int code = kSmilesUnspecified;
    int ringClosure = 0;
    int cisTrans = kSmilesNoCisTrans;
    // The marked neighbours that decide cisTrans, at atom1 and at atom2 (-1 when none).
    int cisTransRef1 = -1;
    int cisTransRef2 = -1;

    bool IsReal() const { return code != kSmilesNone && atom1 >= 0 && atom2 >= 0; }
    int Other(int atom) const { return atom == atom1 ? atom2 : atom1; }
};

struct SmilesGraph {
    int parserCode = kParseSmiles;
    std::vector<SmilesAtom> atoms;
    std::vector<SmilesBond> bonds; // the bond made last first
    std::string name;
    bool hasName = false;
    std::vector<std::string> warnings; // kept with the graph, never printed
    // Set by the coordinate builder: each atom's ring system (-1 none) and the smallest ring
    // through each ring bond of the systems it laid out whole, by atom in ring order.
    std::vector<int> ringSystem;
    std::vector<std::vector<int>> rings;
};

// The last failure of a parse: the expanded line, the position in it and the message.
struct SmilesError {
    std::string line;
    std::size_t position = 0;
    std::string message;
};

// Parses one line; null on failure with the reason in error (when given).
std::unique_ptr<SmilesGraph> parseSmiles(const std::string& line, int code, SmilesError* error = nullptr);

// Repeat and macro expansion of a line; false with a message when the result would pass
// kSmilesMaxExpanded characters.
bool ExpandSmilesMacros(const std::string& line, std::string& expanded, std::string& message);

// Names of the chirality and geometry classes as warnings use them.
const char* SmilesClassName(int value);

// Gives every atom a first position (SmilesCoordinates.cpp).
void BuildSmilesCoordinates(SmilesGraph& graph);

} // namespace Halcyne
