// Expansion by the space group (against gemmi's expansion of CIFs made from its own table, written
// by make_expansion_reference.py beside this file), by a CIF's own operation loop (every setting
// gemmi knows, written by make_setting_reference.py), the choice of setting, and the pile-up job.
#include "host/engine/CifReader.h"
#include "host/engine/CoordinateTriplet.h"
#include "host/engine/GaussianText.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Lodrix;

namespace {

// Tests that a cell is filled with the right atoms when a space group or a list of operations is
// applied. The main path writes a small CIF with one atom at a general position, reads it, expands
// it, parses the resulting text and folds the atoms to cell fractions. Expected images come from
// applying the listed operations directly, and the two sets are compared without regard to order.
// Reference lists are read from text files, with count checks so that an empty file cannot pass.
// Further tests cover the choice of setting, refused input, preserved target files and repeated
// cells.
struct Atom {
    std::string name;
    Vec3 position;
};

std::vector<Atom> ResultAtoms(const std::string& result)
{
    std::vector<Atom> atoms;
    // Atoms begin after the line "0 1", whose marker is five characters long with both line
    // breaks. The result has to contain that line. Rows that do not hold a name and three numbers
    // are dropped, so blank lines add no atom.
    std::istringstream in(result.substr(result.find("\n0 1\n") + 5));
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        Atom atom;
        if (row >> atom.name >> atom.position.x >> atom.position.y >> atom.position.z)
            atoms.push_back(atom);
    }
    return atoms;
}

// Distance between two Cartesian points up to a lattice vector.
double PeriodicDistance(const CellFrame& frame, const Vec3& a, const Vec3& b)
{
    Vec3 f = frame.toFractional * (a - b);
    // Removing the nearest whole number leaves each component between -0.5 and 0.5, so a
    // difference of 0.98 becomes -0.02. Equivalent points come out at zero. In a skewed cell a
    // larger result need not be the shortest distance, which does not matter for the small
    // threshold used here.
    f = {f.x - std::round(f.x), f.y - std::round(f.y), f.z - std::round(f.z)};
    return Length(frame.toCartesian * f);
}

// Takes the same route as a user's file: the CIF becomes work text, and the cell is read back from
// the title part of that text instead of from the CIF. The work string belongs to the caller and
// is filled before the input is built from it.
ExpansionInput FromCif(const std::string& cif, std::string& work)
{
    const CifReading reading = ReadCifText(cif, nullptr);
    EXPECT_TRUE(reading.output.ok());
    work = reading.output.text;
    ExpansionInput input{work, reading.spaceGroupName, reading.operations, {}, {}};
    ReadCellFromTitleText(work, input.cell);
    return input;
}

TEST(SpaceGroupExpansionTest, WholeCellsEqualGemmis)
{
    std::ifstream in(HALCYNE_TESTDATA "/host_expansion_reference.txt");
    ASSERT_TRUE(in.good());
    struct Case {
        std::string file;
        std::vector<Atom> atoms;
    };
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        std::string tag;
        row >> tag;
        // A carbon atom's row also starts with "C", so the tag alone does not mark a new case; the
        // ".cif" in the line does. Atom rows go to the latest case, so a heading must come before
        // them.
        if (tag == "C" && line.find(".cif") != std::string::npos) {
            cases.push_back({});
            row >> cases.back().file;
            continue;
        }
        Atom atom{tag, {}};
        row >> atom.position.x >> atom.position.y >> atom.position.z;
        cases.back().atoms.push_back(atom);
    }
    ASSERT_EQ(cases.size(), 8u);
    for (const Case& c : cases) {
        std::string cif;
        ASSERT_TRUE(ReadTextFile(std::string(HALCYNE_TESTDATA "/") + c.file, cif));
        std::string work;
        const ExpansionInput input = FromCif(cif, work);
        const TextResult result = ExpandBySpaceGroup(input);
        ASSERT_TRUE(result.ok()) << c.file << ": " << (result.error ? result.error->english : "");
        EXPECT_NE(result.text.find("#Cartesian coordinates"), std::string::npos);
        const std::vector<Atom> ours = ResultAtoms(result.text);
        // The search below shows that no reference atom is missing. The equal count then excludes
        // surplus atoms, as long as the reference lists none twice.
        EXPECT_EQ(ours.size(), c.atoms.size()) << c.file;
        const CellFrame frame = *MakeCellFrame(input.cell);
        for (const Atom& expected : c.atoms) {
            bool found = false;
            for (const Atom& atom : ours)
                found = found || (atom.name == expected.name &&
                                  PeriodicDistance(frame, atom.position, expected.position) < 1e-3);
            EXPECT_TRUE(found) << c.file << ": " << expected.name << " " << expected.position.x << " "
                               << expected.position.y << " " << expected.position.z;
        }
    }
}

