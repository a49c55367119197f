// Space-group look-ups and the operator closure. The matrices are single precision and every
// tolerance below is part of the behaviour: it decides the operator order and the texts.
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"

#include "datamodel/structure/crystal/SpaceGroupTables.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Halcyne {

// Turns a request for a space group into one record of the constant tables, then expands that
// record's generators into the complete operator list. A SymTableEntry constructor runs a look-up
// by number or symbol and hands the record to Fill, which copies the names and calls
// BuildOperators. That applies any change of axes, multiplies the generators out in single
// precision, and last snaps the translations and writes the texts. Look-ups also leave the index
// of their record in this process-wide variable; ListSettings reads it straight after its own
// look-up, before another can replace it.
int SpaceGroupBuilder::m_currentSetting = 1;

// Named so that the library's unity build cannot mix these with other files' helpers.
namespace SpaceGroupMath {

using Mat4 = float[4][4];

constexpr float kRotationTolerance = 1e-5f;
constexpr double kDuplicateTolerance = 1e-5;
// Rounding can leave a whole translation just below 1, such as 0.9999999; from this bound on it is
// treated as 1. FormatOperator uses the same bound to recognise a coefficient of 1 or -1.
constexpr float kReducedBound = 0.99999f;
constexpr float kCentringOffset = 0.01f;
// Also compared with a square: a translation within about 0.0014 of a listed fraction takes its
// text.
constexpr float kTextTolerance = 2e-6f;

struct TextFraction {
    float value;
    const char* text;
};
// Neighbouring entries are at least about 0.04 apart, far more than the text tolerance, so at most
// one can match and their order does not matter. A multiple of 1/24 that is not listed, such as
// 1/24 itself, is printed as a decimal.
constexpr TextFraction kTextFractions[] = {
    {0.125f, "1/8"}, {0.166667f, "1/6"}, {0.25f, "1/4"}, {0.333333f, "1/3"},
    {0.375f, "3/8"}, {0.5f, "1/2"},      {0.625f, "5/8"}, {0.666667f, "2/3"},
    {0.75f, "3/4"},  {0.833333f, "5/6"}, {0.875f, "7/8"},
};

// Both sides are cut to 16 bits, so a requested choice of 65537 equals 1.
bool SameChoice(int a, int b)
{
    return static_cast<int16_t>(a) == static_cast<int16_t>(b);
}

// Whether s, the count-th candidate of a look-up, is the setting asked for: without a qualifier
// the choice counts candidates, with one it is the setting's own choice.
bool SettingMatches(const SpaceGroupSetting& s, int count, const std::string& qualifier, int choice)
{
    // A choice of 0 accepts the first candidate that passes the qualifier test. The qualifier must
    // equal the table's word exactly, including case.
    return qualifier.empty() ? (choice == 0 || SameChoice(choice, count))
                             : (qualifier == s.qualifier && (choice == 0 || SameChoice(choice, s.choice)));
}

// The result is written while the factors are still being read, so c must be a different matrix
// from a and b.
void MultiplyMatrices(const Mat4& a, const Mat4& b, Mat4& c)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

// Looks at the rotation part alone, so a pure lattice or centring translation passes as well as
// the identity.
bool IsIdentityRotation(const Mat4& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j] - (i == j ? 1.0f : 0.0f)) > kRotationTolerance) return false;
    return true;
}

// A · B with the translations brought into [0, 1) - except that a product with a pure
// translation keeps components of 1 or more.
void ReducedProduct(const Mat4& a, const Mat4& b, Mat4& c)
{
    MultiplyMatrices(a, b, c);
    // With a pure translation as a factor, 1/2 + 1/2 stays 1 instead of becoming 0. BuildOperators
    // relies on seeing such whole steps when it corrects centred settings.
    const bool reduceDown = !IsIdentityRotation(a) && !IsIdentityRotation(b);
    for (int r = 0; r < 3; ++r) {
        float& t = c[r][3];
        while (t < 0.0f) t += 1.0f;
        if (reduceDown)
            while (t >= kReducedBound) t -= 1.0f;
    }
}

