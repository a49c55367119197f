// CifSymmetry: operator loops, Hall symbols and their settings (see CifSymmetry.h). Groups are
// small (at most kMaxOperations operators), so membership is a linear search that rejects on the
// rotation first; translations are compared modulo whole cells within kSameTranslation.
#include "formats/CifSymmetry.h"

#include "core/Matrix4x4.h"
#include "core/StringUtils.h"
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SpaceGroupTables.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Halcyne {
namespace CifSymmetry {

namespace {

// In cell fractions, modulo 1: as the host program checks a file's operators.
constexpr double kSameTranslation = 1e-4;
// Larger coefficients are no operator of a crystal; the bound keeps products within an int.
constexpr int kMaxCoefficient = 1000;

// Unlike std::isspace this does not depend on the locale and accepts negative char values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Brings a translation into [0, 1): -0.25 becomes 0.75.
double Fold(double t)
{
    double f = t - std::floor(t);
    // Sums of thirds can round to just under 1, which means a whole cell and so counts as 0.
    if (f > 1.0 - 1e-6)
        f = 0.0;
    return f;
}

void FoldTranslation(Operation& op)
{
    for (double& t : op.translation)
        t = Fold(t);
}

bool SameRotation(const Operation& a, const Operation& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.rotation[r][c] != b.rotation[r][c])
                return false;
    return true;
}

bool SameTranslation(double a, double b)
{
    const double d = std::fabs(Fold(a) - Fold(b));
    return std::min(d, 1.0 - d) <= kSameTranslation;
}

bool Same(const Operation& a, const Operation& b)
{
    if (!SameRotation(a, b))
        return false;
    for (int r = 0; r < 3; ++r)
        if (!SameTranslation(a.translation[r], b.translation[r]))
            return false;
    return true;
}

// Membership goes by tolerance, so of two nearly equal operators the one stored first stays in the
// group.
bool Contains(const std::vector<Operation>& group, const Operation& op)
{
    for (const Operation& g : group)
        if (Same(g, op))
            return true;
    return false;
}

// Looks from a into b and not back. With equal sizes that is enough as long as a holds no operator
// twice.
bool SameSet(const std::vector<Operation>& a, const std::vector<Operation>& b)
{
    if (a.size() != b.size())
        return false;
    for (const Operation& op : a)
        if (!Contains(b, op))
            return false;
    return true;
}

// a after b, folded; false when a coefficient leaves the bound (no operator of a group then).
bool Product(const Operation& a, const Operation& b, Operation& out)
{
    // The rotation is Ra Rb and the translation ta + Ra tb. out is filled while a and b are still
    // being read, so it must be neither of them, and after a false return it is only partly set.
    for (int r = 0; r < 3; ++r) {
        double t = a.translation[r];
        for (int c = 0; c < 3; ++c) {
            long long v = 0;
            for (int k = 0; k < 3; ++k)
                v += static_cast<long long>(a.rotation[r][k]) * b.rotation[k][c];
            if (std::llabs(v) > kMaxCoefficient)
                return false;
            out.rotation[r][c] = static_cast<int>(v);
            t += a.rotation[r][c] * b.translation[c];
        }
        out.translation[r] = t;
    }
    FoldTranslation(out);
    return true;
}

// Widened because coefficients may reach 1000: each of the three terms can then reach 2e9, and
// their sum 6e9 does not fit a 32-bit int.
long long Determinant(const int m[3][3])
{
    return static_cast<long long>(m[0][0]) * (static_cast<long long>(m[1][1]) * m[2][2] - static_cast<long long>(m[1][2]) * m[2][1]) -
           static_cast<long long>(m[0][1]) * (static_cast<long long>(m[1][0]) * m[2][2] - static_cast<long long>(m[1][2]) * m[2][0]) +
           static_cast<long long>(m[0][2]) * (static_cast<long long>(m[1][0]) * m[2][1] - static_cast<long long>(m[1][1]) * m[2][0]);
}

// Sets the diagonal alone, so it relies on a new Operation being all zeros.
Operation Identity()
{
    Operation op;
    for (int k = 0; k < 3; ++k)
        op.rotation[k][k] = 1;
    return op;
}

// A group without an identity is left as it is. The swap moves at most two operators, and writing
// the exact identity removes any small translation the tolerance let through.
void IdentityFirst(std::vector<Operation>& group)
{
    const Operation identity = Identity();
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (Same(group[k], identity)) {
            std::swap(group[0], group[k]);
            group[0] = identity;
            return;
        }
    }
}

// The group the generators make, identity first; nothing when it grows past kMaxOperations.
std::optional<std::vector<Operation>> Generate(const std::vector<Operation>& generators)
{
    // Starting from the identity makes the first round add the generators themselves. A twofold
    // screw along z adds x -> (-x, -y, z + 1/2); its square shifts by a whole cell, folds to the
    // identity and ends the growth at two operators.
    std::vector<Operation> group = {Identity()};
    // The group grows during this loop, so it is walked by index; push_back would invalidate
    // iterators. The loop ends when no member times a generator gives anything new. Inverses need
    // no step of their own, since in a finite group they are powers.
    for (std::size_t i = 0; i < group.size(); ++i) {
        for (const Operation& g : generators) {
            Operation p;
            // Coefficients that keep growing belong to an infinite group, so leaving the bound
            // ends the search.
            if (!Product(g, group[i], p))
                return std::nullopt;
            if (Contains(group, p))
                continue;
            // Tested after the membership check, so a group of exactly kMaxOperations is still
            // accepted.
            if (group.size() == kMaxOperations)
                return std::nullopt;
            group.push_back(p);
        }
    }
    return group;
}

// The operators of a table record, cached: every look-up of a loop walks all of them.
const std::vector<std::vector<Operation>>& TableOperations()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // thread-safe. Positions match SpaceGroupSettings, and entry 0 stays empty, which is why the
    // loops over the table start at 1.
    static const std::vector<std::vector<Operation>> table = [] {
        std::vector<std::vector<Operation>> all(kSpaceGroupSettingCount);
        for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
            for (const BuiltOperator& built : SpaceGroupBuilder::BuildOperators(SpaceGroupSettings[i])) {
                Operation op;
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c)
                        op.rotation[r][c] = static_cast<int>(std::lround(built.matrix[r][c]));
                    op.translation[r] = built.translation[r];
                }
                FoldTranslation(op);
                all[static_cast<std::size_t>(i)].push_back(op);
            }
        }
        return all;
    }();
    return table;
}