ExpansionInput Input(const std::string& name, UnitCell cell = {}, std::vector<std::string> operations = {})
{
    return {"", name, std::move(operations), cell, {}};
}

TEST(SpaceGroupExpansionTest, SettingComesFromTheCif)
{
    struct Case {
        ExpansionInput input;
        int group;
        int setting;
    };
    const UnitCell hexagonal{5, 5, 12, 90, 90, 120};
    // A bare R-3m does not say which axes are meant, so the cell decides: a 120 degree gamma
    // selects setting 2 and equal angles of 80 select setting 1. A suffix such as :H or :r settles
    // it without a cell. When operations are present they outrank the name, as the last two rows
    // show.
    const Case cases[] = {
        {Input("Fm-3m"), 225, 1},
        {Input("p21/c"), 14, 1},
        {Input("P2(1)/c"), 14, 1},
        {Input("Fd-3m:2"), 227, 2},
        {Input("Fd-3m:1"), 227, 1},
        {Input("Fd-3m"), 227, 1},
        {Input("R-3m:H"), 166, 2},
        {Input("R-3m:r"), 166, 1},
        {Input("R-3m", hexagonal), 166, 2},
        {Input("R-3m", {5, 5, 5, 80, 80, 80}), 166, 1},
        {Input("P1121/a", {}, {"x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "x+1/2,y,-z+1/2"}), 14, 2},
        {Input("Fd-3m", {}, {"x,y,z"}), 1, 1},  // the operations name P1
    };
    for (const Case& c : cases) {
        HostMessage error;
        const auto choice = ChooseExpansionSetting(c.input, &error);
        ASSERT_TRUE(choice.has_value()) << c.input.spaceGroupName;
        EXPECT_EQ(choice->group, c.group) << c.input.spaceGroupName;
        EXPECT_EQ(choice->setting, c.setting) << c.input.spaceGroupName;
    }
}

// One setting of gemmi's table (make_setting_reference.py).
struct GemmiSetting {
    int number = 0;
    std::string hm, xhm, shortName;
    std::vector<std::string> operations;
    // The stated number of distinct images of a general point. It is compared with ExpectedImages
    // first, so a misread operation is not blamed on the expansion.
    std::size_t images = 0;
};

// Each row has six fields separated by '|', with the operations in the fifth joined by ';'. Rows
// with another number of fields are skipped. A file that cannot be opened gives an empty list,
// which the count checks in the calling tests turn into a failure.
std::vector<GemmiSetting> GemmiSettings()
{
    std::ifstream in(HALCYNE_TESTDATA "/host_settings_reference.txt");
    std::vector<GemmiSetting> settings;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '|');)
            fields.push_back(field);
        if (fields.size() != 6)
            continue;
        GemmiSetting s{std::stoi(fields[0]), fields[1], fields[2], fields[3], {}, std::stoul(fields[5])};
        std::istringstream ops(fields[4]);
        for (std::string op; std::getline(ops, op, ';');)
            s.operations.push_back(op);
        settings.push_back(std::move(s));
    }
    return settings;
}

// On a mirror, axis or centre several operations would give the same image and the count would
// drop. These coordinates avoid that. CifOf writes the same numbers as text, so both places have
// to change together.
constexpr Vec3 kGeneralPoint{0.1234, 0.2345, 0.3456};
// The same right-angled box serves all settings, even hexagonal ones, because operations act on
// fractions. It must agree with the cell in CifOf, as ExpandedFractions divides by these edges.
const UnitCell kBox{10, 11, 12, 90, 90, 90};

