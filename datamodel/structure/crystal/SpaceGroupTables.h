// The constant space-group tables: one record per offered setting of the 230 space groups, the
// index of the groups by number, the generator operators and the 17 plane groups. Fixed at
// build time and shared by the whole process.
#pragma once

#include <cstdint>

namespace Halcyne {

// One group of the index: its Schoenflies symbol and the record of its default setting.
struct SpaceGroupIndexEntry {
    const char* schoenflies;
    int32_t firstSetting;  // index into SpaceGroupSettings
};

inline constexpr int kMaxGeneratorCodes = 11;

// One setting of a space group (or one plane group).
struct SpaceGroupSetting {
    int16_t number;          // space-group (or plane-group) number
    int16_t standardNumber;  // informational; nothing reads it
    int32_t choice;          // lookups compare the low 16 bits
    const char* shortSymbol;
    const char* fullSymbol;
    const char* qualifier;   // "Origin-1", "Origin-2", "B-Unique", "C-Unique", "Hexagonal", "Rhombohedral"
    const char* axes;        // change of axes applied to the generators, or ""
    int16_t generatorCount;
    int16_t generators[kMaxGeneratorCodes];  // codes into SymmetryGenerators; unused ones are 0
};

// p -> R p + t on fractional coordinates; R row by row.
struct SymmetryGenerator {
    double rotation[9];
    double translation[3];
};

inline constexpr int kSpaceGroupCount = 230;
inline constexpr int kSpaceGroupIndexSize = kSpaceGroupCount + 1;  // entry 0 is a stub
inline constexpr int kSpaceGroupSettingCount = 483;                // record 0 is a stub
inline constexpr int kPlaneGroupCount = 17;
inline constexpr int kPlaneGroupSettingCount = kPlaneGroupCount + 1;  // record 0 is a stub
inline constexpr int kSymmetryGeneratorCount = 99;                 // entry 0 is unused

extern const SpaceGroupIndexEntry SpaceGroupIndex[kSpaceGroupIndexSize];
extern const SpaceGroupSetting SpaceGroupSettings[kSpaceGroupSettingCount];
extern const SpaceGroupSetting PlaneGroupSettings[kPlaneGroupSettingCount];
extern const SymmetryGenerator SymmetryGenerators[kSymmetryGeneratorCount];

}  // namespace Halcyne