// Translations are compared modulo whole cells, the rest entry by entry.
bool SameOperator(const Mat4& a, const Mat4& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double d = static_cast<double>(a[i][j]) - static_cast<double>(b[i][j]);
            // Removes the nearest whole number: 0 against 1 gives d = -1, floor(-0.5) = -1, and so
            // a difference of 0. For 3/4 against 1/4, 0.5 becomes -0.5 and the operators stay
            // different.
            if (j == 3) d -= std::floor(d + 0.5);
            if (d * d > kDuplicateTolerance) return false;
        }
    return true;
}

// Inverse by cofactors; a singular matrix (never built from the axes texts) gives zeros.
void InvertMatrix(const Mat4& m, Mat4& inverse)
{
    auto minor3 = [&m](int skipRow, int skipCol) {
        float s[3][3];
        for (int i = 0, si = 0; i < 4; ++i) {
            if (i == skipRow) continue;
            for (int j = 0, sj = 0; j < 4; ++j) {
                if (j == skipCol) continue;
                s[si][sj++] = m[i][j];
            }
            ++si;
        }
        return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
               s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
               s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    };
    float cofactor[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) cofactor[i][j] = ((i + j) % 2 ? -1.0f : 1.0f) * minor3(i, j);
    float det = 0.0f;
    for (int j = 0; j < 4; ++j) det += m[0][j] * cofactor[0][j];
    // The indices of the cofactor are swapped on purpose: the inverse is the transposed cofactor
    // matrix divided by the determinant.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inverse[i][j] = det != 0.0f ? cofactor[j][i] / det : 0.0f;
}

// The change-of-basis matrix of an axes text such as "-c-ab"; false when the text is malformed.
bool AxesMatrix(const char* axes, Mat4& p)
{
    // Each row takes an optional minus and one letter naming its column. "-c-ab" puts -1 in column
    // 2 of row 0, -1 in column 0 of row 1 and 1 in column 1 of row 2. On failure p is left partly
    // filled and must not be used.
    std::memset(p, 0, sizeof(Mat4));
    p[3][3] = 1.0f;
    const char* c = axes;
    for (int r = 0; r < 3; ++r) {
        float sign = 1.0f;
        if (*c == '-') {
            sign = -1.0f;
            ++c;
        }
        // The terminating zero fails this test too, so a text that is too short ends here before
        // anything beyond it is read.
        if (*c < 'a' || *c > 'c') return false;
        p[r][*c - 'a'] = sign;
        ++c;
    }
    return *c == '\0';
}

// Every translation that the closure builds is a multiple of 1/24 within a few single-precision
// steps. Taking that multiple makes it exact (a reduced third no longer keeps 1e-7 or sits just
// below 1), for the double translation and, as near as it can, for the matrix.
constexpr double kTranslationDenominator = 24.0;

void SnapTranslations(BuiltOperator& op)
{
    for (int r = 0; r < 3; ++r) {
        // A third held as 0.33333334 gives 8.0000002, rounds to 8 and becomes 8/24 in double
        // precision. A leftover of -6e-8 rounds to zero.
        const double exact = std::round(static_cast<double>(op.matrix[r][3]) * kTranslationDenominator) /
                                 kTranslationDenominator +
                             0.0;  // no negative zero
        op.translation[r] = exact;
        op.matrix[r][3] = static_cast<float>(exact);
    }
}

void GeneratorMatrix(const SymmetryGenerator& g, Mat4& m)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r][c] = static_cast<float>(g.rotation[r * 3 + c]);
        m[r][3] = static_cast<float>(g.translation[r]);
    }
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

}  // namespace SpaceGroupMath