std::string CifOf(const std::string& name, const std::vector<std::string>& loop)
{
    std::string cif = "data_setting\n_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n"
                      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                      "_symmetry_space_group_name_H-M '" + name + "'\n";
    // An empty list leaves the loop out entirely, so the name alone has to identify the setting.
    if (!loop.empty()) {
        cif += "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n";
        for (std::size_t i = 0; i < loop.size(); ++i)
            cif += std::to_string(i + 1) + " '" + loop[i] + "'\n";
    }
    return cif + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                 "_atom_site_fract_z\nC1 C 0.1234 0.2345 0.3456\n";
}

Vec3 Folded(Vec3 f)
{
    for (int i = 0; i < 3; ++i) {
        f[i] -= std::floor(f[i]);
        // Rounding can place a coordinate just below a lattice plane: -1e-9 becomes 0.999999999
        // after the floor and would look far from 0. Setting it to zero gives both spellings one
        // value.
        if (f[i] > 1.0 - 1e-6)
            f[i] = 0.0;
    }
    return f;
}

bool SameFraction(const Vec3& a, const Vec3& b)
{
    for (int i = 0; i < 3; ++i) {
        const double d = std::fabs(a[i] - b[i]);
        // Fractions 0.999995 and 0.000002 differ by 0.999993 directly but by 0.000007 across the
        // cell edge, and count as equal. Both inputs have to be folded already, because a
        // difference above 1 would make the second term negative.
        if (std::min(d, 1.0 - d) > 1e-5)
            return false;
    }
    return true;
}

// The images of the general point under gemmi's operations, once each.
std::vector<Vec3> ExpectedImages(const GemmiSetting& s)
{
    std::vector<Vec3> images;
    for (const std::string& text : s.operations) {
        const std::optional<CoordinateTriplet> op = ParseCoordinateTriplet(text);
        EXPECT_TRUE(op) << text;
        // The matrix acts on the fractional point before the translation is added, and folding
        // makes operations that differ by whole cells coincide.
        const Vec3 f = Folded(op->coefficients * kGeneralPoint + op->constants);
        bool seen = false;
        for (const Vec3& g : images)
            seen = seen || SameFraction(f, g);
        if (!seen)
            images.push_back(f);
    }
    return images;
}

// The expansion of the CIF, as cell fractions of the box; nullopt with the message on failure.
std::optional<std::vector<Vec3>> ExpandedFractions(const std::string& cif, std::string* message = nullptr)
{
    std::string work;
    const CifReading reading = ReadCifText(cif, nullptr);
    // A CIF that cannot be read gives nullopt and leaves message as it was; a failed expansion is
    // what fills it.
    if (!reading.output.ok())
        return std::nullopt;
    const TextResult result = ExpandBySpaceGroup({reading.output.text, reading.spaceGroupName, reading.operations,
                                                  kBox, "setting.cif"});
    if (!result.ok()) {
        if (message != nullptr)
            *message = result.error->english;
        return std::nullopt;
    }
    std::vector<Vec3> fractions;
    // The result is Cartesian. With right angles a division by each edge restores the fraction, so
    // no frame matrix is needed.
    for (const Atom& atom : ResultAtoms(result.text))
        fractions.push_back(Folded({atom.position.x / kBox.a, atom.position.y / kBox.b, atom.position.z / kBox.c}));
    return fractions;
}

bool SameImages(const std::vector<Vec3>& got, const std::vector<Vec3>& expected)
{
    // With equal sizes and distinct expected images, finding each expected one also rules out
    // extras. Without the size check a surplus atom would go unnoticed.
    if (got.size() != expected.size())
        return false;
    for (const Vec3& e : expected) {
        bool found = false;
        for (const Vec3& g : got)
            found = found || SameFraction(e, g);
        if (!found)
            return false;
    }
    return true;
}

TEST(SpaceGroupExpansionTest, EverySettingExpandsByItsOwnOperationLoop)
{
    const std::vector<GemmiSetting> settings = GemmiSettings();
    ASSERT_GT(settings.size(), 500u);
    for (const GemmiSetting& s : settings) {
        const std::vector<Vec3> expected = ExpectedImages(s);
        // Checks the reference data and the triplet parser against each other before either is
        // used to judge the expansion.
        ASSERT_EQ(expected.size(), s.images) << s.xhm;
        // The loop holds whatever the name says; a name the table lacks does not matter.
        for (const std::string& name : {s.hm, std::string("not a group name")}) {
            std::string message;
            const auto got = ExpandedFractions(CifOf(name, s.operations), &message);
            ASSERT_TRUE(got) << s.xhm << ": " << message;
            EXPECT_TRUE(SameImages(*got, expected)) << s.xhm << " named " << name << ": " << got->size() << " images";
        }
    }
}

