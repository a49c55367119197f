// The Pharlane compound reader and writer: the token scan, the keyword table, compound records
// and their edge cases, exact written bytes, names that must read back as words, and the round
// trip of two molecules with their conformations.
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "formats/ImportPharlane.h"
#include "formats/PharlaneTokenReader.h"
#include "formats/TextArchiveParser.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace pharlane_tests {

using namespace Halcyne;
using namespace moltest;
using Kind = ImportPharlane::CPDTokenType;

// The reader without the import pipeline, counting its runs.
class PlainPharlane : public ImportPharlane {
public:
    // Import calls this hook, and overriding it replaces the pipeline step with a counter. The
    // tests below expect one run per import, failed imports included.
    void PostProcess(Object*) override { ++postProcessed; }
    int postProcessed = 0;
};

// Collects each token as its kind and text. The closing tkEnd is left out, so input dropped at the
// end shows up as a missing pair.
std::vector<std::pair<int, std::string>> Scan(const std::string& text)
{
    formats_test::TextArchive archive(text);
    CTextArchiveParser parser(archive.ar);
    ImportPharlane::CPDTokenReader reader(parser);
    std::vector<std::pair<int, std::string>> tokens;
    // NextToken must run before GetText, because the text belongs to the token read last.
    for (int kind = reader.NextToken(); kind != ImportPharlane::tkEnd; kind = reader.NextToken())
        tokens.emplace_back(kind, reader.GetText());
    return tokens;
}