// The group moved to another origin by s: R x + t + (I - R) s.
Operation Shifted(const Operation& op, const int s24[3])
{
    // The rotation stays as it is. For an inversion at the origin and a shift of 6/24 along x the
    // translation is 0 + 1/4 + 1/4, giving -x + 1/2.
    Operation out = op;
    for (int r = 0; r < 3; ++r) {
        double t = op.translation[r] + s24[r] / 24.0;
        for (int c = 0; c < 3; ++c)
            t -= op.rotation[r][c] * (s24[c] / 24.0);
        out.translation[r] = t;
    }
    FoldTranslation(out);
    return out;
}

// Counts how often each rotation occurs, because in a centred group the same rotation comes with
// several translations. Checking the rotations of a is enough: the sizes are equal, so b has no
// room for others.
bool SameRotationParts(const std::vector<Operation>& a, const std::vector<Operation>& b)
{
    if (a.size() != b.size())
        return false;
    for (const Operation& op : a) {
        std::size_t inA = 0, inB = 0;
        for (const Operation& x : a)
            inA += SameRotation(x, op) ? 1 : 0;
        for (const Operation& x : b)
            inB += SameRotation(x, op) ? 1 : 0;
        if (inA != inB)
            return false;
    }
    return true;
}

// The number of a table setting whose operators are the group's about another origin (shifts in
// 24ths of the cell, which hold every origin of the tables); 0 when none is.
int NumberAboutAnotherOrigin(const std::vector<Operation>& group)
{
    // The first setting that fits, in table order, gives the number.
    const auto& table = TableOperations();
    for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
        const auto& ops = table[static_cast<std::size_t>(i)];
        // A shift of origin never changes a rotation, so this cheap test spares the settings that
        // fail it up to 24 * 24 * 24 = 13824 trial shifts.
        if (!SameRotationParts(ops, group))
            continue;
        int s[3];
        for (s[0] = 0; s[0] < 24; ++s[0])
            for (s[1] = 0; s[1] < 24; ++s[1])
                for (s[2] = 0; s[2] < 24; ++s[2]) {
                    bool all = true;
                    // Stops at the first operator that is not in the group. The sizes are known to
                    // be equal here, so looking in one direction is enough.
                    for (std::size_t k = 0; k < ops.size() && all; ++k)
                        all = Contains(group, Shifted(ops[k], s));
                    if (all)
                        return SpaceGroupSettings[i].number;
                }
    }
    return 0;
}