// An operation as files write it with three decimals: "-x+y+0.333,x,z+0.667".
std::string WithThreeDecimals(const std::string& text)
{
    const std::optional<CoordinateTriplet> op = ParseCoordinateTriplet(text);
    EXPECT_TRUE(op) << text;
    std::string out;
    for (int r = 0; r < 3; ++r) {
        std::string sum;
        for (int c = 0; c < 3; ++c) {
            const double v = op->coefficients.m[r][c];
            // Only the sign of a coefficient is written, so the matrix entries have to be -1, 0 or
            // 1. A plus sign is left out for the first term: the row (-1, 1, 0) with a third
            // becomes "-x+y+0.333".
            if (v != 0.0)
                sum += std::string(v < 0 ? "-" : sum.empty() ? "" : "+") + "xyz"[c];
        }
        if (op->constants[r] != 0.0) {
            char number[32];
            // The forced sign joins the number to the sum without a separate operator, so 2/3 is
            // written "+0.667" and 1/2 "+0.500".
            std::snprintf(number, sizeof number, "%+.3f", op->constants[r]);
            sum += number;
        }
        out += (r > 0 ? "," : "") + sum;
    }
    return out;
}

TEST(SpaceGroupExpansionTest, EverySettingExpandsByItsLoopWrittenWithThreeDecimals)
{
    int rounded = 0;  // settings whose loop has a translation that three decimals change
    for (const GemmiSetting& s : GemmiSettings()) {
        const std::vector<Vec3> expected = ExpectedImages(s);
        std::vector<std::string> decimals;
        for (const std::string& op : s.operations)
            decimals.push_back(WithThreeDecimals(op));
        bool changed = false;
        // Both texts go through the same parser, so a half written as 0.500 compares equal while
        // 0.333 differs from 1/3.
        for (std::size_t k = 0; k < decimals.size(); ++k)
            for (int i = 0; i < 3; ++i)
                changed = changed || ParseCoordinateTriplet(decimals[k])->constants[i] !=
                                         ParseCoordinateTriplet(s.operations[k])->constants[i];
        rounded += changed ? 1 : 0;
        for (const std::string& name : {s.hm, std::string("not a group name")}) {
            std::string message;
            const auto got = ExpandedFractions(CifOf(name, decimals), &message);
            ASSERT_TRUE(got) << s.xhm << " named " << name << ": " << message;
            // The error of 0.333 against 1/3 is about 0.00033, well above the 0.00001 that
            // SameFraction allows. The images agree only if the expansion has restored the exact
            // fraction.
            EXPECT_TRUE(SameImages(*got, expected)) << s.xhm << " named " << name << ": " << got->size() << " images";
        }
    }
    EXPECT_GE(rounded, 20);  // the thirds and sixths of the trigonal and hexagonal screws and centrings
}

// The table's setting of a gemmi setting with the same operations, if any.
std::optional<int> TableSetting(const GemmiSetting& s)
{
    const SpaceGroupRecord group(s.number);
    for (int setting = 1; setting <= 2; ++setting) {
        const int count = group.GetOperationCount(setting);
        if (count != static_cast<int>(s.operations.size()))
            continue;
        std::vector<std::string> table;
        for (int k = 0; k < count; ++k)
            table.push_back(group.FormatOperation(setting, k));
        GemmiSetting tableSetting = s;
        tableSetting.operations = table;
        // The two lists may order or write their operations differently, so text is not compared.
        // A general point has a different image under each distinct operation, and the image sets
        // therefore tell whether the operations agree up to whole cells. Swapping the operations
        // in a copy lets ExpectedImages do this for the table as well.
        if (SameImages(ExpectedImages(tableSetting), ExpectedImages(s)))
            return setting;
    }
    return std::nullopt;
}