// Blanks separate tokens, and punctuation counts only where a token starts. So "ATOM(" and "a;b"
// are single words, "ATOM(" is not the keyword, yet ",:{}" gives four tokens. Quotes are stripped
// from a string, while a line break or "!" inside it is kept. Outside a string, "!" hides the rest
// of its line, which is why the second ATOM of the comment row is absent. Keywords match by exact
// case.
TEST(PharlaneTokens, ScanTable)
{
    using T = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char* text;
        T tokens;
    } cases[] = {
        {"ATOM( 1 )\n", {{Kind::tkWord, "ATOM("}, {Kind::tkNumber, "1"}, {Kind::tkCloseParen, ")"}}},
        {"( 1e2 -0.5 1.5a )\n",
         {{Kind::tkOpenParen, "("}, {Kind::tkNumber, "1e2"}, {Kind::tkNumber, "-0.5"}, {Kind::tkWord, "1.5a"},
          {Kind::tkCloseParen, ")"}}},
        {"\"a b ! c\nd\" x\n", {{Kind::tkString, "a b ! c\nd"}, {Kind::tkWord, "x"}}},
        {"ATOM ! comment ATOM\nBOND\n", {{Kind::tkAtom, "ATOM"}, {Kind::tkBond, "BOND"}}},
        {"a;b ;\n", {{Kind::tkWord, "a;b"}, {Kind::tkSemicolon, ";"}}},
        {",:{}\n", {{Kind::tkComma, ","}, {Kind::tkColon, ":"}, {Kind::tkOpenBrace, "{"}, {Kind::tkCloseBrace, "}"}}},
        {"atom CONSTRAINTS: CONSTRAINTS\n",
         {{Kind::tkWord, "atom"}, {Kind::tkConstraints, "CONSTRAINTS:"}, {Kind::tkConstraints, "CONSTRAINTS"}}},
        // Decimal numbers in the C locale only: no non-finite values, no hex.
        {"nan inf -INF 0x10 1e999 .3 +2.\n",
         {{Kind::tkWord, "nan"}, {Kind::tkWord, "inf"}, {Kind::tkWord, "-INF"}, {Kind::tkWord, "0x10"},
          {Kind::tkWord, "1e999"}, {Kind::tkNumber, ".3"}, {Kind::tkNumber, "+2."}}},
        // A word cut off by the end of the input is dropped; a stray carriage return starts one.
        {"a \"open", {{Kind::tkWord, "a"}}},
        {"\v5 x\n", {{Kind::tkNumber, "\v5"}, {Kind::tkWord, "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

// The input is one line of 8003 characters: 3000 blanks, 5000 letters, then " 7" and the line end.
// A reader that cut lines or tokens at a fixed size would split the word or lose the 7.
TEST(PharlaneTokens, LongLinesAndTokensAreReadWhole)
{
    const std::string longWord(5000, 'w');
    const auto tokens = Scan(std::string(3000, ' ') + longWord + " 7\n");
    // Stops the test here if the count is wrong, since the two lines after it index the vector.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].second, longWord);
    EXPECT_EQ(tokens[1], std::make_pair(int(Kind::tkNumber), std::string("7")));
}

// GetNumber works on a token of any kind and takes the longest decimal at its start. "1e" gives 1
// because an exponent without digits is not part of the number, "0x10" stops at the x and gives 0,
// and "1e999" gives 0 instead of infinity. A quoted "7" gives 7, since the quotes are already gone
// from the text.
TEST(PharlaneTokens, AnyTokenReadsAsTheDecimalItBeginsWith)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.5a", 1.5}, {"-2e1x", -20}, {"1e", 1}, {"nan", 0}, {"inf", 0}, {"0x10", 0}, {"1e999", 0},
                 {"ATOM", 0}, {"\"7\"", 7}, {"250", 250}};
    for (const Case& c : cases) {
        formats_test::TextArchive archive(std::string(c.text) + "\n");
        CTextArchiveParser parser(archive.ar);
        ImportPharlane::CPDTokenReader reader(parser);
        reader.NextToken();
        // Starts at -1, a value no row expects, so the rows that expect 0 prove that GetNumber
        // stored something.
        double value = -1;
        reader.GetNumber(value);
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

// Pins the size, both ends and the numeric kinds of the table, so adding, removing or renumbering
// an entry at these places fails here.
TEST(PharlaneTokens, NinetyKeywords)
{
    const auto& table = ImportPharlane::KeywordTable();
    // Has to stop the test on a wrong size, because front and back are undefined on an empty
    // table.
    ASSERT_EQ(table.size(), 90u);
    EXPECT_STREQ(table.front().text, "COORDS");
    EXPECT_EQ(table.front().kind, 46);
    EXPECT_STREQ(table.back().text, "SHAPEFIT");
    EXPECT_EQ(table.back().kind, 100);
    // Each entry must find its own kind. Two entries with the same text but different kinds would
    // fail, as one lookup can return only one of them.
    for (const auto& k : table)
        EXPECT_EQ(ImportPharlane::FindKeyword(k.text), k.kind) << k.text;
    // The spelling with the colon is a keyword of its own, needed because a colon that touches a
    // word stays part of it.
    EXPECT_EQ(ImportPharlane::FindKeyword("CONSTRAINTS:"), 21);
    // Lookup is case-sensitive: the lower-case spelling gets 1, not the 24 of the keyword.
    EXPECT_EQ(ImportPharlane::FindKeyword("atom"), 1);
    EXPECT_EQ(ImportPharlane::FindKeyword("ATOM"), 24);
}

// One fragment that packs in the special cases checked below: a list of two elements, a fractional
// charge, a hydrogen count list, a bond without a type, an OBJECTS section to pass over, and two
// conformations. Coordinates are in hundredths of the model's unit, so 150.0 is read as 1.5.
const char* const kCompound = "!Fenwyk CHM format,\n!VERSION 1.1\n"
                              "COMPOUND c7\n{\n"
                              "  FRAG fragment.1\n  {\n    TOPOLOGY :\n"
                              "      ATOM C.1 ELEMENTS ( C N ) CHARGE ( 0.7 ) ;\n"
                              "      ATOM O.2 ELEMENTS ( O ) CHARGE ( -1 ) HCOUNT ( 1 2 ) ;\n"
                              "      ATOM N.3 ELEMENTS ( N ) ;\n"
                              "      BOND b1 ( C.1 , O.2 ) ;\n"
                              "      BOND b2 ( C.1 , N.3 ) DOUBLE ;\n"
                              "    OBJECTS : anything ( at all ) ;\n"
                              "  }\n"
                              "  CONF conf0 ( fragment.1 )\n  {\n    COORDS :\n"
                              "      150.0 , -20.0 , 0.0 ;\n      0 , 0 , 0 ;\n      1 , 2 , 3 ;\n  }\n"
                              "  CONF second ( fragment.1 )\n  {\n    ATTRIBUTES :\n"
                              "      ENERGY ( 12.5 ) ;\n    COORDS :\n"
                              "      100 , 0 , 0 ;\n      0 , 100 , 0 ;\n      0 , 0 , 100 ;\n  }\n"
                              "}\n";

// Returns the result of Import. Whatever was read before a failure stays below root, so callers
// can inspect it even when the result is false.
bool ReadPharlane(ImportPharlane& format, const std::string& text, Object& root)
{
    formats_test::TextArchive archive(text);
    return format.Import(archive.ar, &root);
}

TEST(PharlaneCompound, EdgeCasesOfOneFragment)
{
    Object root(nullptr);
    PlainPharlane reader;
    ASSERT_TRUE(ReadPharlane(reader, kCompound, root)) << reader.GetErrorMessage();
    EXPECT_EQ(reader.postProcessed, 1);
    const auto molecules = MolMoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 1u);
    // With a single fragment the molecule takes the compound's name alone. Two fragments add the
    // fragment name, as TwoFragmentsAndIgnoredRecords shows.
    EXPECT_EQ(molecules[0]->GetLabel(), "c7");
    const auto atoms = MolAtomsBelow(root);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0]->GetLabel(), "C.1");
    // The first element of the list ( C N ) becomes the atom's own symbol, and the whole list goes
    // into a query below the atom.
    EXPECT_EQ(atoms[0]->GetElementSymbol(), "C");
    // The charge is cut to a whole number, so 0.7 becomes 0 and is not rounded up to 1.
    EXPECT_EQ(atoms[0]->GetFormalCharge().GetNumerator(), 0);
    const auto queries = ObjectsBelow<QueryAtom>(*atoms[0]);
    ASSERT_EQ(queries.size(), 1u);
    // Every list entry is followed by a blank, the last one too. The hydrogen counts below are
    // joined in the same way.
    EXPECT_EQ(queries[0]->GetList(), "C N ");
    EXPECT_EQ(atoms[1]->GetFormalCharge().GetNumerator(), -1);
    const char* hCount = nullptr;
    ASSERT_TRUE(atoms[1]->GetProperty("HCount", hCount));
    EXPECT_STREQ(hCount, "1 2 ");
    // The first conformation moved the atoms and is gone; the second stays.
    EXPECT_NEAR(atoms[0]->GetXYZ().GetX(), 1.5, 1e-6);
    // -20.0 hundredths gives -0.2.
    EXPECT_NEAR(atoms[0]->GetXYZ().GetY(), -0.2, 1e-6);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetZ(), 0.0, 1e-6);
    const auto conformations = ObjectsBelow<Conformation>(root);
    ASSERT_EQ(conformations.size(), 1u);
    EXPECT_EQ(conformations[0]->GetLabel(), "second");
    // ENERGY of the conformation arrives as a float property under a different name, so code that
    // looks it up must use "Confirm Energy".
    float energy = 0;
    ASSERT_TRUE(conformations[0]->GetProperty("Confirm Energy", energy));
    EXPECT_FLOAT_EQ(energy, 12.5f);
    const auto bonds = MolBondsBelow(root);
    ASSERT_EQ(bonds.size(), 2u);
    // Bond b1 names no type in the text and is read as single.
    EXPECT_EQ(bonds[0]->GetType(), Bond::Single);
    EXPECT_EQ(bonds[1]->GetType(), Bond::Double);
    EXPECT_EQ(bonds[1]->GetLabel(), "b2");
}