// Uses column vectors, with the translation in the fourth column, the transpose of what
// OperationsOf reads. The translation is stored a second time without the cast to float, and the
// text is made last because it is formatted from the finished matrix.
BuiltOperator Built(const Operation& op)
{
    BuiltOperator built{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            built.matrix[r][c] = static_cast<float>(op.rotation[r][c]);
        built.matrix[r][3] = static_cast<float>(op.translation[r]);
        built.translation[r] = op.translation[r];
    }
    built.matrix[3][3] = 1.0f;
    built.text = SpaceGroupBuilder::FormatOperator(built.matrix);
    return built;
}

// Hall symbols -------------------------------------------------------------------------------

using Rotation = std::array<std::array<int, 3>, 3>;

// Orders 3 and 6 are written for hexagonal axes, which keeps their entries whole numbers: order 3
// takes x, y to -y, x - y. Order 1 falls to the default.
Rotation RotationAboutZ(int order)
{
    switch (order) {
    case 2: return {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    case 3: return {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    case 4: return {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    case 6: return {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    default: return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
}

// The rotation about z carried to x (steps 1) or y (steps 2) by the cyclic change x -> y -> z.
Rotation Cycled(const Rotation& m, int steps)
{
    // One step turns the twofold diag(-1, -1, 1) about z into diag(1, -1, -1) about x; a second
    // step gives the one about y.
    Rotation out = m;
    for (int s = 0; s < steps; ++s) {
        Rotation next{};
        // P m P^T with P e_x = e_y, P e_y = e_z, P e_z = e_x.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                next[(r + 1) % 3][(c + 1) % 3] = out[r][c];
        out = next;
    }
    return out;
}

std::optional<std::vector<std::array<double, 3>>> Centring(char lattice)
{
    using Vectors = std::vector<std::array<double, 3>>;
    // Lists the vectors besides zero. P therefore gives an empty list, which is a valid answer and
    // differs from the nullopt of an unknown letter.
    switch (lattice) {
    case 'P': return Vectors{};
    case 'A': return Vectors{{0, 0.5, 0.5}};
    case 'B': return Vectors{{0.5, 0, 0.5}};
    case 'C': return Vectors{{0.5, 0.5, 0}};
    case 'I': return Vectors{{0.5, 0.5, 0.5}};
    case 'R': return Vectors{{2.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}};
    case 'S': return Vectors{{1.0 / 3, 1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3, 1.0 / 3}};
    case 'T': return Vectors{{1.0 / 3, 2.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3, 2.0 / 3}};
    case 'F': return Vectors{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    default: return std::nullopt;  // no lattice letter
    }
}

// Letters add up, so "bc" gives (0, 1/2, 1/2). They must be lower case; any other character
// refuses the whole symbol.
bool AddTranslationLetter(char letter, double t[3])
{
    switch (letter) {
    case 'a': t[0] += 0.5; return true;
    case 'b': t[1] += 0.5; return true;
    case 'c': t[2] += 0.5; return true;
    case 'n': t[0] += 0.5; t[1] += 0.5; t[2] += 0.5; return true;
    case 'u': t[0] += 0.25; return true;
    case 'v': t[1] += 0.25; return true;
    case 'w': t[2] += 0.25; return true;
    case 'd': t[0] += 0.25; t[1] += 0.25; t[2] += 0.25; return true;
    default: return false;
    }
}

// One matrix symbol at position (1-based) of the symbol; prevOrder and prevAxis are those of the
// symbol before it ('z', 'x' or 'y' for the axis).
bool MatrixSymbol(std::string_view word, int position, int& prevOrder, char& prevAxis, Operation& op)
{
    // Reads in fixed order: minus sign, rotation order, screw digit, axis, translation letters.
    // prevOrder and prevAxis are updated only on success, since the next symbol takes its default
    // axis from them.
    std::size_t i = 0;
    const bool improper = i < word.size() && word[i] == '-';
    if (improper)
        ++i;
    if (i >= word.size())
        return false;
    const int order = word[i] - '0';
    if (order != 1 && order != 2 && order != 3 && order != 4 && order != 6)
        return false;
    ++i;
    int screw = 0;
    // A digit right after the order is taken as a screw and must be smaller than the order: "21"
    // and "63" pass, "22" does not.
    if (i < word.size() && word[i] >= '1' && word[i] <= '5') {
        screw = word[i] - '0';
        if (screw >= order)
            return false;
        ++i;
    }
    char axis = 0;
    if (i < word.size() && (word[i] == 'x' || word[i] == 'y' || word[i] == 'z' || word[i] == '\'' ||
                            word[i] == '"' || word[i] == '*'))
        axis = word[i++];
    // Without an axis letter the position and the order before it decide: the first symbol runs
    // along z, a second 2 along x after 2 or 4 and along the diagonal ' after 3 or 6, and a third
    // 3 along the body diagonal. Order 1 needs no axis; anything else is refused. The minus sign
    // plays no part, so -4 counts as 4.
    if (axis == 0) {
        if (position == 1)
            axis = 'z';
        else if (position == 2 && order == 2 && (prevOrder == 2 || prevOrder == 4))
            axis = 'x';
        else if (position == 2 && order == 2 && (prevOrder == 3 || prevOrder == 6))
            axis = '\'';
        else if (position == 3 && order == 3)
            axis = '*';
        else if (order != 1)
            return false;
    }
    Rotation m = RotationAboutZ(order);
    int along = -1;  // the axis a screw translation runs along
    switch (axis) {
    case 'x': m = Cycled(m, 1); along = 0; break;
    case 'y': m = Cycled(m, 2); along = 1; break;
    case 'z': along = 2; break;
    case '\'':
    case '"': {
        if (order != 2)
            return false;
        // For ' the result is -y, -x, -z and for " it is y, x, -z, both in the plane across z. The
        // cycle after this moves them to the plane across the axis used before.
        const int s = axis == '"' ? 1 : -1;
        m = {{{0, s, 0}, {s, 0, 0}, {0, 0, -1}}};
        m = Cycled(m, prevAxis == 'x' ? 1 : prevAxis == 'y' ? 2 : 0);
        break;
    }
    case '*':
        if (order != 3)
            return false;
        // Takes x, y, z to z, x, y, the threefold rotation about the body diagonal.
        m = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
        break;
    default:
        break;  // the identity of order 1
    }
    // A screw needs a cell axis to run along, so it is refused on diagonals.
    if (screw != 0 && along < 0)
        return false;
    op = Operation{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            op.rotation[r][c] = improper ? -m[r][c] : m[r][c];
    // The screw digit is a fraction of the order: "41" shifts by 1/4 and "63" by 3/6 = 1/2.
    // Letters that follow add to it.
    if (screw != 0)
        op.translation[along] = static_cast<double>(screw) / order;
    for (; i < word.size(); ++i)
        if (!AddTranslationLetter(word[i], op.translation))
            return false;
    FoldTranslation(op);
    // Stored only now, so a refused symbol leaves both values untouched.
    prevOrder = order;
    if (axis == 'x' || axis == 'y' || axis == 'z')
        prevAxis = axis;
    return true;
}

// "(0 0 1)": the origin shift in twelfths.
bool OriginShift(std::string_view text, double shift[3])
{
    // Needs exactly three integers, parted by blanks or commas, where a minus sign is allowed. "(0
    // 0 1)" gives a shift of 1/12 along z. "(001)" reads as a single number, and the missing
    // second one makes it fail.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return false;
    text = text.substr(1, text.size() - 2);
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == ','))
            ++i;
        int v = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
        if (ec != std::errc() || end == text.data() + i)
            return false;
        i = static_cast<std::size_t>(end - text.data());
        shift[k] = v / 12.0;
    }
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i == text.size();
}

} // namespace

// Reads three comma-separated sums of signed terms. "-y+1/2, x, z" gives the first row 0, -1, 0
// with translation 1/2. Translations are not folded here, so a caller that compares operators has
// to do it first, and after a false return op may be partly filled.
bool ParseOperation(std::string_view text, Operation& op)
{
    op = Operation{};
    int row = 0;
    std::size_t i = 0;
    bool termSeen = false;
    double translation[3] = {0, 0, 0};
    while (i <= text.size()) {
        // The end of the text acts as one more comma, which closes the third component. A text
        // that already ends in a comma thus gives an empty component and is refused.
        const char c = i < text.size() ? text[i] : ',';
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',') {
            // Refuses an empty component as well as more than three.
            if (!termSeen || row > 2)
                return false;
            ++row;
            termSeen = false;
            ++i;
            continue;
        }
        if (row > 2)
            return false; // a fourth component
        int sign = 1;
        if (c == '+' || c == '-') {
            sign = c == '-' ? -1 : 1;
            ++i;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
        } else if (termSeen) {
            return false; // terms are joined by signs: "2x" is no term
        }
        // A sign with nothing after it.
        if (i >= text.size())
            return false;
        const char l = StringUtils::FoldAscii(text[i]);
        if (l == 'x' || l == 'y' || l == 'z') {
            // Terms add up, so "x-y" sets 1, -1, 0 and "x+x" sets 2.
            int& coefficient = op.rotation[row][l - 'x'];
            coefficient += sign;
            if (std::abs(coefficient) > kMaxCoefficient)
                return false;
            ++i;
        } else {
            double value = 0;
            const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
            // from_chars also accepts words such as "inf" and "nan", hence the test for a finite
            // value.
            if (ec != std::errc() || !std::isfinite(value))
                return false;
            i = static_cast<std::size_t>(end - text.data());
            // The slash must follow the number directly; "1/2" is read as 1 and then divided by 2.
            if (i < text.size() && text[i] == '/') {
                double denominator = 0;
                const auto [end2, ec2] = std::from_chars(text.data() + i + 1, text.data() + text.size(), denominator);
                if (ec2 != std::errc() || denominator == 0 || !std::isfinite(denominator))
                    return false;
                value /= denominator;
                i = static_cast<std::size_t>(end2 - text.data());
            }
            translation[row] += sign * value;
            if (!std::isfinite(translation[row]))
                return false;
        }
        termSeen = true;
    }
    for (int r = 0; r < 3; ++r)
        op.translation[r] = translation[r];
    return row == 3;
}

LoopCheck CheckOperatorLoop(const std::vector<std::string>& texts)
{
    // An empty list ends with no fault and an empty group, so a caller that needs operators has to
    // test for that.
    LoopCheck check;
    for (const std::string& text : texts) {
        Operation op;
        if (!ParseOperation(text, op)) {
            check.fault = LoopFault::Unreadable;
            check.text = text;
            return check;
        }
        // A singular matrix has no inverse, so it cannot belong to a group. Testing it here lets
        // the message name the operator.
        if (Determinant(op.rotation) == 0) {
            check.fault = LoopFault::Singular;
            check.text = text;
            return check;
        }
        // Folding comes before the comparison, so operators given twice, or differing by whole
        // cells, are stored once. The limit below therefore counts distinct operators.
        FoldTranslation(op);
        if (Contains(check.group, op))
            continue;
        if (check.group.size() == kMaxOperations) {
            check.fault = LoopFault::TooMany;
            return check;
        }
        check.group.push_back(op);
    }
    // A finite set of invertible operators closed under products holds the identity and every
    // inverse.
    for (const Operation& a : check.group) {
        // Tests the pairs in both orders, as products of operators need not commute.
        for (const Operation& b : check.group) {
            Operation p;
            if (!Product(a, b, p) || !Contains(check.group, p)) {
                check.fault = LoopFault::NotAGroup;
                return check;
            }
        }
    }
    IdentityFirst(check.group);
    return check;
}

std::string LoopFaultText(const LoopCheck& check)
{
    // The text of the operator is set only for the Unreadable and Singular faults, so the other
    // messages do without it.
    switch (check.fault) {
    case LoopFault::None: return {};
    case LoopFault::Unreadable: return "The symmetry operation '" + check.text + "' of the file cannot be read";
    case LoopFault::Singular: return "The symmetry operation '" + check.text + "' of the file is singular";
    case LoopFault::NotAGroup: return "The symmetry operations of the file do not form a group";
    case LoopFault::TooMany:
        return "The file gives more than " + std::to_string(kMaxOperations) + " symmetry operations";
    }
    return {};
}

// Turns each part of the symbol into generators, closes them to a group and then moves the origin.
// "-P 2ybc" gives the inversion and -x, y + 1/2, -z + 1/2, which generate four operators.
std::optional<std::vector<Operation>> HallGroup(std::string_view symbol)
{
    // The shift is cut off first, because its blanks would otherwise split it into words.
    const std::size_t open = symbol.find('(');
    double shift[3] = {0, 0, 0};
    if (open != std::string_view::npos) {
        std::string_view rest = symbol.substr(open);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
        if (!OriginShift(rest, shift))
            return std::nullopt;
        symbol = symbol.substr(0, open);
    }
    // Unquoted CIF values write the blanks as underscores ("-P_2ybc").
    const auto separates = [](char c) { return IsBlank(c) || c == '_'; };
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < symbol.size();) {
        while (i < symbol.size() && separates(symbol[i]))
            ++i;
        const std::size_t begin = i;
        while (i < symbol.size() && !separates(symbol[i]))
            ++i;
        if (i > begin)
            words.push_back(symbol.substr(begin, i - begin));
    }
    // One lattice word and up to four matrix symbols.
    if (words.empty() || words.size() > 5)
        return std::nullopt;

    std::string_view lattice = words[0];
    std::vector<Operation> generators;
    // A minus before the lattice letter stands for an inversion at the origin, added as a
    // generator before the others.
    if (!lattice.empty() && lattice[0] == '-') {
        Operation inversion;
        for (int k = 0; k < 3; ++k)
            inversion.rotation[k][k] = -1;
        generators.push_back(inversion);
        lattice.remove_prefix(1);
    }
    if (lattice.size() != 1)
        return std::nullopt;
    const auto centring = Centring(static_cast<char>(std::toupper(static_cast<unsigned char>(lattice[0]))));
    if (!centring)
        return std::nullopt;
    for (const auto& v : *centring) {
        Operation t = Identity();
        for (int k = 0; k < 3; ++k)
            t.translation[k] = v[k];
        generators.push_back(t);
    }
    // The first matrix symbol has nothing before it: order 0 matches no default rule, and z is the
    // axis a leading diagonal refers to.
    int prevOrder = 0;
    char prevAxis = 'z';
    for (std::size_t w = 1; w < words.size(); ++w) {
        Operation op;
        if (!MatrixSymbol(words[w], static_cast<int>(w), prevOrder, prevAxis, op))
            return std::nullopt;
        generators.push_back(op);
    }
    auto group = Generate(generators);
    if (!group)
        return std::nullopt;
    // The symbol's operators hold about the shifted origin: R (x - v) + t + v.
    for (Operation& op : *group) {
        // An inversion with the shift "(0 0 1)" gets 1/12 + 1/12 = 1/6 along z. Rotations stay,
        // and so does the identity in first place.
        for (int r = 0; r < 3; ++r) {
            double t = op.translation[r] + shift[r];
            for (int c = 0; c < 3; ++c)
                t -= op.rotation[r][c] * shift[c];
            op.translation[r] = t;
        }
        FoldTranslation(op);
    }
    return group;
}

std::vector<Operation> OperationsOf(const Symmetry& symmetry)
{
    // Keeps the order of the symmetry's operators and does not drop repeats. The indices are
    // swapped while reading, c before r, to get back to the column form used here.
    std::vector<Operation> ops;
    for (int k = 0; k < symmetry.GetNumSymmetryOps(); ++k) {
        Matrix4x4 m;
        symmetry.GetSymmetryOp(k)->GetMatrix(m);  // row vectors: x' = x M
        Operation op;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                op.rotation[r][c] = static_cast<int>(std::lround(m.Get(c, r)));
            op.translation[r] = m.Get(3, r);
        }
        FoldTranslation(op);
        ops.push_back(op);
    }
    return ops;
}