TEST(SpaceGroupExpansionTest, NamesWithoutALoopAreTheTablesSettingsInFullAndShortForm)
{
    int held = 0;
    for (const GemmiSetting& s : GemmiSettings()) {
        const std::vector<Vec3> expected = ExpectedImages(s);
        const std::optional<int> setting = TableSetting(s);
        // Counts the settings that the table holds, so that the final check fails if TableSetting
        // stops finding them and the branches below grow lenient.
        held += setting.has_value();
        const SpaceGroupRecord group(s.number);
        // gemmi's full form ("P 1 21/c 1", "P 1 1 21/a", "F d -3 m:2", "R -3 c:H"); its short
        // form names the setting only where the group has one setting or it is the first.
        std::vector<std::string> names = {s.xhm};
        // In a group with two settings the bare short name stands for the first, so for the second
        // it would expand to other images than expected.
        if (setting && (*setting == 1 || !group.HasSecondSetting()))
            names.push_back(s.shortName);
        for (const std::string& name : names) {
            std::string message;
            const auto got = ExpandedFractions(CifOf(name, {}), &message);
            // Where the table has the setting, the name must expand. Otherwise a refusal is
            // accepted with the right message, and an expansion is accepted if it gives the same
            // images.
            if (setting) {
                EXPECT_TRUE(got) << name << ": " << message;
                if (got) {
                    EXPECT_TRUE(SameImages(*got, expected)) << name;
                }
            } else if (got) {
                // A name of a setting the table lacks may only name the same operations.
                EXPECT_TRUE(SameImages(*got, expected)) << name;
            } else {
                EXPECT_NE(message.find("No space group named"), std::string::npos) << name << ": " << message;
            }
        }
    }
    EXPECT_GE(held, 230 + 44);  // every setting of the table is one of gemmi's (Ccca:1 also as Cccb:1)
}

// The full symbols as International Tables print them, read from a CIF without a loop; and the
// settings the table lacks, which without their operations stay an error with the name as read.
TEST(SpaceGroupExpansionTest, FullSymbolsNameTheirGroupAndOtherSettingsNeedTheirLoop)
{
    struct Case {
        const char* name;
        int group;
        int setting;
    };
    const Case cases[] = {
        {"P 1 21/c 1", 14, 1},        {"P 1 1 21/a", 14, 2},       {"C 1 2/c 1", 15, 1},
        {"P 21/n 21/m 21/a", 62, 1},  {"P 21/b 21/c 21/a", 61, 1}, {"C 2/m 2/c 21/e", 64, 1},
        {"C 2/m 2/c 21/a", 64, 1},    {"P 4/m 2/m 2/m", 123, 1},   {"P 42/m 21/n 2/m", 136, 1},
        {"I 41/a 2/m 2/d:2", 141, 2}, {"P -3 1 2/m", 162, 1},      {"P -3 2/m 1", 164, 1},
        {"R -3 2/m:H", 166, 2},       {"P 63/m 2/m 2/c", 194, 1},  {"P 6/m 2/m 2/m", 191, 1},
        {"F 4/m -3 2/m", 225, 1},     {"F 41/d -3 2/m:2", 227, 2}, {"I 41/a -3 2/d", 230, 1},
        {"P 21/a -3", 205, 1},        {"P 42/n -3 2/m:1", 224, 1}, {"P 2/m -3", 200, 1},
        {"P 42/m", 84, 1},            {"I 41/a:2", 88, 2},         {"P 21 21 21", 19, 1},
    };
    for (const Case& c : cases) {
        // The name goes through the CIF reader and not straight to the chooser, because the reader
        // removes its blanks.
        const CifReading reading = ReadCifText(CifOf(c.name, {}), nullptr);
        HostMessage error;
        const auto choice = ChooseExpansionSetting({"", reading.spaceGroupName, {}, kBox, {}}, &error);
        ASSERT_TRUE(choice.has_value()) << c.name << ": " << error.english;
        EXPECT_EQ(choice->group, c.group) << c.name;
        EXPECT_EQ(choice->setting, c.setting) << c.name;
    }
    for (const char* name : {"P 1 21/n 1", "P 21/n", "P 21/a", "C 2/n", "I 2/a", "P b n m", "P n a m", "P m c n",
                             "P c a b", "P 21/b 21/n 21/m", "C m m b", "Q 2", "P 21/c 21/c"}) {
        std::string message;
        EXPECT_FALSE(ExpandedFractions(CifOf(name, {}), &message)) << name;
        std::string written;
        // The message shows the name without blanks, so "P 1 21/n 1" is expected as "P121/n1".
        for (const char* c = name; *c != 0; ++c)
            if (*c != ' ')
                written += *c;
        EXPECT_EQ(message, "Error - No space group named " + written + ".") << name;
    }
}

