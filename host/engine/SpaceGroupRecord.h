// SpaceGroupRecord: one space group of the host's table with what is derived from it: the crystal
// system in both languages, the Schoenflies text ("C2h-5"), the Wyckoff tables of its settings and
// the text of each operation ("-x+y,-x,z+2/3").
#pragma once

#include <string>
#include <vector>

namespace Lodrix {

struct SpaceGroupData;
struct SpaceGroupSettingData;

// The positions of one setting, general position first.
struct WyckoffSetting {
    std::string name;  // empty when the setting does not exist
    int positionCount = 0;
    std::vector<int> multiplicities;
    std::vector<char> letters;
    std::vector<std::string> siteSymmetries;
    std::vector<std::vector<std::string>> triplets;
    std::string centring;
};

struct WyckoffTables {
    WyckoffSetting settings[2];  // settings 1 and 2
};

class SpaceGroupRecord {
public:
    // Group numbers 1 to 230; any other number throws std::out_of_range.
    explicit SpaceGroupRecord(int number);
    virtual ~SpaceGroupRecord() = default;

    int GetNumber() const { return m_number; }
    std::string GetSymbol() const;
    const std::string& GetSchoenflies() const { return m_schoenflies; }
    std::string GetCrystalSystem() const;
    std::string GetCrystalSystemChinese() const;

    // "unique axis b", "origin choice 1" or "rhombohedral axes" for setting 1, the derived
    // "unique axis c", "origin choice 2" or "hexagonal axes" for setting 2; empty when none.
    std::string GetSettingName(int setting) const;
    bool HasSecondSetting() const { return !GetSettingName(2).empty(); }

    WyckoffTables GetPositionTables() const;

    // The number of operations of a setting (0 for an absent setting).
    int GetOperationCount(int setting) const;
    // Value j of operation k: 0-8 the rotation row by row, 9-11 the translation, 12-14 zero.
    double GetOperationValue(int setting, int k, int j) const;
    // The coordinate triplet of operation k, without parentheses.
    std::string FormatOperation(int setting, int k) const;

private:
    const SpaceGroupSettingData* Setting(int setting) const;

    int m_number;
    const SpaceGroupData* m_data;
    std::string m_schoenflies;
};

// The first group, in number order, whose symbol equals the name without regard to case; 0 when
// none does.
int FindSpaceGroup(const std::string& symbol);

}  // namespace Lodrix