// A failed import returns false but does not roll back. The counts in each row say how many
// molecules and conformations are still below the root afterwards.
TEST(PharlaneCompound, FailuresKeepWhatWasRead)
{
    struct Case {
        const char* name;
        std::string text;
        // Empty when the input does not get past "COMPOUND" and its name. Once inside the
        // compound, each failure gives the same message.
        const char* message;
        int molecules;
        // Defaults to 0, and the last row alone overrides it. There "nan" scans as a word, so the
        // coordinate group fails while conformation "a" is already in the tree and stays. The
        // charge row fails because 3e9 is above the largest 32-bit int, 2147483647.
        int conformations = 0;
    } cases[] = {
        {"bond to an unknown atom",
         "COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ELEMENTS ( C ) ;\n BOND b ( A , Z ) ;\n }\n}\n",
         "Could not get Compound record.", 1},
        {"cut off", "COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ELEMENTS ( C", "Could not get Compound record.", 1},
        {"no name", "COMPOUND {\n", "", 0},
        {"other first token", "FRAG f {\n", "", 0},
        // A conformation of a fragment that was never read: no conformation without a molecule.
        {"conformation of no fragment", "COMPOUND c\n{\n CONF a ( nothing )\n {\n COORDS :\n 1 , 2 , 3 ;\n }\n}\n",
         "Could not get Compound record.", 0},
        {"charge beyond int", "COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ELEMENTS ( C ) CHARGE ( 3e9 ) ;\n }\n}\n",
         "Could not get Compound record.", 1},
        {"non-finite coordinate",
         "COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ;\n }\n CONF a ( f )\n {\n COORDS :\n nan , 0 , 0 ;\n }\n}\n",
         "Could not get Compound record.", 1, 1},
    };
    // A new root and reader for each row keep the counts and the error message of one row out of
    // the next.
    for (const Case& c : cases) {
        Object root(nullptr);
        PlainPharlane reader;
        EXPECT_FALSE(ReadPharlane(reader, c.text, root)) << c.name;
        EXPECT_EQ(reader.GetErrorMessage(), c.message) << c.name;
        EXPECT_EQ(static_cast<int>(MolMoleculesBelow(root).size()), c.molecules) << c.name;
        EXPECT_EQ(static_cast<int>(ObjectsBelow<Conformation>(root).size()), c.conformations) << c.name;
        // Post-processing runs once even when reading failed.
        EXPECT_EQ(reader.postProcessed, 1) << c.name;
    }
}