// A number in range counts as found even if no setting fits the qualifier and choice; the group's
// default setting is then returned. This differs from FindSettingByName, where such a mismatch is
// a failure.
const SpaceGroupSetting& SpaceGroupBuilder::FindSettingByNumber(int number,
                                                                const std::string& qualifier,
                                                                int choice, bool* found)
{
    using SpaceGroupMath::SettingMatches;
    const bool inRange = number >= 1 && number <= kSpaceGroupCount;
    if (found) *found = inRange;
    if (!inRange) number = 1;
    const int first = SpaceGroupIndex[number].firstSetting;
    // Set before the first return, so the default and the fallback at the end both leave the right
    // index.
    m_currentSetting = first;
    // Without a qualifier, choices 0 and 1 both mean the first record, so no scan is needed;
    // negative choices end here too.
    if (qualifier.empty() && choice < 2) return SpaceGroupSettings[first];

    int count = 0;
    // Relies on the records of one group standing next to each other in the table, starting at
    // firstSetting.
    for (int i = first; i < kSpaceGroupSettingCount && SpaceGroupSettings[i].number == number; ++i) {
        const SpaceGroupSetting& s = SpaceGroupSettings[i];
        ++count;
        if (SettingMatches(s, count, qualifier, choice)) {
            m_currentSetting = i;
            return s;
        }
    }
    return SpaceGroupSettings[first];
}

// Strips a suffix, then tries the spellings of the name in turn. If none fits together with the
// qualifier and choice, the result is record 1 with found false.
const SpaceGroupSetting& SpaceGroupBuilder::FindSettingByName(const std::string& symbol,
                                                              const std::string& qualifier,
                                                              int choice, bool* found)
{
    using SpaceGroupMath::SettingMatches;
    // The failure state is set up first, so each early return below needs only to hand back record
    // 1.
    if (found) *found = false;
    m_currentSetting = 1;
    // A longer name is no symbol of the tables; treat it as unknown rather than cut it short.
    if (symbol.size() > kMaxSymbolLength) return SpaceGroupSettings[1];

    // "P n n n:2", "R 3:R": an origin or axes suffix names the setting, unless the caller
    // already gave a qualifier. Origin 1 is also the only origin of every group that has one.
    std::string name = symbol;
    std::string wanted = qualifier;
    bool originOne = false;
    if (const std::size_t colon = symbol.rfind(':'); colon != std::string::npos) {
        std::string suffix;
        // Blanks are dropped and letters raised, so "R 3: r" works like "R 3:R".
        for (char c : symbol.substr(colon + 1))
            if (!IsBlank(c)) suffix += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const char* word = suffix == "1"   ? "Origin-1"
                           : suffix == "2" ? "Origin-2"
                           : suffix == "H" ? "Hexagonal"
                           : suffix == "R" ? "Rhombohedral"
                                           : nullptr;
        // An unknown suffix rejects the whole symbol, even when the caller gave a qualifier.
        if (word == nullptr) return SpaceGroupSettings[1];
        name = symbol.substr(0, colon);
        // A caller's qualifier wins over the suffix, but the suffix is still cut off: "R 3:R" with
        // "Hexagonal" looks for "R 3" in its hexagonal setting.
        if (wanted.empty()) {
            wanted = word;
            originOne = suffix == "1";
        }
    }

    auto search = [&](const std::string& normalized, const std::string& q) -> const SpaceGroupSetting* {
        // A name made up of blanks, underscores and brackets normalizes to nothing, which must not
        // be compared with the table's names.
        if (normalized.empty()) return nullptr;
        int count = 0;
        for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
            const SpaceGroupSetting& s = SpaceGroupSettings[i];
            if (normalized != s.shortSymbol && normalized != s.fullSymbol &&
                normalized != SpaceGroupIndex[s.number].schoenflies)
                continue;
            // Counts each record whose name fits, before the qualifier is tested. A Schoenflies
            // symbol fits all settings of its group, so choice 2 without a qualifier takes the
            // second of them.
            ++count;
            if (SettingMatches(s, count, q, choice)) {
                m_currentSetting = i;
                return &s;
            }
        }
        return nullptr;
    };
    // The name as a standard symbol first ("P4bm" is P4BM, not the bar of "P-4M"), then the
    // older spellings whose "b" after a digit is a bar ("R3b").
    auto searchBoth = [&](const std::string& q) -> const SpaceGroupSetting* {
        const std::string standard = NormalizeSymbol(name, false);
        if (const SpaceGroupSetting* s = search(standard, q)) return s;
        const std::string barred = NormalizeSymbol(name);
        return barred != standard ? search(barred, q) : nullptr;
    };
    const SpaceGroupSetting* result = searchBoth(wanted);
    // For ":1" on a group without an "Origin-1" record the search is repeated without a qualifier,
    // and a choice then counts candidates. A suffix of ":2", ":H" or ":R" gets no second attempt.
    if (result == nullptr && originOne) result = searchBoth(std::string());
    if (result == nullptr) {
        m_currentSetting = 1;
        return SpaceGroupSettings[1];
    }
    if (found) *found = true;
    return *result;
}