// The group of translations by i/na, j/nb, k/nc.
std::vector<std::string> ManyTranslations(int na, int nb, int nc)
{
    std::vector<std::string> loop;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int k = 0; k < nc; ++k)
                loop.push_back("x+" + std::to_string(i) + "/" + std::to_string(na) + ",y+" + std::to_string(j) + "/" +
                               std::to_string(nb) + ",z+" + std::to_string(k) + "/" + std::to_string(nc));
    return loop;
}

// Loops as files carry them: decimals, repeated rows, another origin, translations beyond the
// cell, and a centring the table's settings do not have.
TEST(SpaceGroupExpansionTest, OperationLoopsInTheFormsFilesWriteThemExpand)
{
    struct Case {
        const char* what;
        std::vector<std::string> loop;
        std::size_t images;
    };
    // The expected count is that of distinct operations up to whole cells. In the repeated rows,
    // "-x+1,-y,-z-1" is the plain inversion moved by one cell, so four rows give two images. With
    // decimal thirds, 0.667 added twice gives 0.334 after folding while the list has 0.333, so the
    // group closes only if rounding is allowed for.
    const Case cases[] = {
        {"decimals", {"x,y,z", "0.5-x,0.5+y,0.5-z", "-x,-y,-z", "x+0.5,-y+0.5,z+0.5"}, 4},
        {"repeated rows", {"x,y,z", "-x,-y,-z", "x,y,z", "-x+1,-y,-z-1"}, 2},
        {"inversion off the origin", {"x,y,z", "-x+0.1,-y+0.2,-z+0.3"}, 2},
        {"upper case, sums first", {"X,Y,Z", "1/2+X,1/2-Y,-Z", "-X,1/2+Y,1/2-Z", "1/2-X,-Y,1/2+Z"}, 4},
        {"triple cell", {"x,y,z", "x+1/3,y,z", "x+2/3,y,z", "-x,-y,-z", "-x+1/3,-y,-z", "-x+2/3,-y,-z"}, 6},
        {"thirds in three decimals", {"x,y,z", "x+0.667,y+0.333,z+0.333", "x+0.333,y+0.667,z+0.667"}, 3},
        {"twenty-fourths in three decimals", {"x,y,z", "-x+0.042,-y+0.458,-z+0.917"}, 2},
        {"four decimals", {"x,y,z", "x+0.3333,y+0.6667,z", "x+0.6667,y+0.3333,z"}, 3},
        {"translations", ManyTranslations(10, 10, 10), 1000},
    };
    for (const Case& c : cases) {
        std::string message;
        const auto got = ExpandedFractions(CifOf("P 1", c.loop), &message);
        ASSERT_TRUE(got) << c.what << ": " << message;
        EXPECT_EQ(got->size(), c.images) << c.what;
    }
}