// True when pure translations are all that part needs to become whole. With part x, y, z and -x,
// -y, -z, and whole holding these two plus both shifted by (1/2, 1/2, 1/2), adding that one
// translation generates all four.
bool LacksOnlyCentring(const std::vector<Operation>& part, const std::vector<Operation>& whole)
{
    if (part.size() >= whole.size())
        return false;
    for (const Operation& op : part)
        if (!Contains(whole, op))
            return false;
    const Operation identity = Identity();
    std::vector<Operation> generators = part;
    bool centred = false;
    for (const Operation& op : whole) {
        // An identity rotation with a non-zero translation is a centring vector.
        if (SameRotation(op, identity) && !Same(op, identity)) {
            generators.push_back(op);
            centred = true;
        }
    }
    // Without a centring vector in whole, the missing operators must be rotations.
    if (!centred)
        return false;
    // The set is generated and compared because part may lack rotations besides the centring; the
    // result then stays smaller than whole.
    const auto generated = Generate(generators);
    return generated && SameSet(*generated, whole);
}

std::unique_ptr<Symmetry> TableSymmetry(const std::vector<Operation>& group, int preferredNumber)
{
    const auto& table = TableOperations();
    // The first pass looks at settings with the preferred number, the second at the rest, so the
    // file's own number wins when several settings have the same operators.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i < kSpaceGroupSettingCount; ++i) {
            const SpaceGroupSetting& s = SpaceGroupSettings[i];
            if ((pass == 0) != (s.number == preferredNumber))
                continue;
            if (!SameSet(table[static_cast<std::size_t>(i)], group))
                continue;
            auto symmetry = std::make_unique<Symmetry>();
            // The load goes by number, qualifier and the low 16 bits of the choice, not by the
            // index found. What it produced is therefore compared with the group again, and the
            // search goes on if it differs.
            if (symmetry->LoadSpaceGroup(s.number, s.qualifier, s.choice & 0xFFFF) &&
                SameSet(OperationsOf(*symmetry), group))
                return symmetry;
        }
    }
    return nullptr;
}