std::string SpaceGroupBuilder::NormalizeSymbol(const std::string& name, bool barRule)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        // The "b" must follow the digit directly: "P4bm" becomes "P-4M", but in "P 4 b m" the
        // blank comes between and the letter is kept.
        if (barRule && (c == '1' || c == '3' || c == '4' || c == '6') && (next == 'b' || next == 'B')) {
            out += '-';
            out += c;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '_' || c == '(' || c == ')') {
            continue;
        } else {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return out;
}

// Adds the generators one at a time and multiplies each with the operators gathered so far. The
// resulting order is part of the result, so the steps must not be rearranged.
std::vector<BuiltOperator> SpaceGroupBuilder::BuildOperators(const SpaceGroupSetting& setting)
{
    using namespace SpaceGroupMath;
    const int n = setting.generatorCount;
    std::vector<BuiltOperator> generators(n > 0 ? n : 0);
    for (int g = 0; g < n; ++g) {
        const int code = setting.generators[g];
        // A code outside the table reads entry 0 instead of indexing past the end.
        GeneratorMatrix(SymmetryGenerators[code > 0 && code < kSymmetryGeneratorCount ? code : 0],
                        generators[g].matrix);
    }

    Mat4 p;
    // Each generator G becomes P G P^-1. With the axes "cab", a translation of 1/2 along c turns
    // into 1/2 along a. An empty or malformed text leaves the generators as they are.
    if (setting.axes[0] != '\0' && AxesMatrix(setting.axes, p)) {
        Mat4 pInverse, pg;
        InvertMatrix(p, pInverse);
        for (BuiltOperator& g : generators) {
            ReducedProduct(p, g.matrix, pg);
            ReducedProduct(pg, pInverse, g.matrix);
        }
    }

    // Generators still waiting are checked as well, because each is later appended without a test;
    // a product equal to one of them would otherwise be listed twice.
    auto isNew = [&generators](const std::vector<BuiltOperator>& list, const Mat4& c) {
        for (const BuiltOperator& op : list)
            if (SameOperator(op.matrix, c)) return false;
        for (const BuiltOperator& g : generators)
            if (SameOperator(g.matrix, c)) return false;
        return true;
    };

    std::vector<BuiltOperator> list;
    // 192 is the largest number of operators a space group has in its conventional cell, so the
    // list need not grow while it is filled.
    list.reserve(192);
    for (int g = 0; g < n; ++g) {
        list.push_back(generators[g]);
        // Fixed before products are appended, so the loops below combine only operators present
        // now, with the new generator at m - 1. For the identity and two commuting twofold axes A
        // and B, adding B gives m = 3 and one new product, B·A, making four.
        const std::size_t m = list.size();

        // A centred setting can leave a whole lattice translation on the products of the later
        // half; the product of this generator with the previous one tells which.
        Mat4 q{};
        bool correct = false;
        std::size_t threshold = 0;
        if (g >= 1) {
            // Multiplied without reduction, since the whole cells that reduction would remove are
            // what is being looked for.
            MultiplyMatrices(generators[g].matrix, generators[g - 1].matrix, q);
            if (IsIdentityRotation(q)) {
                for (int r = 0; r < 3; ++r) {
                    // Keeps just the whole cells. The centrings (0,1/2,1/2) and (1/2,0,1/2) add up
                    // to (1/2,1/2,1), which leaves (0,0,1) to subtract.
                    q[r][3] = std::floor(q[r][3] + kCentringOffset);
                    if (q[r][3] != 0.0f) correct = true;
                }
                threshold = m / 2;
            }
        }

        std::ptrdiff_t squareAt = -1;
        for (std::size_t j = 0; j < m; ++j) {
            BuiltOperator c;
            ReducedProduct(list[m - 1].matrix, list[j].matrix, c.matrix);
            if (!isNew(list, c.matrix)) continue;
            // With the identity and those two centrings, m is 3 and the threshold 1, so the
            // product at j = 1 drops from (1/2,1/2,1) to (1/2,1/2,0). Whole cells do not affect
            // isNew, so the test can come before this.
            if (correct && j >= threshold)
                for (int r = 0; r < 3; ++r) c.matrix[r][3] -= q[r][3];
            // The generator times itself is new when its order is above two, as for a threefold
            // axis. Its index is the list size before the append.
            if (j == m - 1) squareAt = static_cast<std::ptrdiff_t>(list.size());
            list.push_back(std::move(c));
        }
        if (squareAt >= 0) {
            // Multiplies the square with the older operators, which the first loop cannot do. Four
            // operators and a diagonal threefold axis give 5 entries, 9 after the first loop and
            // 12 after this one.
            for (std::size_t j = 0; j + 1 < m; ++j) {
                BuiltOperator c;
                ReducedProduct(list[static_cast<std::size_t>(squareAt)].matrix, list[j].matrix, c.matrix);
                if (isNew(list, c.matrix)) list.push_back(std::move(c));
            }
        }
    }

    for (BuiltOperator& op : list) {
        // Must come before the text, which is written from the snapped matrix.
        SnapTranslations(op);
        op.text = FormatOperator(op.matrix);
    }
    return list;
}