// Coordinate groups in any layout the tokens allow read alike; the first conformation of a
// fragment is gone at the end, whatever follows it.
TEST(PharlaneCompound, CoordinateLayoutsAndTheFirstConformation)
{
    // Two atoms without elements or coordinates, so any position they have later comes from a
    // conformation.
    const std::string head = "COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ;\n ATOM B ;\n }\n";
    // Ends right after "COORDS :", so each row supplies its own groups and closing braces.
    const std::string first = " CONF one ( f )\n {\n COORDS :\n";
    // Atom B's group starts with 7, which is 0.07 after division by 100; bx is 0 where that group
    // cannot be read. "commas touching" fails because "7," scans as one word. A first conformation
    // that fails midway keeps its label in the tree, while a completed one is removed even if the
    // text then breaks off. A second conformation never moves the atoms: B stays at 0.07 although
    // "two" puts it at 5.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        double bx; // atom B's x after reading
        std::vector<std::string> conformations;
    } cases[] = {
        {"plain", head + first + " 150 , -20 , 0 ;\n 7 , 2 , 3 ;\n }\n}\n", true, 0.07, {}},
        {"split over lines", head + first + " 150 ,\n -20\n , 0\n;\n 7 , 2 ,\n 3 ; }\n}\n", true, 0.07, {}},
        {"blank and comment lines", head + first + "\n\t\n ! note\n 150 , -20 , 0 ; 7 , 2 , 3 ; ! end\n }\n}\n", true,
         0.07, {}},
        {"comment within a group", head + first + " 150 , -20 ! z next\n , 0 ;\n 7 , 2 , 3 ;\n }\n}\n", true, 0.07, {}},
        {"line ends CR LF", head + first + " 150 , -20 , 0 ;\r\n 7 , 2 , 3 ;\r\n }\r\n}\r\n", true, 0.07, {}},
        {"long and exponent forms", head + first + " 1.5e2 , -20.0000000000000000 , 0 ;\n 7.00000000000000001 , 2 , 3 ;\n }\n}\n",
         true, 0.07, {}},
        {"tabs and signs", head + first + "\t+150\t,\t-20\t,\t-0\t;\n .7e1 , 2 , 3 ;\n }\n}\n", true, 0.07, {}},
        {"commas touching", head + first + " 150 , -20 , 0 ;\n 7, 2 , 3 ;\n }\n}\n", false, 0, {"one"}},
        {"two numbers", head + first + " 150 , -20 , 0 ;\n 7 , 2 ;\n }\n}\n", false, 0, {"one"}},
        {"a word", head + first + " 150 , -20 , 0 ;\n 7 , two , 3 ;\n }\n}\n", false, 0, {"one"}},
        {"second kept", head + first + " 1 , 1 , 1 ;\n 7 , 2 , 3 ;\n }\n CONF two ( f )\n {\n COORDS :\n 5 , 5 , 5 ;\n }\n}\n",
         true, 0.07, {"two"}},
        {"second fails", head + first + " 1 , 1 , 1 ;\n 7 , 2 , 3 ;\n }\n CONF two ( f )\n {\n COORDS :\n 5 , 5 ;\n }\n}\n",
         false, 0.07, {"two"}},
        {"cut off after the first", head + first + " 1 , 1 , 1 ;\n 7 , 2 , 3 ;\n }\n", false, 0.07, {}},
        {"then a fragment", head + first + " 1 , 1 , 1 ;\n 7 , 2 , 3 ;\n }\n FRAG g\n {\n TOPOLOGY :\n ATOM A ;\n }\n}\n",
         true, 0.07, {}},
    };
    for (const Case& c : cases) {
        Object root(nullptr);
        PlainPharlane reader;
        EXPECT_EQ(ReadPharlane(reader, c.text, root), c.ok) << c.name;
        // Looks at the first molecule, because the row with a further fragment adds a second one.
        // With no molecule at all, at() throws instead of reading past the end.
        const auto atoms = MolAtomsBelow(*MolMoleculesBelow(root).at(0));
        ASSERT_GE(atoms.size(), 2u) << c.name;
        EXPECT_NEAR(atoms[1]->GetXYZ().GetX(), c.bx, 1e-9) << c.name;
        std::vector<std::string> labels;
        for (const auto* conformation : ObjectsBelow<Conformation>(root))
            labels.push_back(conformation->GetLabel());
        // Comparing whole vectors checks the number, names and order of the conformations left.
        EXPECT_EQ(labels, c.conformations) << c.name;
    }
}

