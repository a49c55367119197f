// The host's constant table of the 230 space groups (generated into SpaceGroupTableData.cpp):
// per group the Hermann-Mauguin symbol and the stored name of setting 1; per setting the Wyckoff
// positions from the general position down to letter a, the centring text and the full list of
// operations, centring included. Translations are stored in 24ths of a cell edge.
#pragma once

#include <cstdint>

namespace Lodrix {

struct WyckoffPositionData {
    int multiplicity;
    char letter;  // 'a' to 'z'; 'A' stands for the 27th letter (alpha) of Pmmm
    const char* siteSymmetry;
    const char* const* triplets;  // without the centring translations
    int tripletCount;
};

struct SpaceGroupOperationData {
    std::int8_t rotation[9];        // row by row, -1, 0 or 1
    std::int8_t translation24[3];   // in [0, 24)
};

struct SpaceGroupSettingData {
    const WyckoffPositionData* positions;  // null for an absent setting
    int positionCount;
    const char* centring;
    const SpaceGroupOperationData* operations;
    int operationCount;  // the multiplicity of the general position
};

struct SpaceGroupData {
    int number;
    const char* symbol;
    const char* settingName;  // of setting 1; empty when the group has one setting
    SpaceGroupSettingData settings[2];
};

extern const SpaceGroupData kSpaceGroupData[230];

}  // namespace Lodrix