// Writes each row as its coefficients followed by the translation: 0, -1, 0 with 0.5 gives
// "-y+1/2".
std::string SpaceGroupBuilder::FormatOperator(const float matrix[4][4])
{
    using namespace SpaceGroupMath;
    static const char* const kLetters[3] = {"x", "y", "z"};
    std::string text;
    for (int r = 0; r < 3; ++r) {
        if (r > 0) text += ',';
        const std::size_t rowStart = text.size();
        for (int c = 0; c < 3; ++c) {
            const float v = matrix[r][c];
            // A coefficient outside -1..1 ends the text at this point, and the caller gets what
            // has been written so far.
            if (v < -1.0f || v > 1.0f) return text;
            if (v == 0.0f) continue;
            if (v < 0.0f) {
                text += v < -kReducedBound ? FormatText("-%s", kLetters[c])
                                           : FormatText("%f%s", static_cast<double>(v), kLetters[c]);
            } else {
                // A plus is needed only between terms; a negative term brings its own sign, as in
                // "x-y".
                if (text.size() > rowStart) text += '+';
                text += v > kReducedBound ? std::string(kLetters[c])
                                          : FormatText("%f%s", static_cast<double>(v), kLetters[c]);
            }
        }
        float t = matrix[r][3];
        const char* sign = "+";
        if (t < 0.0f) {
            sign = "-";
            t = -t;
        }
        if (t * t >= kTextTolerance) {
            const char* fraction = nullptr;
            for (const TextFraction& f : kTextFractions)
                if ((t - f.value) * (t - f.value) < kTextTolerance) {
                    fraction = f.text;
                    break;
                }
            // A whole translation can survive the closure, so 1 is written as "1" rather than as a
            // decimal.
            if (!fraction && (t - 1.0f) * (t - 1.0f) < kTextTolerance) fraction = "1";
            text += fraction ? FormatText("%s%s", sign, fraction)
                             : FormatText("%s%f", sign, static_cast<double>(t));
        }
        // If the third row is empty, its leading comma is replaced by a blank. The index is valid
        // because that comma has just been added.
        if (r == 2 && text.size() == rowStart) text[rowStart - 1] = ' ';
    }
    return text;
}

