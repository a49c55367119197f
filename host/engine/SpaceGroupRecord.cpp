// Derived texts of the space-group table (see SpaceGroupRecord.h).
#include "host/engine/SpaceGroupRecord.h"

#include "host/engine/SpaceGroupTableData.h"

#include <cmath>
#include <stdexcept>

namespace Lodrix {

namespace {

// Turns rows of the static space-group table into names, labels, position tables and operation
// texts. A record keeps its number, a pointer to its table row and a Schoenflies label built once
// in the constructor. The per-setting accessors go through Setting, which gives null for a setting
// the group lacks, and they then answer with a zero or an empty entry. FindSpaceGroup goes the
// other way, from a symbol to the number a record is made from.
struct CrystalClass {
    const char* symbol;
    int first;
    int last;
};

// The ranges include both ends and cover 1 to 230 without gap or overlap, so exactly one class
// matches a valid number.
constexpr CrystalClass kClasses[] = {
    {"C1", 1, 1},       {"Ci", 2, 2},       {"C2", 3, 5},       {"Cs", 6, 9},       {"C2h", 10, 15},
    {"D2", 16, 24},     {"C2v", 25, 46},    {"D2h", 47, 74},    {"C4", 75, 80},     {"S4", 81, 82},
    {"C4h", 83, 88},    {"D4", 89, 98},     {"C4v", 99, 110},   {"D2d", 111, 122},  {"D4h", 123, 142},
    {"C3", 143, 146},   {"C3i", 147, 148},  {"D3", 149, 155},   {"C3v", 156, 161},  {"D3d", 162, 167},
    {"C6", 168, 173},   {"C3h", 174, 174},  {"C6h", 175, 176},  {"D6", 177, 182},   {"C6v", 183, 186},
    {"D3h", 187, 190},  {"D6h", 191, 194},  {"T", 195, 199},    {"Th", 200, 206},   {"O", 207, 214},
    {"Td", 215, 220},   {"Oh", 221, 230},
};

// The field below is an exclusive upper bound. SystemOf takes the first row whose bound exceeds
// the number, so the rows must stay in ascending order.
struct CrystalSystem {
    int below;
    const char* english;
    const char* chinese;
};

constexpr CrystalSystem kSystems[] = {
    {3, "Triclinic", "三斜"},     {16, "Monoclinic", "单斜"}, {75, "Orthorhombic", "正交"},
    {143, "Tetragonal", "四方"},  {168, "Trigonal", "三方"},  {195, "Hexagonal", "六方"},
    {231, "Cubic", "立方"},
};

// For 75 the bound 75 of the orthorhombic row fails and 143 holds, which gives Tetragonal.
const CrystalSystem& SystemOf(int number)
{
    for (const CrystalSystem& system : kSystems)
        if (number < system.below)
            return system;
    return kSystems[6];
}

// Halves and quarters are exact in binary (18 / 24.0 is 0.75), so they compare with ==. Thirds and
// sixths are not, so they get a tolerance: 8 / 24.0 lies about 0.0003 from 0.333. A zero
// translation adds no suffix.
std::string TranslationSuffix(double t)
{
    if (t == 0.5)
        return "+1/2";
    if (std::fabs(t - 0.333) < 0.01)
        return "+1/3";
    if (std::fabs(t - 0.667) < 0.01)
        return "+2/3";
    if (t == 0.25)
        return "+1/4";
    if (t == 0.75)
        return "+3/4";
    if (std::fabs(t - 1.0 / 6.0) < 0.01)
        return "+1/6";
    if (std::fabs(t - 5.0 / 6.0) < 0.01)
        return "+5/6";
    return "";
}

// Folds ASCII letters only. Both strings must end together, so "P2" does not match "P21".
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

// The range check comes before the row is taken at number - 1. The label's suffix is the group's
// place in its class: 62 lies in D2h, which starts at 47, so it becomes "D2h-16".
SpaceGroupRecord::SpaceGroupRecord(int number) : m_number(number)
{
    if (number < 1 || number > 230)
        throw std::out_of_range("space group number " + std::to_string(number));
    m_data = &kSpaceGroupData[number - 1];
    for (const CrystalClass& c : kClasses)
        if (number >= c.first && number <= c.last)
            m_schoenflies = std::string(c.symbol) + "-" + std::to_string(number - c.first + 1);
}

std::string SpaceGroupRecord::GetSymbol() const { return m_data->symbol; }

std::string SpaceGroupRecord::GetCrystalSystem() const { return SystemOf(m_number).english; }

std::string SpaceGroupRecord::GetCrystalSystemChinese() const { return SystemOf(m_number).chinese; }

// The table stores the first setting's name only; the second is derived from it, and is empty when
// the stored name is none of these three.
std::string SpaceGroupRecord::GetSettingName(int setting) const
{
    const std::string stored = m_data->settingName;
    if (setting == 1)
        return stored;
    if (setting != 2)
        return {};
    if (stored == "unique axis b")
        return "unique axis c";
    if (stored == "origin choice 1")
        return "origin choice 2";
    if (stored == "rhombohedral axes")
        return "hexagonal axes";
    return {};
}

// The result points into the static table, and callers must test it for null before use.
const SpaceGroupSettingData* SpaceGroupRecord::Setting(int setting) const
{
    if (setting == 1)
        return &m_data->settings[0];
    if (setting == 2 && HasSecondSetting())
        return &m_data->settings[1];
    return nullptr;
}

// The four lists grow together, so index p means the same position in each. A setting without data
// keeps its name and otherwise default values.
WyckoffTables SpaceGroupRecord::GetPositionTables() const
{
    WyckoffTables tables;
    for (int s = 1; s <= 2; ++s) {
        WyckoffSetting& out = tables.settings[s - 1];
        out.name = GetSettingName(s);
        const SpaceGroupSettingData* data = Setting(s);
        if (data == nullptr)
            continue;
        out.positionCount = data->positionCount;
        out.centring = data->centring;
        for (int p = 0; p < data->positionCount; ++p) {
            const WyckoffPositionData& position = data->positions[p];
            out.multiplicities.push_back(position.multiplicity);
            out.letters.push_back(position.letter);
            out.siteSymmetries.emplace_back(position.siteSymmetry);
            out.triplets.emplace_back(position.triplets, position.triplets + position.tripletCount);
        }
    }
    return tables;
}

int SpaceGroupRecord::GetOperationCount(int setting) const
{
    const SpaceGroupSettingData* data = Setting(setting);
    return data == nullptr ? 0 : data->operationCount;
}

// Index j runs through the rotation row by row (0 to 8), then the translation (9 to 11), stored in
// 24ths: 16 reads as 0.6667. Indices 12 to 14 are accepted but give 0.
double SpaceGroupRecord::GetOperationValue(int setting, int k, int j) const
{
    const SpaceGroupSettingData* data = Setting(setting);
    if (data == nullptr || k < 0 || k >= data->operationCount || j < 0 || j > 14)
        return 0.0;
    const SpaceGroupOperationData& op = data->operations[k];
    if (j < 9)
        return op.rotation[j];
    if (j < 12)
        return op.translation24[j - 9] / 24.0;
    return 0.0;
}

// Each row becomes one coordinate, and a plus sign is written only after an earlier term: 1, -1, 0
// with a third gives "x-y+1/3".
std::string SpaceGroupRecord::FormatOperation(int setting, int k) const
{
    std::string text;
    for (int i = 0; i < 3; ++i) {
        const double cx = GetOperationValue(setting, k, 3 * i);
        const double cy = GetOperationValue(setting, k, 3 * i + 1);
        const double cz = GetOperationValue(setting, k, 3 * i + 2);
        const std::string x = cx == 1 ? "x" : (cx == -1 ? "-x" : "");
        const std::string y = cy == 1 ? (x.empty() ? "y" : "+y") : (cy == -1 ? "-y" : "");
        const std::string z = cz == 1 ? (x.empty() && y.empty() ? "z" : "+z") : (cz == -1 ? "-z" : "");
        if (i > 0)
            text += ',';
        text += x + y + z + TranslationSuffix(GetOperationValue(setting, k, 9 + i));
    }
    return text;
}

// 0 is no group's number, so callers can test the result as a condition.
int FindSpaceGroup(const std::string& symbol)
{
    for (const SpaceGroupData& group : kSpaceGroupData)
        if (EqualsIgnoringCase(symbol, group.symbol))
            return group.number;
    return 0;
}

}  // namespace Lodrix
