// Expansion by the space group and the pile-up job (see SpaceGroupExpansion.h).
#include "host/engine/SpaceGroupExpansion.h"

#include "host/engine/CoordinateTriplet.h"
#include "host/engine/NumberText.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SymmetryOperationText.h"
#include "host/engine/TextFile.h"

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>

namespace Lodrix {

namespace {

using OperationKey = std::array<int, 12>;  // rotation, then translation in 24ths modulo 24

int Mod24(long v) { return static_cast<int>(((v % 24) + 24) % 24); }

// A loop's translation within 0.001 of a twenty-fourth (twelfths included) is that fraction:
// files write them with three decimals ("x+0.333,y+0.667,z+0.667"), and no other translation
// of a space group lies that close to one.
double LoopTranslation(double t)
{
    const double k = std::round(t * 24.0);
    return std::fabs(t - k / 24.0) <= 1e-3 ? k / 24.0 : t;
}

std::optional<std::set<OperationKey>> CifOperationSet(const std::vector<std::string>& texts)
{
    std::set<OperationKey> keys;
    for (const std::string& text : texts) {
        const std::optional<CoordinateTriplet> t = ParseCoordinateTriplet(text);
        if (!t)
            return std::nullopt;
        OperationKey key{};
        for (int i = 0; i < 9; ++i) {
            const double v = t->coefficients.m[i / 3][i % 3];
            if (v != -1.0 && v != 0.0 && v != 1.0)
                return std::nullopt;
            key[i] = static_cast<int>(v);
        }
        for (int i = 0; i < 3; ++i) {
            const double scaled = LoopTranslation(t->constants[i]) * 24.0;
            if (!std::isfinite(scaled) || std::fabs(scaled - std::round(scaled)) > 1e-3)
                return std::nullopt;
            key[9 + i] = Mod24(std::lround(scaled));
        }
        keys.insert(key);
    }
    return keys;
}

std::set<OperationKey> TableOperationSet(const SpaceGroupRecord& group, int setting)
{
    std::set<OperationKey> keys;
    for (int k = 0; k < group.GetOperationCount(setting); ++k) {
        OperationKey key{};
        for (int i = 0; i < 9; ++i)
            key[i] = static_cast<int>(std::lround(group.GetOperationValue(setting, k, i)));
        for (int i = 0; i < 3; ++i)
            key[9 + i] = Mod24(std::lround(group.GetOperationValue(setting, k, 9 + i) * 24.0));
        keys.insert(key);
    }
    return keys;
}

std::optional<ExpansionSetting> MatchOperations(const std::set<OperationKey>& cif, int preferredGroup)
{
    auto matches = [&cif](int number, int setting) {
        const SpaceGroupRecord group(number);
        return group.GetOperationCount(setting) > 0 && TableOperationSet(group, setting) == cif;
    };
    if (preferredGroup != 0)
        for (int setting : {1, 2})
            if (matches(preferredGroup, setting))
                return ExpansionSetting{preferredGroup, setting};
    for (int number = 1; number <= 230; ++number)
        for (int setting : {1, 2})
            if (matches(number, setting))
                return ExpansionSetting{number, setting};
    return std::nullopt;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The full symbols of the monoclinic groups 3 to 15, without blanks: unique axis b (setting 1)
// and unique axis c (setting 2), cell choice 1 as the table holds them.
constexpr std::array<std::array<std::string_view, 2>, 13> kMonoclinicFullSymbols = {{
    {"P121", "P112"},         {"P1211", "P1121"},     {"C121", "A112"},       {"P1m1", "P11m"},
    {"P1c1", "P11a"},         {"C1m1", "A11m"},       {"C1c1", "A11a"},       {"P12/m1", "P112/m"},
    {"P121/m1", "P1121/m"},   {"C12/m1", "A112/m"},   {"P12/c1", "P112/a"},   {"P121/c1", "P1121/a"},
    {"C12/c1", "A112/a"},
}};

// The newer names, with "e", of the five groups whose glide the centring makes double, and
// Cccb, which names the operations of Ccca in origin choice 1 only. Other forms with the other
// glide letter (Cmmb) are other settings and not taken.
struct OtherName {
    std::string_view symbol;
    ExpansionSetting named;  // setting 0: the name leaves it open
};
constexpr std::array<OtherName, 6> kOtherNames = {{{"Aem2", {39, 0}},
                                                   {"Aea2", {41, 0}},
                                                   {"Cmce", {64, 0}},
                                                   {"Cmme", {67, 0}},
                                                   {"Ccce", {68, 0}},
                                                   {"Cccb", {68, 1}}}};

bool SameSymbol(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A screw subscript after an axis: 21, 31, 32, 41 to 43, 61 to 65.
bool IsScrew(char axis, char subscript)
{
    const int n = axis - '0', s = subscript - '0';
    return (n == 2 || n == 3 || n == 4 || n == 6) && s >= 1 && s < n;
}

// The short symbol of a full one written without blanks ("P21/n21/m21/a" is "Pnma",
// "F41/d-32/m" is "Fd-3m", "P-312/m" is "P-31m"): twofold axes over a plane keep the plane
// only, and so does the first position of a cubic symbol. Empty when nothing was dropped.
std::string ShortFromFull(std::string_view name)
{
    if (name.empty())
        return {};
    std::string out(1, name[0]);
    bool dropped = false;
    std::size_t i = 1;
    while (i < name.size()) {
        if (name[i] != '-' && !IsDigit(name[i])) {
            out += name[i++];
            continue;
        }
        const std::size_t start = i;
        const bool barred = name[i] == '-';
        if (barred && ++i == name.size())
            return {};
        if (!IsDigit(name[i]))
            return {};
        const char axis = name[i++];
        if (!barred && i < name.size() && IsDigit(name[i]) && IsScrew(axis, name[i]))
            ++i;
        const std::string_view symbol = name.substr(start, i - start);
        if (i + 1 < name.size() && name[i] == '/' && IsLetter(name[i + 1])) {
            const char plane = name[i + 1];
            i += 2;
            const bool cubic = i + 1 < name.size() && name[i] == '-' && name[i + 1] == '3';
            if (symbol == "2" || symbol == "21" || (cubic && symbol[0] == '4')) {
                out += plane;
                dropped = true;
            } else {
                out += symbol;
                out += '/';
                out += plane;
            }
        } else {
            out += symbol;
        }
    }
    return dropped ? out : std::string();
}

// A name (blanks and parentheses removed) as the group and, for a full monoclinic symbol, the
// setting it names (0: not named).
ExpansionSetting LookUpName(const std::string& name)
{
    if (const int number = FindSpaceGroup(name))
        return {number, 0};
    for (std::size_t i = 0; i < kMonoclinicFullSymbols.size(); ++i)
        for (int setting = 1; setting <= 2; ++setting)
            if (SameSymbol(name, kMonoclinicFullSymbols[i][static_cast<std::size_t>(setting - 1)]))
                return {static_cast<int>(i) + 3, setting};
    for (const OtherName& other : kOtherNames)
        if (SameSymbol(name, other.symbol))
            return other.named;
    // A full symbol of an orthorhombic or higher group; a monoclinic short symbol such as P21/c
    // would lose its axis, so those are not taken this way.
    if (const std::string shortName = ShortFromFull(name); !shortName.empty()) {
        const ExpansionSetting reduced = LookUpName(shortName);
        if (reduced.group >= 16)
            return reduced;
    }
    return {0, 0};
}

struct Operation {
    Mat3 rotation;
    Vec3 translation;  // in [0, 1)
};

constexpr double kSameTranslation = 1e-4;  // in cell fractions, modulo 1
constexpr long kTranslationCells = 1000;   // the index's grid per axis, coarser than the tolerance

double FoldTranslation(double t)
{
    double f = t - std::floor(t);
    if (f > 1.0 - 1e-6)
        f = 0.0;
    return f;
}

bool SameModuloLattice(const Operation& a, const Operation& b)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (a.rotation.m[i][j] != b.rotation.m[i][j])
                return false;
        const double d = std::fabs(a.translation[i] - b.translation[i]);
        if (std::min(d, 1.0 - d) > kSameTranslation)
            return false;
    }
    return true;
}

// Operations modulo lattice translations, found by their rotation and the grid cells of their
// translation, so that checking a product costs a few look-ups, not a pass over the list.
class OperationIndex {
public:
    // False when an operation equal to it modulo the lattice is there already.
    bool Add(const Operation& op)
    {
        if (Contains(op))
            return false;
        std::array<long, 3> cells{};
        for (int i = 0; i < 3; ++i)
            cells[static_cast<std::size_t>(i)] = Cell(op.translation[i]);
        m_buckets[Key(op.rotation, cells)].push_back(m_operations.size());
        m_operations.push_back(op);
        return true;
    }

