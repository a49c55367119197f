// The texts of the space-group information dialog: the group list, the labels, the Wyckoff
// positions of a setting and its general positions as operation texts.
#pragma once

#include "host/engine/HostText.h"

#include <string>
#include <vector>

namespace Lodrix {

class SpaceGroupRecord;

struct SpaceGroupInfoTexts {
    std::string title, groupLabel, wyckoffLabel, generalLabel, ok, cancel;
};
SpaceGroupInfoTexts MakeSpaceGroupInfoTexts(Language language);

// "%-6i  %-12s" of each group's number and symbol, groups 1 to 230.
std::vector<std::string> SpaceGroupListItems();

// The setting list: the two setting names, or nothing for a group with one setting.
std::vector<std::string> SettingListItems(const SpaceGroupRecord& group);
// 2 when the list shows names and its selection is not the first, else 1.
int SelectedSetting(const std::vector<std::string>& settingItems, int selection);

std::string SchoenfliesLabel(const SpaceGroupRecord& group, Language language);
std::string CrystalSystemLabel(const SpaceGroupRecord& group, Language language);

// One section per Wyckoff position, general position first (lines end in "\n").
std::string WyckoffText(const SpaceGroupRecord& group, int setting);
// "%-6i( %s )" of each operation's number and text, one per line.
std::string GeneralPositionsText(const SpaceGroupRecord& group, int setting);

}  // namespace Lodrix