bool SpaceGroupBuilder::IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// pos must not lie beyond the end of the text, or substr throws. When no number is read, pos and
// value stay unchanged.
bool SpaceGroupBuilder::ScanInteger(const std::string& text, std::size_t& pos, int& value)
{
    long parsed = 0;
    const std::size_t used = ParseLong(std::string_view(text).substr(pos), parsed);
    if (used == 0) return false;
    pos += used;
    value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    return true;
}

// On failure word is unchanged, but pos has already moved past the blanks to the end of the text.
bool SpaceGroupBuilder::ScanWord(const std::string& text, std::size_t& pos, std::string& word)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    if (pos == begin) return false;
    word = text.substr(begin, pos - begin);
    return true;
}

int SpaceGroupBuilder::ListSpaceGroups(std::vector<std::string>& lines)
{
    lines.resize(kSpaceGroupCount);
    for (int i = 1; i <= kSpaceGroupCount; ++i)
        lines[i - 1] = FormatText("%-4d %s", i, SpaceGroupSettings[SpaceGroupIndex[i].firstSetting].shortSymbol);
    return kSpaceGroupCount;
}

int SpaceGroupBuilder::ListPlaneGroups(std::vector<std::string>& lines)
{
    lines.resize(kPlaneGroupCount);
    // Plane groups have one record each, so the group number indexes the table directly.
    for (int i = 1; i <= kPlaneGroupCount; ++i)
        lines[i - 1] = FormatText("%-2d %s", i, PlaneGroupSettings[i].shortSymbol);
    return kPlaneGroupCount;
}

int SpaceGroupBuilder::ListSettings(const std::string& groupText, std::vector<std::string>& lines)
{
    // Only the chosen record matters here, so the operators are not built.
    std::size_t pos = 0;
    int number = 0;
    std::string word;
    // The number is tried first, so a text starting with a digit is a group number. A symbol is
    // read up to its first blank and must therefore be written without any.
    if (ScanInteger(groupText, pos, number))
        FindSettingByNumber(number, std::string(), 0);
    else if (ScanWord(groupText, pos, word))
        FindSettingByName(word, std::string(), 0);
    else
        return 0;
    // An unknown group has fallen back to record 1, so its settings are listed. A symbol that fits
    // a later setting starts the list there, not at the group's first record.
    const int first = m_currentSetting;
    const int group = SpaceGroupSettings[first].number;
    std::size_t k = 0;
    for (int i = first; i < kSpaceGroupSettingCount && SpaceGroupSettings[i].number == group; ++i, ++k) {
        std::string line = FormatText("%s Choice: %d", SpaceGroupSettings[i].qualifier, SpaceGroupSettings[i].choice);
        // Existing entries are overwritten and further ones appended. Older entries beyond the
        // returned count remain, so the caller must go by the count.
        if (k < lines.size())
            lines[k] = std::move(line);
        else
            lines.push_back(std::move(line));
    }
    return static_cast<int>(k);
}

SymTableEntry::SymTableEntry(int number, const std::string& qualifier, int choice)
{
    // The look-up writes m_groupFound before Fill runs; the member already has its default value
    // by then, so the result is not overwritten afterwards.
    Fill(SpaceGroupBuilder::FindSettingByNumber(number, qualifier, choice, &m_groupFound));
}

SymTableEntry::SymTableEntry(const std::string& symbol, const std::string& qualifier, int choice)
{
    Fill(SpaceGroupBuilder::FindSettingByName(symbol, qualifier, choice, &m_groupFound));
}

void SymTableEntry::Fill(const SpaceGroupSetting& setting)
{
    m_number = setting.number;
    // The choice of the record found, which can differ from the one requested, for example when 0
    // was passed.
    m_choice = setting.choice;
    m_shortSymbol = setting.shortSymbol;
    m_fullSymbol = setting.fullSymbol;
    m_schoenflies = SpaceGroupIndex[setting.number].schoenflies;
    m_qualifier = setting.qualifier;
    m_axes = setting.axes;
    m_operators = SpaceGroupBuilder::BuildOperators(setting);
}

}  // namespace Halcyne
