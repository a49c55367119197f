// Texts of the space-group information dialog (see SpaceGroupInfoText.h).
#include "host/engine/SpaceGroupInfoText.h"

#include "host/engine/NumberText.h"
#include "host/engine/SpaceGroupRecord.h"

namespace Lodrix {

// Builds the strings of a space-group dialog from SpaceGroupRecord objects: captions, list
// entries, labels and two longer listings. The functions keep no state between calls. The caller
// turns a list selection into a setting number, 1 or 2, with SelectedSetting and passes that
// number to WyckoffText and GeneralPositionsText.
SpaceGroupInfoTexts MakeSpaceGroupInfoTexts(Language language)
{
    if (language == Language::English)
        return {"Space Group Information", "Please select space group by table name (Herman-Maugin): ",
                "Wyckoff positions: ", "General positions: ", "OK", "Cancel"};
    return {"空间群信息", "请选择国际空间群符号（Herman-Maugin）：", "Wyckoff位置：", "对称性等价位置：", "确定", "取消"};
}

std::vector<std::string> SpaceGroupListItems()
{
    std::vector<std::string> items;
    // Item 0 holds group 1, so a list index is the group number minus one.
    for (int n = 1; n <= 230; ++n)
        items.push_back(PadRight(std::to_string(n), 6) + "  " + PadRight(SpaceGroupRecord(n).GetSymbol(), 12));
    return items;
}

std::vector<std::string> SettingListItems(const SpaceGroupRecord& group)
{
    if (!group.HasSecondSetting())
        return {};
    return {group.GetSettingName(1), group.GetSettingName(2)};
}

int SelectedSetting(const std::vector<std::string>& settingItems, int selection)
{
    // An empty list means a single setting, so the selection is ignored there. A selection of 0 or
    // below gives 1.
    return !settingItems.empty() && selection > 0 ? 2 : 1;
}

std::string SchoenfliesLabel(const SpaceGroupRecord& group, Language language)
{
    return FormatMessage(language == Language::English ? "Schonflies notation: %s" : "Schonflies标记：%s",
                         group.GetSchoenflies());
}

std::string CrystalSystemLabel(const SpaceGroupRecord& group, Language language)
{
    return language == Language::English ? FormatMessage("Crystal system: %s", group.GetCrystalSystem())
                                         : FormatMessage("晶系：%s", group.GetCrystalSystemChinese());
}

std::string WyckoffText(const SpaceGroupRecord& group, int setting)
{
    const WyckoffTables tables = group.GetPositionTables();
    // Settings count from 1 but the array from 0, so this check must come before the index below.
    if (setting != 1 && setting != 2)
        return {};
    const WyckoffSetting& w = tables.settings[setting - 1];
    std::string text;
    for (int p = 0; p < w.positionCount; ++p) {
        text += PadRight("Multiplicity", 13) + PadRight("Letter", 7) + PadRight("Symmetry", 9) + "\n";
        text += "      " + PadRight(std::to_string(w.multiplicities[p]), 11) + "    " +
                PadRight(std::string(1, w.letters[p]), 5) + "      " + w.siteSymmetries[p];
        text += p == 0 ? "\nCoordinates (General Positions):\n" : "\nCoordinates (Special Positions):\n";
        if (!w.centring.empty())
            text += w.centring + "\n";
        // Three triplets fill a line: with four, the break follows the third and the last stands
        // on its own line.
        for (std::size_t t = 0; t < w.triplets[p].size(); ++t) {
            text += " " + w.triplets[p][t];
            if (t % 3 == 2)
                text += "\n";
        }
        text += "\n\n";
    }
    return text;
}

std::string GeneralPositionsText(const SpaceGroupRecord& group, int setting)
{
    std::string text;
    // The table counts operations from 0, the text from 1. A setting the group lacks has a count
    // of 0 and gives an empty text.
    for (int k = 0; k < group.GetOperationCount(setting); ++k)
        text += PadRight(std::to_string(k + 1), 6) + "( " + group.FormatOperation(setting, k) + " )\n";
    return text;
}

}  // namespace Lodrix
