// The rows of the built-in residue table and the look-ups over them.
#include "datamodel/structure/biopolymer/ResidueTable.h"

#include <unordered_map>

namespace Halcyne {

namespace {

// Hydrophobicity is the Kyte-Doolittle index for the 20 standard amino acids, 0 elsewhere.
constexpr ResidueTableEntry kResidueRows[kResidueTableRows] = {
    {0, 0, "UNK", "?", "Unk", "Unknown", 0.0f, 0.0f, ResidueBondTemplate::Null, 125, 125, 125, 0},
    {1, 1, "ALA", "A", "Ala", "Alanine", 1.8f, 0.0f, ResidueBondTemplate::Ala, 200, 200, 200, 0},
    {2, 1, "ARG", "R", "Arg", "Arginine", -4.5f, 12.5f, ResidueBondTemplate::Arg, 20, 220, 255, 0},
    {3, 1, "ASN", "N", "Asn", "Asparagine", -3.5f, 0.0f, ResidueBondTemplate::Asn, 0, 180, 180, 0},
    {4, 1, "ASP", "D", "Asp", "AsparticAcid", -3.5f, 3.9f, ResidueBondTemplate::Asp, 155, 10, 10, 0},
    {5, 1, "CYS", "C", "Cys", "Cysteine", 2.5f, 0.0f, ResidueBondTemplate::Cys, 255, 200, 50, 0},
    {6, 1, "GLN", "Q", "Gln", "Glutamine", -3.5f, 0.0f, ResidueBondTemplate::Gln, 0, 255, 255, 0},
    {7, 1, "GLU", "E", "Glu", "GlutamicAcid", -3.5f, 4.3f, ResidueBondTemplate::Glu, 255, 60, 60, 0},
    {8, 1, "GLY", "G", "Gly", "Glycine", -0.4f, 0.0f, ResidueBondTemplate::Gly, 235, 235, 235, 0},
    {9, 1, "HIS", "H", "His", "Histidine", -3.2f, 6.0f, ResidueBondTemplate::His, 170, 170, 255, 0},
    {10, 1, "ILE", "I", "Ile", "Isoleucine", 4.5f, 0.0f, ResidueBondTemplate::Ile, 170, 230, 170, 0},
    {11, 1, "LEU", "L", "Leu", "Leucine", 3.8f, 0.0f, ResidueBondTemplate::Leu, 50, 130, 50, 0},
    {12, 1, "LYS", "K", "Lys", "Lysine", -3.9f, 10.5f, ResidueBondTemplate::Lys, 20, 60, 195, 0},
    {13, 1, "MET", "M", "Met", "Methionine", 1.9f, 0.0f, ResidueBondTemplate::Met, 200, 180, 50, 0},
    {14, 1, "PHE", "F", "Phe", "Phenylalanine", 2.8f, 0.0f, ResidueBondTemplate::Phe, 190, 75, 190, 0},
    {15, 1, "PRO", "P", "Pro", "Proline", -1.6f, 0.0f, ResidueBondTemplate::Pro, 220, 150, 130, 0},
    {16, 1, "SER", "S", "Ser", "Serine", -0.8f, 0.0f, ResidueBondTemplate::Ser, 250, 150, 0, 0},
    {17, 1, "THR", "T", "Thr", "Threonine", -0.7f, 0.0f, ResidueBondTemplate::Thr, 250, 100, 0, 0},
    {18, 1, "TRP", "W", "Trp", "Tryptophan", -0.9f, 0.0f, ResidueBondTemplate::Trp, 180, 90, 180, 0},
    {19, 1, "TYR", "Y", "Tyr", "Tyrosine", -1.3f, 10.1f, ResidueBondTemplate::Tyr, 110, 10, 110, 0},
    {20, 1, "VAL", "V", "Val", "Valine", 4.2f, 0.0f, ResidueBondTemplate::Val, 115, 175, 115, 0},
    {27, 1, "ACE", "X", "Ace", "Acetyl", 0.0f, 0.0f, ResidueBondTemplate::Ace, 255, 255, 255, 0},
    {28, 1, "AIB", "X", "Aib", "AminobutyricAcid", 0.0f, 0.0f, ResidueBondTemplate::Aib, 255, 255, 255, 0},
    {26, 1, "PCA", "X", "Pca", "PyroGlutamate", 0.0f, 0.0f, ResidueBondTemplate::Pca, 240, 125, 125, 0},
    {21, 2, "ADE", "A", "Ade", "Adenosine", 0.0f, 0.0f, ResidueBondTemplate::Ade, 255, 0, 0, 0},
    {22, 2, "GUA", "G", "Gua", "Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {23, 2, "THY", "T", "Thy", "Thymidine", 0.0f, 0.0f, ResidueBondTemplate::Thy, 0, 255, 255, 0},
    {24, 2, "CYT", "C", "Cyt", "Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {25, 2, "URD", "U", "Urd", "Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {21, 2, "A", "A", "Ade", "Adenosine", 0.0f, 0.0f, ResidueBondTemplate::Ade, 255, 0, 0, 0},
    {22, 2, "G", "G", "Gua", "Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {23, 2, "T", "T", "Thy", "Thymidine", 0.0f, 0.0f, ResidueBondTemplate::Thy, 0, 255, 255, 0},
    {24, 2, "C", "C", "Cyt", "Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {25, 2, "U", "U", "Urd", "Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {21, 2, "A5'", "A", "Ade", "Adenosine", 0.0f, 0.0f, ResidueBondTemplate::Ade, 255, 0, 0, 0},
    {22, 2, "G5'", "G", "Gua", "Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {23, 2, "T5'", "T", "Thy", "Thymidine", 0.0f, 0.0f, ResidueBondTemplate::Thy, 0, 255, 255, 0},
    {24, 2, "C5'", "C", "Cyt", "Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {25, 2, "U5'", "U", "Urd", "Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {21, 2, "A3'", "A", "Ade", "Adenosine", 0.0f, 0.0f, ResidueBondTemplate::Ade, 255, 0, 0, 0},
    {22, 2, "G3'", "G", "Gua", "Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {23, 2, "T3'", "T", "Thy", "Thymidine", 0.0f, 0.0f, ResidueBondTemplate::Thy, 0, 255, 255, 0},
    {24, 2, "C3'", "C", "Cyt", "Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {25, 2, "U3'", "U", "Urd", "Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {29, 2, "5MC", "C", "5MC", "5-methyl Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {30, 2, "2MG", "G", "2MG", "5-methyl Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {38, 2, "1MG", "G", "1MG", "1-methyl Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {31, 2, "H2U", "U", "H2U", "Dihydro Uridine", 0.0f, 0.0f, ResidueBondTemplate::H2U, 146, 0, 146, 0},
    {32, 2, "M2G", "G", "M2G", "Dimethyl Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {33, 2, "5MU", "U", "5MU", "5-methyl Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {34, 2, "1MA", "A", "1MA", "1-methyl Adenosine", 0.0f, 0.0f, ResidueBondTemplate::Ade, 255, 0, 0, 0},
    {35, 2, "OMC", "C", "OMC", "O-methyl Cytosine", 0.0f, 0.0f, ResidueBondTemplate::Cyt, 255, 0, 255, 0},
    {36, 2, "OMG", "G", "OMG", "O-methyl Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
    {40, 2, "OMU", "U", "OMU", "O-methyl Uridine", 0.0f, 0.0f, ResidueBondTemplate::Urd, 146, 0, 146, 0},
    {37, 2, "PSU", "U", "PSU", "Pseudo Uridine", 0.0f, 0.0f, ResidueBondTemplate::PSU, 146, 0, 146, 0},
    {39, 2, "7MG", "G", "7MG", "7-methyl Guanosine", 0.0f, 0.0f, ResidueBondTemplate::Gua, 0, 255, 0, 0},
};

// Works on ASCII only and ignores the locale: 'g' gives 'g' - 'a' + 'A' = 'G', while digits, '?'
// and capitals come back unchanged. The explicit range also keeps negative char values out of the
// arithmetic, which toupper would not accept.
char FoldResidueLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares whole strings, not just their first letters, by folding both sides, so "g" equals "G"
// but "GG" does not. The "?" of the UNK row equals nothing but another "?".
bool EqualResidueLetters(std::string_view a, std::string_view b)
{
    // The loop below indexes b with a's length, so unequal lengths must be turned away before it.
    // An empty symbol also ends here, as each row has a one-letter code.
    if (a.size() != b.size())
        return false;
    // Both characters are folded, so neither the table nor the caller has to keep to one case.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldResidueLetter(a[i]) != FoldResidueLetter(b[i]))
            return false;
    return true;
}

}  // namespace

// The span views the constant array itself, without a copy, so it stays valid for the whole run
// and its indices are the row numbers that the look-ups below return. The array is initialised at
// compile time, which lets the residue pool read it while the library is still loading.
std::span<const ResidueTableEntry> BuiltInResidueTable() { return kResidueRows; }

// Answers from a hash index, unlike the two scans below. No case folding or trimming takes place:
// "ALA" gives row 1, "ala" gives 0, and "A" gives row 29, the adenosine row of that name, not
// alanine.
int ResidueTableRowByName(std::string_view pdbName)
{
    // Built on the first call, so a look-up made from a static initialiser in another file still
    // finds it filled; the language lets only one thread run the initialiser. The keys are views
    // of the table's string literals, which outlive the map, so no text is copied.
    static const std::unordered_map<std::string_view, int> kRows = [] {
        std::unordered_map<std::string_view, int> index;
        // Rows go in by ascending number, and emplace leaves an existing key alone. Should a name
        // ever be repeated in the table, its first row would win, as in the scans by type and
        // symbol.
        for (int row = 0; row < kResidueTableRows; ++row)
            index.emplace(kResidueRows[row].pdbName, row);
        return index;
    }();
    const auto found = kRows.find(pdbName);
    // The miss value is a real row, so the pool can index its records with the result unchecked.
    // In return, a caller cannot tell the name "UNK" from an unrecognised one by the row alone.
    return found == kRows.end() ? 0 : found->second;
}

// A type number is not a row number: type 27 (ACE) sits in row 21, while type 21 starts at row 24.
// The type therefore has to be searched for and must not be used as an index.
int ResidueTableRowByType(int32_t type)
{
    // Table order decides between rows that share a type. Type 21 is held by ADE, A, A5' and A3'
    // in rows 24, 29, 34 and 39, and the scan stops at 24; moving those rows would change which
    // record the pool hands out for the type.
    for (int row = 0; row < kResidueTableRows; ++row)
        if (kResidueRows[row].type == type)
            return row;
    return 0;
}

// The class is needed because the letters overlap: "A" is row 1 (ALA) for amino acids but row 24
// (ADE) for nucleic acids. Where a letter repeats within a class, the first row wins, so "X" gives
// ACE in row 21 and never AIB or PCA.
int ResidueTableRowBySymbol(std::string_view symbol, ResidueStuff::LSType lsType)
{
    for (int row = 0; row < kResidueTableRows; ++row)
        if (kResidueRows[row].lsType == lsType && EqualResidueLetters(kResidueRows[row].symbol, symbol))
            return row;
    // A letter of the other class ends here too: "U" asked for as an amino acid gives row 0, and
    // the pool then types the residue as Unknown.
    return 0;
}

}  // namespace Halcyne
