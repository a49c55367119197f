// The built-in residue table, its look-ups and the bond lists of the templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"

using namespace Halcyne;

namespace {

// Pins down the fixed data behind residues: the table's rows, the three look-ups into it and the
// bond lists of the templates. The look-ups return a row number, which Row turns into the record,
// and row 0, UNK, doubles as the answer for anything not found. Because a look-up takes the first
// matching row, the order of the table is part of its behaviour and is tested too. The template
// tests turn bonds into name pairs and compare the lists for the two ways of writing sugar atoms.
// Nothing here is modified, so the tests do not depend on each other.
const ResidueTableEntry& Row(int row) { return BuiltInResidueTable()[row]; }

// One row as it should read. The texts are std::string so that EXPECT_EQ compares characters; two
// char pointers would be compared by address.
struct ExpectedRow {
    int row;
    int type, lsType;
    std::string pdb, symbol, abbreviation, name;
    float hydrophobicity, pKa;
    ResidueBondTemplate bondTemplate;
    int red, green, blue;
};

TEST(ResidueTable, HasFiftySixRowsWithDistinctNames)
{
    ASSERT_EQ(BuiltInResidueTable().size(), 56u);
    // A set drops repeats, so 56 names left over from 56 rows means that no two rows share one.
    // Look-up by name depends on this, since a second row of the same name could not be reached.
    std::set<std::string> names;
    for (const auto& entry : BuiltInResidueTable()) {
        names.insert(entry.pdbName);
        EXPECT_EQ(entry.transparency, 0);
    }
    EXPECT_EQ(names.size(), 56u);
}

TEST(ResidueTable, RowsCarryEveryColumn)
{
    using T = ResidueBondTemplate;
    // The first number is the position in the table and the second the type. They agree up to row
    // 20 and then part: row 21 has type 27, while type 21 begins at row 24. Modified bases can
    // have their own type yet borrow a template, as 2MG does with that of guanosine.
    const ExpectedRow rows[] = {
        {0, 0, 0, "UNK", "?", "Unk", "Unknown", 0.0f, 0.0f, T::Null, 125, 125, 125},
        {1, 1, 1, "ALA", "A", "Ala", "Alanine", 1.8f, 0.0f, T::Ala, 200, 200, 200},
        {2, 2, 1, "ARG", "R", "Arg", "Arginine", -4.5f, 12.5f, T::Arg, 20, 220, 255},
        {4, 4, 1, "ASP", "D", "Asp", "AsparticAcid", -3.5f, 3.9f, T::Asp, 155, 10, 10},
        {8, 8, 1, "GLY", "G", "Gly", "Glycine", -0.4f, 0.0f, T::Gly, 235, 235, 235},
        {9, 9, 1, "HIS", "H", "His", "Histidine", -3.2f, 6.0f, T::His, 170, 170, 255},
        {19, 19, 1, "TYR", "Y", "Tyr", "Tyrosine", -1.3f, 10.1f, T::Tyr, 110, 10, 110},
        {20, 20, 1, "VAL", "V", "Val", "Valine", 4.2f, 0.0f, T::Val, 115, 175, 115},
        {21, 27, 1, "ACE", "X", "Ace", "Acetyl", 0.0f, 0.0f, T::Ace, 255, 255, 255},
        {22, 28, 1, "AIB", "X", "Aib", "AminobutyricAcid", 0.0f, 0.0f, T::Aib, 255, 255, 255},
        {23, 26, 1, "PCA", "X", "Pca", "PyroGlutamate", 0.0f, 0.0f, T::Pca, 240, 125, 125},
        {24, 21, 2, "ADE", "A", "Ade", "Adenosine", 0.0f, 0.0f, T::Ade, 255, 0, 0},
        {28, 25, 2, "URD", "U", "Urd", "Uridine", 0.0f, 0.0f, T::Urd, 146, 0, 146},
        {31, 23, 2, "T", "T", "Thy", "Thymidine", 0.0f, 0.0f, T::Thy, 0, 255, 255},
        {42, 24, 2, "C3'", "C", "Cyt", "Cytosine", 0.0f, 0.0f, T::Cyt, 255, 0, 255},
        {44, 29, 2, "5MC", "C", "5MC", "5-methyl Cytosine", 0.0f, 0.0f, T::Cyt, 255, 0, 255},
        {45, 30, 2, "2MG", "G", "2MG", "5-methyl Guanosine", 0.0f, 0.0f, T::Gua, 0, 255, 0},
        {47, 31, 2, "H2U", "U", "H2U", "Dihydro Uridine", 0.0f, 0.0f, T::H2U, 146, 0, 146},
        {53, 40, 2, "OMU", "U", "OMU", "O-methyl Uridine", 0.0f, 0.0f, T::Urd, 146, 0, 146},
        {54, 37, 2, "PSU", "U", "PSU", "Pseudo Uridine", 0.0f, 0.0f, T::PSU, 146, 0, 146},
        {55, 39, 2, "7MG", "G", "7MG", "7-methyl Guanosine", 0.0f, 0.0f, T::Gua, 0, 255, 0},
    };
    for (const auto& e : rows) {
        SCOPED_TRACE(e.pdb);
        const auto& r = Row(e.row);
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.lsType, e.lsType);
        EXPECT_EQ(r.pdbName, e.pdb);
        EXPECT_EQ(r.symbol, e.symbol);
        EXPECT_EQ(r.abbreviation, e.abbreviation);
        EXPECT_EQ(r.name, e.name);
        // Compared exactly, without a tolerance, because the values are constants that go through
        // no arithmetic.
        EXPECT_EQ(r.hydrophobicity, e.hydrophobicity);
        EXPECT_EQ(r.pKa, e.pKa);
        EXPECT_EQ(r.bondTemplate, e.bondTemplate);
        EXPECT_EQ(r.red, e.red);
        EXPECT_EQ(r.green, e.green);
        EXPECT_EQ(r.blue, e.blue);
    }
}

