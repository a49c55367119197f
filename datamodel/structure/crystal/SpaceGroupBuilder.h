// Finds a setting of a space group in the built-in tables (by number or symbol, narrowed by a
// qualifier word and a choice) and builds its full operator list with the operator texts; also
// the name lists offered to users.
#pragma once

#include <string>
#include <vector>

namespace Halcyne {

struct SpaceGroupSetting;

// One operator on fractional coordinates in the column-vector layout: rows 0..2 hold a rotation
// row and a translation component, row 3 is 0, 0, 0, 1; p maps to R p + t.
struct BuiltOperator {
    float matrix[4][4];
    // The translation column exactly: every translation of the tables and their products is
    // a multiple of 1/24, which single precision cannot hold for thirds and sixths.
    double translation[3] = {0, 0, 0};
    std::string text;  // "-x,y+1/2,-z+1/2"
};

// The result of one look-up: the chosen setting with its names and built operators.
class SymTableEntry {
public:
    SymTableEntry(int number, const std::string& qualifier, int choice);
    SymTableEntry(const std::string& symbol, const std::string& qualifier, int choice);
    virtual ~SymTableEntry() = default;

    int m_number = 0;
    int m_choice = 0;
    std::string m_shortSymbol;
    std::string m_fullSymbol;
    std::string m_schoenflies;
    std::string m_qualifier;
    std::string m_axes;
    std::vector<BuiltOperator> m_operators;

    int GetOperatorCount() const { return static_cast<int>(m_operators.size()); }
    // False when the look-up fell back to P1 because the request named no group: a number
    // outside 1..230, or a symbol (with its qualifier and choice) that matched no setting.
    bool GroupFound() const { return m_groupFound; }

private:
    void Fill(const SpaceGroupSetting& setting);
    bool m_groupFound = false;
};

class SpaceGroupBuilder {
public:
    // Symbols longer than this name no group.
    static constexpr std::size_t kMaxSymbolLength = 27;

    // The chosen record; sets m_currentSetting. `found` (when given) tells whether the request
    // named a group (see SymTableEntry::GroupFound).
    static const SpaceGroupSetting& FindSettingByNumber(int number, const std::string& qualifier,
                                                        int choice, bool* found = nullptr);
    // The symbol is tried as a standard symbol first and then with a digit's "b" read as a
    // bar; a suffix ":1", ":2", ":H" or ":R" names the origin or the axes when the qualifier
    // is empty.
    static const SpaceGroupSetting& FindSettingByName(const std::string& symbol,
                                                      const std::string& qualifier, int choice,
                                                      bool* found = nullptr);

    // "p 21/c" -> "P21/C", "R3b" -> "R-3"; without the bar rule "P4bm" -> "P4BM".
    static std::string NormalizeSymbol(const std::string& name, bool barRule = true);

    // The whole operator list of a setting, in closure order, with texts.
    static std::vector<BuiltOperator> BuildOperators(const SpaceGroupSetting& setting);
    static std::string FormatOperator(const float matrix[4][4]);

    // "14   P21/C" for each of the 230 groups; returns 230.
    static int ListSpaceGroups(std::vector<std::string>& lines);
    // "1  P1" .. "17 P6MM"; returns 17.
    static int ListPlaneGroups(std::vector<std::string>& lines);
    // "B-Unique Choice: 1", ... from the record the group text finds to the end of its group,
    // written from position 0 on (the array is not emptied first). Returns the line count.
    static int ListSettings(const std::string& groupText, std::vector<std::string>& lines);

    // Text scanning as "%d" and "%s" read: blanks are skipped first; pos moves past what was
    // read. An integer beyond the range of int is clamped.
    static bool IsBlank(char c);
    static bool ScanInteger(const std::string& text, std::size_t& pos, int& value);
    static bool ScanWord(const std::string& text, std::size_t& pos, std::string& word);

    // Index into SpaceGroupSettings of the record that the most recent look-up chose.
    static int m_currentSetting;
};

}  // namespace Halcyne