TEST(SpaceGroupExpansionTest, AnOperationLoopThatIsNoGroupIsRefused)
{
    struct Case {
        const char* what;
        std::vector<std::string> loop;
        const char* message;
    };
    // Applying "-x,y,z+1/3" twice moves z by 2/3, which the first loop lacks. The value 0.332 is
    // about 0.0013 from a third and is kept as written; doubled it gives 0.664, not the listed
    // 0.668. "x,x,z" has determinant zero. The last loop is a proper group, but 25 * 25 * 20 =
    // 12500 images of one atom exceed the limit.
    const Case cases[] = {
        {"not closed", {"x,y,z", "-x,y,z+1/3"}, "Error: The symmetry operations of the CIF file do not form a group."},
        {"no identity", {"-x,-y,-z", "x+1/2,y,z"}, "Error: The symmetry operations of the CIF file do not form a group."},
        {"a third beyond 0.001", {"x,y,z", "x+0.332,y,z", "x+0.668,y,z"},
         "Error: The symmetry operations of the CIF file do not form a group."},
        {"singular", {"x,y,z", "x,x,z"}, "Error: The symmetry operation 'x,x,z' of the CIF file is singular."},
        {"no triplet", {"x,y,z", "x,y"}, "Error: The symmetry operation 'x,y' of the CIF file cannot be read."},
        {"not whole", {"x,y,z", "0.5*x,y,z"}, "Error: The symmetry operation '0.5*x,y,z' of the CIF file cannot be read."},
        {"text", {"x,y,z", "mirror"}, "Error: The symmetry operation 'mirror' of the CIF file cannot be read."},
        {"too many", ManyTranslations(25, 25, 20), "Error: The total of 12500 atoms is too many; it exceeds the limit of 10000!"},
    };
    const auto dir = std::filesystem::temp_directory_path() / "lodrix-loop-test";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "user.gjf").string();
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTextFile(target, "the user's file"));
        // The name is a valid one, so a refusal also shows that a bad loop is reported and not
        // quietly replaced by the operations of the name.
        const CifReading reading = ReadCifText(CifOf("P 21/c", c.loop), nullptr);
        ASSERT_TRUE(reading.output.ok()) << c.what;
        const auto error = ExpandBySpaceGroup(
            {reading.output.text, reading.spaceGroupName, reading.operations, kBox, "loop.cif"}, target);
        // This form writes to a target file and returns a message on failure, so an empty optional
        // means success.
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->english, c.message) << c.what;
        EXPECT_FALSE(error->chinese.empty());
        std::string text;
        ASSERT_TRUE(ReadTextFile(target, text));
        EXPECT_EQ(text, "the user's file") << c.what;
        // The directory must hold just the user's file, which shows that a failed run leaves no
        // temporary output beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(SpaceGroupExpansionTest, WithoutANameOrALoopTheFileIsNamedAndTheReasonGiven)
{
    // In CIF "?" stands for an unknown value and "." for one that does not apply, so both are
    // treated like an empty name.
    for (const char* name : {"", "?", "."}) {
        ExpansionInput input = Input(name);
        input.sourceName = "/data/nogroup.cif";
        HostMessage error;
        EXPECT_FALSE(ChooseExpansionSetting(input, &error).has_value()) << name;
        EXPECT_EQ(error.english, "Error: /data/nogroup.cif names no space group and lists no symmetry operations, "
                                 "so the cell cannot be filled.")
            << name;
        EXPECT_EQ(error.chinese, "错误：/data/nogroup.cif中既没有空间群符号，也没有对称操作，无法扩展晶胞！") << name;
        // The expansion has to pass on the chooser's message unchanged, including the name of the
        // source file.
        const TextResult expanded = ExpandBySpaceGroup(input);
        ASSERT_FALSE(expanded.ok());
        EXPECT_EQ(expanded.error->english, error.english);
    }
    // An operation loop alone is enough.
    ExpansionInput loop = Input("", {}, {"x,y,z", "-x,-y,-z"});
    EXPECT_TRUE(ChooseExpansionSetting(loop, nullptr).has_value());
}

TEST(SpaceGroupExpansionTest, UnknownNamesAreRefusedAndTheTargetIsKept)
{
    HostMessage error;
    // Given directly, a name is looked up with its blanks, so "P 21/c" fails although "p21/c" is
    // accepted elsewhere in these tests. The message repeats it as given.
    EXPECT_FALSE(ChooseExpansionSetting(Input("P 21/c"), &error).has_value());
    EXPECT_EQ(error.english, "Error - No space group named P 21/c.");
    EXPECT_EQ(error.chinese, "错误 - 没有符号为P 21/c的空间群");
    // An unreadable operation cannot make up for an unknown name.
    EXPECT_FALSE(ChooseExpansionSetting(Input("Xyz", {}, {"not an operation"}), &error).has_value());
    // A non-standard setting without its operations stays an error.
    EXPECT_FALSE(ChooseExpansionSetting(Input("P121/n1"), &error).has_value());
    EXPECT_EQ(error.english, "Error - No space group named P121/n1.");

    const auto dir = std::filesystem::temp_directory_path() / "lodrix-expansion-test";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "user.gjf").string();
    ASSERT_TRUE(WriteTextFile(target, "the user's file"));
    const std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Q9\n\n5 5 5 90 90 90 #Cell Parameters\n\n0 1\n"
                             "C  0 0 0\n";
    // The text and the cell are valid here, so the unknown name is the reason for the failure.
    EXPECT_TRUE(ExpandBySpaceGroup(ExpansionInput{work, "Q9", {}, {5, 5, 5, 90, 90, 90}, {}}, target).has_value());
    std::string text;
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(text, "the user's file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // The same target with a known group is replaced. This shows that the file was kept earlier
    // because of the error and not because writing was impossible.
    EXPECT_FALSE(ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {5, 5, 5, 90, 90, 90}, {}}, target).has_value());
    ASSERT_TRUE(ReadTextFile(target, text));
    EXPECT_EQ(ResultAtoms(text).size(), 4u);
    std::filesystem::remove_all(dir);
}