TEST(ResidueTable, StandardAminoAcidsAreTypesOneToTwentyWithKyteDoolittleValues)
{
    // Indexed from zero while the rows start at 1: row 5 reads element 4, which is 2.5.
    const float kyteDoolittle[20] = {1.8f,  -4.5f, -3.5f, -3.5f, 2.5f, -3.5f, -3.5f, -0.4f, -3.2f, 4.5f,
                                     3.8f,  -3.9f, 1.9f,  2.8f,  -1.6f, -0.8f, -0.7f, -0.9f, -1.3f, 4.2f};
    for (int row = 1; row <= 20; ++row) {
        // Row and type coincide for these twenty, so inserting or reordering a row among them
        // breaks this test.
        EXPECT_EQ(Row(row).type, row);
        EXPECT_EQ(Row(row).lsType, 1);
        EXPECT_EQ(Row(row).hydrophobicity, kyteDoolittle[row - 1]);
    }
    // The remaining rows carry no hydrophobicity and must hold exactly zero.
    for (int row = 21; row < kResidueTableRows; ++row)
        EXPECT_EQ(Row(row).hydrophobicity, 0.0f) << row;
}

TEST(ResidueTable, EachNucleosideHasFourRecordsEqualButForTheName)
{
    // The five bases fill rows 24 to 28 and repeat every five rows up to row 43. Base 3 in its
    // last copy is row 24 + 3 + 15 = 42, the C3' record. A row added inside this block would shift
    // the pairs being compared.
    for (int base = 0; base < 5; ++base) {
        const auto& first = Row(24 + base);
        for (int copy = 1; copy < 4; ++copy) {
            const auto& other = Row(24 + base + 5 * copy);
            SCOPED_TRACE(other.pdbName);
            EXPECT_EQ(other.type, first.type);
            EXPECT_EQ(other.lsType, 2);
            EXPECT_STREQ(other.symbol, first.symbol);
            EXPECT_STREQ(other.abbreviation, first.abbreviation);
            EXPECT_STREQ(other.name, first.name);
            EXPECT_EQ(other.bondTemplate, first.bondTemplate);
            // Tying the three channels compares the colour in one step.
            EXPECT_EQ(std::tie(other.red, other.green, other.blue), std::tie(first.red, first.green, first.blue));
        }
    }
    EXPECT_STREQ(Row(ResidueTableRowByName("T5'")).name, "Thymidine");
}