// The attributes of the compound and of the fragment, and the whole FLAT record, are passed over
// without failing the import. Both fragments may use the atom name A.
TEST(PharlaneCompound, TwoFragmentsAndIgnoredRecords)
{
    const std::string text = "COMPOUND c7\n{\n ATTRIBUTES : ORIGIN ( 1 , 2 , 3 ) ; ROTATION ( 1 , 0 , 0 , 0 , 1 , 0 , "
                             "0 , 0 , 1 ) ;\n"
                             " FRAG fragment.1\n {\n ATTRIBUTES : PROP ( x \"y\" ) ;\n TOPOLOGY :\n ATOM A ;\n }\n"
                             " FRAG fragment.2\n {\n TOPOLOGY :\n ATOM A COORD3D ( 100 200 ) ) ;\n }\n"
                             " FLAT f1 ( fragment.1 )\n {\n COORDS : 1 , 2 ; 3 , 4 ;\n PROPS : PROP ( b BOND_ORIENTATION "
                             "LEFT ) ; STYLE ( a , b ) ;\n }\n"
                             "}\n";
    Object root(nullptr);
    PlainPharlane reader;
    // Also shows that the extra ")" after COORD3D is tolerated, and that this group needs no
    // commas. In the COORDS of a CONF, a group of two numbers is an error.
    ASSERT_TRUE(ReadPharlane(reader, text, root)) << reader.GetErrorMessage();
    const auto molecules = MolMoleculesBelow(root);
    ASSERT_EQ(molecules.size(), 2u);
    // With more than one fragment, each becomes a molecule of its own, named compound, hyphen,
    // fragment, which keeps the names distinct.
    EXPECT_EQ(molecules[0]->GetLabel(), "c7-fragment.1");
    EXPECT_EQ(molecules[1]->GetLabel(), "c7-fragment.2");
    // A group of two numbers sets the missing one to 0.
    const auto atoms = MolAtomsBelow(*molecules[1]);
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetX(), 1.0, 1e-6);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetY(), 2.0, 1e-6);
    EXPECT_NEAR(atoms[0]->GetXYZ().GetZ(), 0.0, 1e-6);
}