    bool Contains(const Operation& op) const
    {
        // A translation within the tolerance lies in its own grid cell or a neighbour.
        std::array<std::array<long, 2>, 3> cells{};
        for (int i = 0; i < 3; ++i)
            cells[static_cast<std::size_t>(i)] = {Cell(op.translation[i] - kSameTranslation),
                                                  Cell(op.translation[i] + kSameTranslation)};
        for (int corner = 0; corner < 8; ++corner) {
            std::array<long, 3> probe{};
            bool repeated = false;
            for (int i = 0; i < 3; ++i) {
                const int side = (corner >> i) & 1;
                const auto& pair = cells[static_cast<std::size_t>(i)];
                repeated = repeated || (side == 1 && pair[0] == pair[1]);
                probe[static_cast<std::size_t>(i)] = pair[static_cast<std::size_t>(side)];
            }
            if (repeated)
                continue;
            const auto bucket = m_buckets.find(Key(op.rotation, probe));
            if (bucket != m_buckets.end())
                for (std::size_t k : bucket->second)
                    if (SameModuloLattice(m_operations[k], op))
                        return true;
        }
        return false;
    }

    const std::vector<Operation>& Operations() const { return m_operations; }

private:
    static long Cell(double t)
    {
        const auto cell = static_cast<long>(std::floor(t * kTranslationCells));
        return ((cell % kTranslationCells) + kTranslationCells) % kTranslationCells;
    }