TEST(SpaceGroupExpansionTest, OneAtomAtTheOriginOfFm3mGivesFour)
{
    const std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n4 4 4 90 90 90 #Cell Parameters\n\n0 1\n"
                             "Cu  0.0 0.0 0.0\n";
    const TextResult result = ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {4, 4, 4, 90, 90, 90}, {}});
    ASSERT_TRUE(result.ok());
    const std::vector<Atom> atoms = ResultAtoms(result.text);
    // The group has 192 operations, but 48 of them leave the origin in place up to a lattice
    // vector, so 192 / 48 = 4 atoms remain after coinciding images are merged.
    ASSERT_EQ(atoms.size(), 4u);
    // With an edge of 4 the face centres lie at 2. Comparing the text itself also fixes the order
    // of the atoms, the column widths and the seven decimals.
    EXPECT_EQ(result.text.substr(result.text.find("\n0 1\n") + 5),
              "Cu         0.0000000   0.0000000   0.0000000\n"
              "Cu         0.0000000   2.0000000   2.0000000\n"
              "Cu         2.0000000   0.0000000   2.0000000\n"
              "Cu         2.0000000   2.0000000   0.0000000\n");
}

TEST(SpaceGroupExpansionTest, TooManyImagesStopWithTheLimitMessage)
{
    std::string work = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n9 9 9 90 90 90 #Cell Parameters\n\n0 1\n";
    // One atom fewer would give 52 * 192 = 9984 and stay below the limit. The first atom has z = 0
    // and lies on a mirror plane, where images coincide, yet the expected total is the full 10176:
    // images are counted before duplicates are merged.
    for (int i = 0; i < 53; ++i)  // 53 x 192 images
        work += "C  0.01 0.02 " + std::to_string(0.01 * i) + "\n";
    const TextResult result = ExpandBySpaceGroup(ExpansionInput{work, "Fm-3m", {}, {9, 9, 9, 90, 90, 90}, {}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->chinese, "错误：总原子数目10176个太多，超过处理上限10000！");
}

TEST(SpaceGroupExpansionTest, PileUpRepeatsCellsInTheInputKind)
{
    const std::string work = "#p\n\nt\n\n0 1\nC 0.25 0 0\n";
    // No cell is needed for fractional input, since a copy in the next cell is just one unit
    // further: 0.25 becomes 1.25. The value is not folded back, because the copies are meant to
    // lie outside the first cell.
    const TextResult twice = PileUp(work, CoordinateKind::Fractional, {}, {2, 1, 1});
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(twice.text.substr(twice.text.find("\n0 1\n") + 5),
              "C          0.2500000   0.0000000   0.0000000\nC          1.2500000   0.0000000   0.0000000\n");
    EXPECT_NE(twice.text.find("#Fractional coordinates"), std::string::npos);
    const TextResult once = PileUp(work, CoordinateKind::Fractional, {}, {1, 1, 1});
    EXPECT_EQ(ResultAtoms(once.text).size(), 1u);
    // A count of zero would remove the structure and a negative one has no meaning as a number of
    // cells. The two cases put the bad value in different directions, so a check of the first
    // count alone would not be enough.
    for (CellCounts counts : {CellCounts{0, 1, 1}, CellCounts{1, -2, 1}}) {
        const TextResult refused = PileUp(work, CoordinateKind::Cartesian, {}, counts);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error->english, PileUpCountsMessage().english);
    }
}

}  // namespace
