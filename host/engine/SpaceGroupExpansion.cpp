// Expansion by the space group and the pile-up job (see SpaceGroupExpansion.h).
#include "host/engine/SpaceGroupExpansion.h"

#include "host/engine/CoordinateTriplet.h"
#include "host/engine/SpaceGroupRecord.h"
#include "host/engine/SymmetryOperationText.h"
#include "host/engine/TextFile.h"

#include <array>
#include <cmath>
#include <set>

namespace Lodrix {

namespace {

using OperationKey = std::array<int, 12>;  // rotation, then translation in 24ths modulo 24

int Mod24(long v) { return static_cast<int>(((v % 24) + 24) % 24); }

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
            const double scaled = t->constants[i] * 24.0;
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

}  // namespace

HostMessage NoSuchSpaceGroupMessage(std::string_view name)
{
    return {FormatMessage("Error - No space group named %s.", name), FormatMessage("错误 - 没有符号为%s的空间群", name)};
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
    const int named = FindSpaceGroup(base);

    if (!input.cifOperations.empty())
        if (const auto cif = CifOperationSet(input.cifOperations))
            if (const auto match = MatchOperations(*cif, named))
                return match;
    if (named == 0) {
        if (error != nullptr)
            *error = NoSuchSpaceGroupMessage(name);
        return std::nullopt;
    }
    const SpaceGroupRecord group(named);
    if (!group.HasSecondSetting())
        return ExpansionSetting{named, 1};
    const std::string tag = suffix.size() == 1 ? std::string(1, UpperAscii(suffix[0])) : suffix;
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
    const std::optional<ExpansionSetting> choice = ChooseExpansionSetting(input, &error);
    if (!choice)
        return TextResult::Fail(error);
    const std::string operations =
        OperationsFileText(SpaceGroupOperationsText(SpaceGroupRecord(choice->group), choice->setting));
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
    if (!WriteTextFile(targetPath, result.text))
        return WriteFailedMessage(targetPath);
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