// The format check compares the start of the input with "!Fen" and ignores what follows. "!Fex"
// differs in the fourth character, and empty input is refused. Import itself does not need this
// header: other tests here read text that starts with COMPOUND, which this check turns down.
TEST(PharlaneCompound, TestLooksAtFourCharacters)
{
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"!Fenwyk CHM format,\n", true}, {"!Fenw\nanything", true}, {"!Fex\n", false}, {"", false},
                 {"COMPOUND x\n", false}};
    for (const Case& c : cases) {
        formats_test::TextArchive archive(c.text);
        ImportPharlane reader;
        EXPECT_EQ(reader.Test(archive.ar), c.accepted) << c.text;
    }
}

// Label and element symbol are set separately, so a test can leave the label empty and see what
// name the writer makes up.
Atom3d* AddAtom(Object* parent, const char* symbol, const char* label, const Point3d& p)
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetLabel(label);
    atom->SetXYZ(p);
    return atom;
}

// Compares the full output, so a change of blanks, line breaks or number format fails here. The
// blank in "my mol" becomes "_", atom names get a running number, and CHARGE is written for the
// charged atom alone. 1.234 becomes 123.4: hundredths with one decimal.
TEST(PharlaneWriter, ExactBytesOfAMoleculeWithAConformation)
{
    Object root(nullptr);
    auto* molecule = new Molecule(&root);
    molecule->SetLabel("my mol");
    Atom3d* c = AddAtom(molecule, "C", "C", Point3d(1.234f, -0.5f, 0));
    Atom3d* o = AddAtom(molecule, "O", "O", Point3d(0, 0, 0));
    o->SetFormalCharge(-1, 1);
    c->MakeBond(o, Bond::Double);
    auto* conformation = new Conformation(molecule, false);
    // Sets a position for the first atom only; the second is written as zeros in conf1. The atoms'
    // own coordinates go out first as conf0, the one that the reader applies to the atoms and then
    // removes.
    conformation->SetPosition(0, Point3d(1, 0, 0));
    ImportPharlane writer;
    bool ok = false;
    EXPECT_EQ(WrittenText(writer, root, &ok), "!Fenwyk CHM format,\n"
                                              "!VERSION 1.1\n"
                                              "COMPOUND my_mol\n"
                                              "{\n"
                                              "  FRAG fragment.1\n"
                                              "  {\n"
                                              "    TOPOLOGY :\n"
                                              "      ATOM C.1\n"
                                              "      ELEMENTS ( C ) ;\n"
                                              "      ATOM O.2\n"
                                              "      ELEMENTS ( O )\n"
                                              "      CHARGE ( -1 ) ;\n"
                                              "      BOND C1.O2 ( C.1 , O.2 ) DOUBLE ;\n"
                                              "  }\n"
                                              "  CONF conf0 ( fragment.1 )\n"
                                              "  {\n"
                                              "    ATTRIBUTES :\n"
                                              "      PROP ( SOURCE \"EDIT\" ) ;\n"
                                              "    COORDS :\n"
                                              "      123.4 , -50.0 , 0.0 ;\n"
                                              "      0.0 , 0.0 , 0.0 ;\n"
                                              "  }\n"
                                              "  CONF conf1 ( fragment.1 )\n"
                                              "  {\n"
                                              "    COORDS :\n"
                                              "      100.0 , 0.0 , 0.0 ;\n"
                                              "      0.0 , 0.0 , 0.0 ;\n"
                                              "  }\n"
                                              "}\n");
    EXPECT_TRUE(ok);
}