// Case and blanks count: "ALA " and "ala" both end at UNK. A single capital can still be a full
// name, so "A" finds the nucleoside row of that name and not alanine, whose letter is also A. The
// letter is searched by a separate function.
TEST(ResidueTable, LookUpByNameIsExactAndFallsBackToUnknown)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ALA", "ALA"}, {"A", "A"},   {"A5'", "A5'"}, {"U3'", "U3'"}, {"7MG", "7MG"}, {"UNK", "UNK"},
        {"HOH", "UNK"}, {"ZN", "UNK"}, {"", "UNK"},   {"ala", "UNK"}, {"Ala", "UNK"}, {"a", "UNK"},
        {"ALA ", "UNK"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_STREQ(Row(ResidueTableRowByName(name)).pdbName, expected) << '"' << name << '"';
}

// Several rows can share a type. Type 21 occurs at rows 24, 29, 34 and 39, and the first one, ADE,
// is returned. Negative and too large types give UNK instead of reading outside the table.
TEST(ResidueTable, LookUpByTypeTakesTheFirstRowInTableOrder)
{
    const std::pair<int, const char*> cases[] = {
        {0, "UNK"}, {1, "ALA"}, {21, "ADE"}, {24, "CYT"}, {25, "URD"},
        {26, "PCA"}, {27, "ACE"}, {40, "OMU"}, {99, "UNK"}, {-1, "UNK"},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_STREQ(Row(ResidueTableRowByType(type)).pdbName, expected) << type;
}

// The class settles what a letter means: "A" is ALA among amino acids and ADE among nucleic acids.
// "R" is used by arginine but by no nucleic acid, so it gives UNK there. "x" matches ACE, the
// first of the amino acid rows marked X.
TEST(ResidueTable, LookUpBySymbolFoldsCaseWithinOneClass)
{
    using namespace ResidueStuff;
    struct Case { const char* letter; LSType cls; const char* expected; };
    const Case cases[] = {
        {"A", AminoAcidClass, "ALA"}, {"a", AminoAcidClass, "ALA"}, {"x", AminoAcidClass, "ACE"},
        {"A", NucleicAcidClass, "ADE"}, {"g", NucleicAcidClass, "GUA"}, {"u", NucleicAcidClass, "URD"},
        {"R", NucleicAcidClass, "UNK"}, {"B", AminoAcidClass, "UNK"}, {"", AminoAcidClass, "UNK"},
        {"?", AminoAcidClass, "UNK"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Row(ResidueTableRowBySymbol(c.letter, c.cls)).pdbName, c.expected) << c.letter;
}

// Keeps the order of the list and of the two ends, so a comparison also fails when a bond is
// written the other way round.
std::vector<std::string> BondNames(std::span<const TemplateBond> bonds)
{
    std::vector<std::string> names;
    for (const auto& b : bonds)
        names.push_back(std::string(b.first) + "-" + b.second);
    return names;
}

// Matches the ends in the stored order only: asking for C-N does not find N-C. With duplicates the
// first one is returned, and null means no such bond. The pointer refers to the span's own
// elements and copies nothing.
const TemplateBond* FindTemplateBond(std::span<const TemplateBond> bonds, const std::string& a, const std::string& b)
{
    for (const auto& bond : bonds)
        if (a == bond.first && b == bond.second)
            return &bond;
    return nullptr;
}

TEST(ResidueBondTemplateData, AminoAcidTemplatesBeginWithTheBackbone)
{
    using T = ResidueBondTemplate;
    for (auto id : {T::Ala, T::Arg, T::Gly, T::Pro, T::Trp, T::Pca, T::Aib}) {
        const auto bonds = TemplateBondsOf(id);
        // Checked with an assertion because first(3) below is undefined on a shorter span.
        ASSERT_GE(bonds.size(), 3u);
        EXPECT_EQ(BondNames(bonds.first(3)), (std::vector<std::string>{"N-CA", "CA-C", "C-O"}));
        EXPECT_EQ(bonds[2].type, 4);
        // In these templates no bond is optional, unlike in the nucleosides, where some may be
        // absent.
        EXPECT_TRUE(std::all_of(bonds.begin(), bonds.end(), [](const TemplateBond& b) { return b.required; }));
    }
    // Acetyl is the exception to the common beginning: it has neither N nor CA, so its list starts
    // at C-O.
    EXPECT_EQ(BondNames(TemplateBondsOf(T::Ace)), (std::vector<std::string>{"C-O", "C-CH3"}));
    EXPECT_EQ(BondNames(TemplateBondsOf(T::Ala)), (std::vector<std::string>{"N-CA", "CA-C", "C-O", "CA-CB"}));
    EXPECT_EQ(TemplateBondsOf(T::Trp).size(), 15u);
    // The null template is an empty list and not an error, so callers can loop over it without a
    // special case.
    EXPECT_TRUE(TemplateBondsOf(T::Null).empty());
    EXPECT_EQ(TemplateBondsOf(T::Arg).back().type, 2);
}

// Renaming every prime to a star must turn one list into the other, position by position. Only the
// required flags may differ, which is why they are checked separately.
TEST(ResidueBondTemplateData, NucleosideNamingsDifferOnlyInSugarNamesAndTheHydroxyl)
{
    using T = ResidueBondTemplate;
    for (auto id : {T::Ade, T::Gua, T::Thy, T::Cyt, T::Urd, T::PSU, T::H2U}) {
        const auto prime = TemplateBondsOf(id, false);
        const auto star = TemplateBondsOf(id, true);
        // The sizes must agree before the loop, which indexes both lists with one counter.
        ASSERT_EQ(prime.size(), star.size());
        for (std::size_t i = 0; i < prime.size(); ++i) {
            std::string a = prime[i].first, b = prime[i].second;
            std::replace(a.begin(), a.end(), '\'', '*');
            std::replace(b.begin(), b.end(), '\'', '*');
            EXPECT_EQ(a, star[i].first);
            EXPECT_EQ(b, star[i].second);
            EXPECT_EQ(prime[i].type, star[i].type);
        }
        EXPECT_FALSE(FindTemplateBond(prime, "P", "O5'")->required);
        // Three of the bases demand more under the prime naming: their P-O1P and C2'-O2' bonds are
        // required, while the others treat both as optional.
        const bool uridines = id == T::Urd || id == T::PSU || id == T::H2U;
        EXPECT_EQ(FindTemplateBond(prime, "P", "O1P")->required, uridines);
        const auto* hydroxyl = FindTemplateBond(prime, "C2'", "O2'");
        // Thymidine's sugar has no O2', so the bond must be absent from the list and not merely
        // optional.
        if (id == T::Thy) {
            EXPECT_EQ(hydroxyl, nullptr);
        } else {
            ASSERT_NE(hydroxyl, nullptr);
            EXPECT_EQ(hydroxyl->required, uridines);
            // Under the star naming the hydroxyl is optional for every base that has it. Urd
            // therefore requires it as O2' but not as O2*.
            EXPECT_FALSE(FindTemplateBond(star, "C2*", "O2*")->required);
        }
    }
    // Pseudouridine joins the sugar through C5 where uridine uses N1, so it cannot share uridine's
    // template.
    EXPECT_NE(FindTemplateBond(TemplateBondsOf(T::PSU), "C1'", "C5"), nullptr);
    EXPECT_EQ(FindTemplateBond(TemplateBondsOf(T::PSU), "C1'", "N1"), nullptr);
    const auto gua = BondNames(TemplateBondsOf(T::Gua));
    // The guanosine list names this bond twice, so code that walks a template must cope with a
    // repeated pair. The primed name also shows that the prime naming is the default.
    EXPECT_EQ(std::count(gua.begin(), gua.end(), "C1'-N9"), 2);
    EXPECT_EQ(TemplateBondsOf(T::Ade).size(), 11u + 2u + 11u);
}

}  // namespace