    static std::size_t Key(const Mat3& rotation, const std::array<long, 3>& cells)
    {
        std::size_t key = 1469598103934665603ull;
        auto mix = [&key](std::size_t v) { key = (key ^ v) * 1099511628211ull; };
        for (const auto& row : rotation.m)
            for (double v : row)
                mix(std::hash<double>{}(v + 0.0));  // -0 and 0 alike
        for (long c : cells)
            mix(static_cast<std::size_t>(c));
        return key;
    }

    std::vector<Operation> m_operations;
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_buckets;
};

double Determinant(const Mat3& r)
{
    const auto& m = r.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The CIF's operations as the engine's text, each once, after checking that each reads as an
// operation on the cell (whole coefficients, not singular) and that together they close into a
// group modulo lattice translations; nullopt with the message otherwise. A finite set of
// invertible operations closed under products holds the identity and every inverse.
std::optional<std::string> CifOperationsText(const std::vector<std::string>& texts, HostMessage* error)
{
    OperationIndex index;
    for (const std::string& text : texts) {
        const std::optional<CoordinateTriplet> t = ParseCoordinateTriplet(text);
        bool readable = t.has_value() && t->constants.IsFinite();
        for (int i = 0; readable && i < 9; ++i) {
            const double v = t->coefficients.m[i / 3][i % 3];
            readable = std::isfinite(v) && v == std::round(v) && std::fabs(v) <= 1e6;
        }
        if (!readable) {
            *error = UnreadableOperationMessage(text);
            return std::nullopt;
        }
        if (std::fabs(Determinant(t->coefficients)) < 0.5) {
            *error = SingularOperationMessage(text);
            return std::nullopt;
        }
        Operation op{t->coefficients, {}};
        for (int i = 0; i < 3; ++i)
            op.translation[i] = FoldTranslation(LoopTranslation(t->constants[i]));
        index.Add(op);
    }
    const std::vector<Operation>& operations = index.Operations();
    // More operations than the engine takes images would fail there with any atom; said before
    // the products are checked, which grow with their square.
    if (static_cast<long long>(operations.size()) > kMaxOutputAtoms) {
        *error = TooManyAtomsMessage(static_cast<long long>(operations.size()));
        return std::nullopt;
    }
    for (const Operation& a : operations)
        for (const Operation& b : operations) {
            Operation product{a.rotation * b.rotation, a.rotation * b.translation + a.translation};
            bool finite = product.translation.IsFinite();
            for (int i = 0; i < 3; ++i)
                product.translation[i] = FoldTranslation(product.translation[i]);
            if (!finite || !index.Contains(product)) {
                *error = NotAGroupMessage();
                return std::nullopt;
            }
        }
    std::string text;
    for (const Operation& op : operations) {
        text += "\n%\n";
        for (int i = 0; i < 3; ++i)
            text += FormatFixed(op.rotation.m[i][0], 16) + " " + FormatFixed(op.rotation.m[i][1], 16) + " " +
                    FormatFixed(op.rotation.m[i][2], 16) + " " + FormatFixed(op.translation[i], 16) + "\n";
    }
    return OperationsFileText(text);
}

}  // namespace

HostMessage NoSuchSpaceGroupMessage(std::string_view name)
{
    return {FormatMessage("Error - No space group named %s.", name), FormatMessage("错误 - 没有符号为%s的空间群", name)};
}

HostMessage NoSpaceGroupMessage(std::string_view source)
{
    return {FormatMessage("Error: %s names no space group and lists no symmetry operations, so the cell "
                          "cannot be filled.", source),
            FormatMessage("错误：%s中既没有空间群符号，也没有对称操作，无法扩展晶胞！", source)};
}

HostMessage UnreadableOperationMessage(std::string_view text)
{
    return {FormatMessage("Error: The symmetry operation '%s' of the CIF file cannot be read.", text),
            FormatMessage("错误：无法读取CIF文件中的对称操作'%s'！", text)};
}

HostMessage SingularOperationMessage(std::string_view text)
{
    return {FormatMessage("Error: The symmetry operation '%s' of the CIF file is singular.", text),
            FormatMessage("错误：CIF文件中的对称操作'%s'是奇异的！", text)};
}

HostMessage NotAGroupMessage()
{
    return {"Error: The symmetry operations of the CIF file do not form a group.",
            "错误：CIF文件中的对称操作不构成群！"};
}

HostMessage PileUpCountsMessage()
{
    return {"Error: The number of cells along each axis must be at least 1.", "错误：每个方向的晶胞数目至少为1！"};
}

std::optional<ExpansionSetting> ChooseExpansionSetting(const ExpansionInput& input, HostMessage* error)
{
    std::string name;
    for (char c : input.spaceGroupName)
        if (c != '(' && c != ')')
            name += c;
    const std::size_t colon = name.find(':');
    const std::string base = name.substr(0, colon);
    const std::string suffix = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    const ExpansionSetting lookedUp = LookUpName(base);
    const int named = lookedUp.group;

    if (!input.cifOperations.empty())
        if (const auto cif = CifOperationSet(input.cifOperations))
            if (const auto match = MatchOperations(*cif, named))
                return match;
    if (named == 0) {
        if (error != nullptr)
            // CIF writes an unknown value as "?" and an inapplicable one as ".".
            *error = (base.empty() || base == "?" || base == ".") && input.cifOperations.empty()
                         ? NoSpaceGroupMessage(input.sourceName)
                         : NoSuchSpaceGroupMessage(name);
        return std::nullopt;
    }
    const SpaceGroupRecord group(named);
    if (!group.HasSecondSetting())
        return ExpansionSetting{named, 1};
    const std::string tag = suffix.size() == 1 ? std::string(1, UpperAscii(suffix[0])) : suffix;
    if (lookedUp.setting != 0) {
        // A name that fixes the setting, with a suffix that names the other one (Cccb:2).
        if ((tag == "1" || tag == "2") && tag[0] - '0' != lookedUp.setting) {
            if (error != nullptr)
                *error = NoSuchSpaceGroupMessage(name);
            return std::nullopt;
        }
        return lookedUp;
    }
    const bool rhombohedralGroup = group.GetSettingName(1) == "rhombohedral axes";
    if (tag == "1" || (tag == "R" && rhombohedralGroup))
        return ExpansionSetting{named, 1};
    if (tag == "2" || (tag == "H" && rhombohedralGroup))
        return ExpansionSetting{named, 2};
    if (rhombohedralGroup && std::fabs(input.cell.a - input.cell.b) <= 1e-4 * input.cell.a &&
        std::fabs(input.cell.gamma - 120.0) <= 1e-3)
        return ExpansionSetting{named, 2};
    return ExpansionSetting{named, 1};
}

TextResult ExpandBySpaceGroup(const ExpansionInput& input)
{
    HostMessage error;
    std::string operations;
    if (!input.cifOperations.empty()) {
        // The file's own operations hold whatever its name says (P21/n, Pbnm, settings the table
        // has not).
        std::optional<std::string> own = CifOperationsText(input.cifOperations, &error);
        if (!own)
            return TextResult::Fail(error);
        operations = std::move(*own);
    } else {
        const std::optional<ExpansionSetting> choice = ChooseExpansionSetting(input, &error);
        if (!choice)
            return TextResult::Fail(error);
        operations = OperationsFileText(SpaceGroupOperationsText(SpaceGroupRecord(choice->group), choice->setting));
    }
    const std::string firstJob = MakeJobText(input.workFile);
    const TextResult folded =
        RunCoordinateEngine({firstJob, operations, CoordinateKind::Fractional, input.cell, {1, 1, 1}, true, input.sourceName});
    if (!folded.ok())
        return folded;
    const std::string secondJob = MakeJobText(folded.text);
    return RunCoordinateEngine({secondJob, "", CoordinateKind::Fractional, input.cell, {0, 0, 0}, false, input.sourceName});
}

std::optional<HostMessage> ExpandBySpaceGroup(const ExpansionInput& input, const std::string& targetPath)
{
    const TextResult result = ExpandBySpaceGroup(input);
    if (!result.ok())
        return result.error;
    if (HostMessage failure; !WriteTextFile(targetPath, result.text, &failure))
        return failure;
    return std::nullopt;
}

TextResult PileUp(std::string_view workFile, CoordinateKind kind, const UnitCell& cell, CellCounts counts)
{
    if (counts.na < 1 || counts.nb < 1 || counts.nc < 1)
        return TextResult::Fail(PileUpCountsMessage());
    const std::string job = MakeJobText(workFile);
    return RunCoordinateEngine({job, "", kind, cell, counts, false, {}});
}

}  // namespace Lodrix