// The header is written even with nothing to export, yet the result is a failure. ok starts as
// true, so the false must come from the call.
TEST(PharlaneWriter, WithoutAMoleculeOnlyTheHeader)
{
    Object root(nullptr);
    ImportPharlane writer;
    bool ok = true;
    EXPECT_EQ(WrittenText(writer, root, &ok), "!Fenwyk CHM format,\n!VERSION 1.1\n");
    EXPECT_FALSE(ok);
}

// Two molecules with charges, hydrogens, aromatic and double bonds, and two conformations.
void BuildTwoMolecules(Object& root)
{
    auto* first = new Molecule(&root);
    first->SetLabel("pair one");
    Atom3d* n = AddAtom(first, "N", "N", Point3d(0.5f, 0.25f, -1.125f));
    n->SetFormalCharge(1, 1);
    Atom3d* c1 = AddAtom(first, "C", "C", Point3d(1.9f, 0.1f, 0));
    // This atom and the next have no label, to exercise names built from the element symbol.
    Atom3d* c2 = AddAtom(first, "C", "", Point3d(2.6f, 1.3f, 0.2f));
    Atom3d* h = AddAtom(first, "H", "", Point3d(0.1f, -0.8f, -1.5f));
    n->MakeBond(c1, Bond::Single);
    c1->MakeBond(c2, Bond::Aromatic);
    n->MakeBond(h, Bond::Single);
    for (int k = 1; k <= 2; ++k) {
        auto* conformation = new Conformation(first, false);
        // The second conformation stays unlabelled, so the writer has to number it.
        conformation->SetLabel(k == 1 ? "alpha" : "");
        // The bound must match the four atoms of this molecule. For k = 2 and i = 3 the position
        // is (2.3, -0.4, 0.999), written as 230.0, -40.0 and 99.9, so three decimals survive.
        for (int i = 0; i < 4; ++i)
            conformation->SetPosition(i, Point3d(0.1f * i + k, -0.2f * k, 0.333f * i));
    }
    // Has neither a label nor stored conformations, so it covers the fallback for both.
    auto* second = new Molecule(&root);
    Atom3d* o = AddAtom(second, "O", "O 1", Point3d(-3, 4, 5));
    o->SetFormalCharge(-1, 1);
    Atom3d* c = AddAtom(second, "C", "C", Point3d(-3, 5.2f, 5));
    o->MakeBond(c, Bond::Double);
}