std::unique_ptr<Symmetry> SymmetryFor(const std::vector<Operation>& group, int preferredNumber, const std::string& name)
{
    // A table setting comes first; the steps below build an entry of its own for groups the table
    // does not hold in this form.
    if (auto table = TableSymmetry(group, preferredNumber))
        return table;
    // A preferred number in range is kept as it stands. Otherwise the group is sought about other
    // origins, and 1 is used when that finds nothing.
    int number = preferredNumber >= 1 && preferredNumber <= kSpaceGroupCount ? preferredNumber : 0;
    if (number == 0)
        number = NumberAboutAnotherOrigin(group);
    // The entry starts from a table group so that its remaining fields are filled; qualifier,
    // choice and operators are then replaced. With an empty name the symbols of that group stay.
    SymTableEntry entry(number > 0 ? number : 1, "", 0);
    entry.m_qualifier.clear();
    entry.m_choice = 1;
    if (!name.empty()) {
        entry.m_shortSymbol = name;
        entry.m_fullSymbol = name;
    }
    // Works on a copy, as the caller's group is const and may have the identity elsewhere.
    std::vector<Operation> ordered = group;
    IdentityFirst(ordered);
    entry.m_operators.clear();
    for (const Operation& op : ordered)
        entry.m_operators.push_back(Built(op));
    auto symmetry = std::make_unique<Symmetry>();
    symmetry->LoadTableEntry(entry);
    return symmetry;
}

std::unique_ptr<Symmetry> NamedSymmetry(const std::string& name)
{
    std::size_t pos = 0;
    std::string word;
    // A name without a word in it gives null before any look-up.
    if (!SpaceGroupBuilder::ScanWord(name, pos, word))
        return nullptr;
    pos = 0;
    int number = 0;
    // A name that scans as a number is settled here: one out of range gives null and is not tried
    // as a symbol. The scan starts again at 0 because ScanWord was given the same position
    // variable.
    if (name.size() <= Symmetry::kMaxName && SpaceGroupBuilder::ScanInteger(name, pos, number))
        return NumberedSymmetry(number);
    std::string upper = name;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const SymTableEntry entry(upper, "", 0);
    if (!entry.GroupFound())
        return nullptr;
    auto symmetry = std::make_unique<Symmetry>();
    if (!symmetry->LoadTableEntry(entry))
        return nullptr;
    return symmetry;
}

std::unique_ptr<Symmetry> NumberedSymmetry(int number)
{
    // Checked before the load, so a number outside 1 to kSpaceGroupCount never reaches the table.
    if (number < 1 || number > kSpaceGroupCount)
        return nullptr;
    auto symmetry = std::make_unique<Symmetry>();
    if (!symmetry->LoadSpaceGroup(number, "", 0))
        return nullptr;
    return symmetry;
}

} // namespace CifSymmetry
} // namespace Halcyne