// Writes, reads back into a separate root and compares by index, which means that the order of
// molecules, atoms and bonds must survive as well as their values.
TEST(PharlaneRoundTrip, TwoMoleculesKeepAtomsBondsChargesAndConformations)
{
    Object root(nullptr);
    BuildTwoMolecules(root);
    ImportPharlane writer;
    bool ok = false;
    const std::string text = WrittenText(writer, root, &ok);
    ASSERT_TRUE(ok);
    Object back(nullptr);
    PlainPharlane reader;
    ASSERT_TRUE(ReadPharlane(reader, text, back)) << reader.GetErrorMessage() << "\n" << text;
    const auto before = MolMoleculesBelow(root);
    const auto after = MolMoleculesBelow(back);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        const auto atomsBefore = MolAtomsBelow(*before[m]);
        const auto atomsAfter = MolAtomsBelow(*after[m]);
        // Equal sizes are required before the loop, which indexes both lists with one counter.
        ASSERT_EQ(atomsAfter.size(), atomsBefore.size());
        for (std::size_t i = 0; i < atomsBefore.size(); ++i) {
            EXPECT_EQ(atomsAfter[i]->GetElementSymbol(), atomsBefore[i]->GetElementSymbol());
            EXPECT_EQ(atomsAfter[i]->GetFormalCharge().GetNumerator(), atomsBefore[i]->GetFormalCharge().GetNumerator());
            // One decimal of a hundredth rounds by at most 0.0005, which the tolerance of 1e-3
            // covers.
            EXPECT_NEAR(atomsAfter[i]->GetXYZ().GetX(), atomsBefore[i]->GetXYZ().GetX(), 1e-3);
            EXPECT_NEAR(atomsAfter[i]->GetXYZ().GetY(), atomsBefore[i]->GetXYZ().GetY(), 1e-3);
            EXPECT_NEAR(atomsAfter[i]->GetXYZ().GetZ(), atomsBefore[i]->GetXYZ().GetZ(), 1e-3);
        }
        const auto bondsBefore = MolBondsBelow(*before[m]);
        const auto bondsAfter = MolBondsBelow(*after[m]);
        ASSERT_EQ(bondsAfter.size(), bondsBefore.size());
        for (std::size_t i = 0; i < bondsBefore.size(); ++i)
            EXPECT_EQ(bondsAfter[i]->GetType(), bondsBefore[i]->GetType());
    }
    // Unlabelled atoms come back under their element symbols, a blank as "_".
    const auto firstAtoms = MolAtomsBelow(*after[0]);
    EXPECT_EQ(firstAtoms[2]->GetLabel(), "C.3");
    EXPECT_EQ(firstAtoms[3]->GetLabel(), "H.4");
    // Atom numbers run on across molecules: the first has four atoms, so this one is 5.
    EXPECT_EQ(MolAtomsBelow(*after[1])[0]->GetLabel(), "O_1.5");
    const auto conformationsBefore = ObjectsBelow<Conformation>(*before[0]);
    const auto conformationsAfter = ObjectsBelow<Conformation>(*after[0]);
    // Two, not three: conf0, written from the atoms' own coordinates, was used up when reading.
    ASSERT_EQ(conformationsAfter.size(), 2u);
    EXPECT_EQ(conformationsAfter[0]->GetLabel(), "alpha");
    // The missing label became "conf" and the index, with index 0 taken by the atoms' own
    // coordinates.
    EXPECT_EQ(conformationsAfter[1]->GetLabel(), "conf2");
    for (std::size_t k = 0; k < 2; ++k) {
        for (int i = 0; i < 4; ++i) {
            const Point3d a = conformationsBefore[k]->GetPosition(i);
            const Point3d b = conformationsAfter[k]->GetPosition(i);
            EXPECT_NEAR(b.GetX(), a.GetX(), 1e-3);
            EXPECT_NEAR(b.GetY(), a.GetY(), 1e-3);
            EXPECT_NEAR(b.GetZ(), a.GetZ(), 1e-3);
        }
    }
}

// The writer has to change any label that would scan as something other than one word. Blanks and
// control characters become "_", and a leading "!", quote, ")" or ";" gets "_" in front, while the
// same quote later in the name may stay. "12" needs the prefix because "12.1" would be a number.
// "ATOM" needs none, since the suffix makes it "ATOM.1", which is no keyword. Without label and
// symbol the name is "?".
TEST(PharlaneWriter, NamesReadBackAsWords)
{
    struct Case {
        const char* label;
        const char* symbol;
        const char* readBack;
    } cases[] = {
        {"plain", "C", "plain.1"},
        {"with blank", "C", "with_blank.1"},
        {"!bang", "C", "_!bang.1"},
        {"\"quoted\"", "C", "_\"quoted\".1"},
        {")x", "C", "_)x.1"},
        {";x", "C", "_;x.1"},
        {"a\tb\x01", "C", "a_b_.1"},
        {"12", "C", "_12.1"},
        {"", "H", "H.1"},
        {"ATOM", "C", "ATOM.1"},
        {"", "", "?.1"},
    };
    for (const Case& c : cases) {
        Object root(nullptr);
        auto* molecule = new Molecule(&root);
        // The compound gets the same label but no numeric suffix, so the read below succeeds only
        // if names like "ATOM" and "12" also work there.
        molecule->SetLabel(c.label);
        AddAtom(molecule, c.symbol, c.label, Point3d(1, 2, 3));
        ImportPharlane writer;
        const std::string text = WrittenText(writer, root);
        Object back(nullptr);
        PlainPharlane reader;
        // Prints the written text on failure, since the label alone would not show what the writer
        // made of it.
        ASSERT_TRUE(ReadPharlane(reader, text, back)) << c.label << "\n" << text;
        const auto atoms = MolAtomsBelow(back);
        ASSERT_EQ(atoms.size(), 1u) << c.label;
        EXPECT_EQ(atoms[0]->GetLabel(), c.readBack) << c.label;
    }
}

} // namespace pharlane_tests
