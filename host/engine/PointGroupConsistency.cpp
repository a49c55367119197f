// Checking the named group against the recorded elements, and the largest group that fits.
#include "host/engine/PointGroupConsistency.h"

#include "host/engine/PointGroupAnalysis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

namespace PointGroup {

int SchoenfliesOrder(int k)
{
    return k % 4 == 0 ? k : k % 2 == 0 ? k / 2 : 2 * k;
}

namespace {

// Axial families in the order a tie between groups of one size is settled.
enum class Family { Dh, Dd, D, Ch, Cv, S, C, Cs, Ci, C1, Ih, I, Oh, Td, Th, O, T };

struct Group {
    Family family = Family::C1;
    int n = 1;  // the principal order of an axial group (S2n has n)
    bool operator==(const Group&) const = default;
};

bool IsCubic(Family f) { return f >= Family::Ih; }
bool IsDihedral(Family f) { return f == Family::D || f == Family::Dh || f == Family::Dd; }

std::optional<Group> ParseName(const std::string& name)
{
    static const std::array<std::pair<const char*, Family>, 10> fixed = {{{"C1", Family::C1},
                                                                          {"Ci", Family::Ci},
                                                                          {"Cs", Family::Cs},
                                                                          {"T", Family::T},
                                                                          {"Td", Family::Td},
                                                                          {"Th", Family::Th},
                                                                          {"O", Family::O},
                                                                          {"Oh", Family::Oh},
                                                                          {"I", Family::I},
                                                                          {"Ih", Family::Ih}}};
    for (const auto& [text, family] : fixed)
        if (name == text)
            return Group{family, 1};
    size_t end = 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) && end < 5)
        ++end;
    if (name.size() < 2 || end == 1)
        return std::nullopt;  // Kh, D*h, C*v
    const int n = std::stoi(name.substr(1, end - 1));
    const std::string suffix = name.substr(end);
    if (n < 2)
        return std::nullopt;
    if (name[0] == 'C' && suffix.empty())
        return Group{Family::C, n};
    if (name[0] == 'C' && suffix == "v")
        return Group{Family::Cv, n};
    if (name[0] == 'C' && suffix == "h")
        return Group{Family::Ch, n};
    if (name[0] == 'D' && suffix.empty())
        return Group{Family::D, n};
    if (name[0] == 'D' && suffix == "h")
        return Group{Family::Dh, n};
    if (name[0] == 'D' && suffix == "d")
        return Group{Family::Dd, n};
    if (name[0] == 'S' && suffix.empty() && n % 2 == 0 && n >= 4)
        return Group{Family::S, n / 2};
    return std::nullopt;
}

std::string NameOf(const Group& g)
{
    const std::string n = std::to_string(g.n);
    switch (g.family) {
    case Family::C: return "C" + n;
    case Family::Cv: return "C" + n + "v";
    case Family::Ch: return "C" + n + "h";
    case Family::S: return "S" + std::to_string(2 * g.n);
    case Family::D: return "D" + n;
    case Family::Dh: return "D" + n + "h";
    case Family::Dd: return "D" + n + "d";
    case Family::Cs: return "Cs";
    case Family::Ci: return "Ci";
    case Family::C1: return "C1";
    case Family::Ih: return "Ih";
    case Family::I: return "I";
    case Family::Oh: return "Oh";
    case Family::Td: return "Td";
    case Family::Th: return "Th";
    case Family::O: return "O";
    case Family::T: return "T";
    }
    return {};
}

int GroupOrder(const Group& g)
{
    switch (g.family) {
    case Family::C: return g.n;
    case Family::Cv:
    case Family::Ch:
    case Family::S:
    case Family::D: return 2 * g.n;
    case Family::Dh:
    case Family::Dd: return 4 * g.n;
    case Family::Cs:
    case Family::Ci: return 2;
    case Family::C1: return 1;
    case Family::Ih: return 120;
    case Family::I: return 60;
    case Family::Oh: return 48;
    case Family::Td:
    case Family::Th:
    case Family::O: return 24;
    case Family::T: return 12;
    }
    return 1;
}

bool HasInversion(const Group& g)
{
    switch (g.family) {
    case Family::Ch:
    case Family::Dh: return g.n % 2 == 0;
    case Family::Dd:
    case Family::S: return g.n % 2 == 1;
    case Family::Ci:
    case Family::Ih:
    case Family::Oh:
    case Family::Th: return true;
    default: return false;
    }
}

// The Schoenflies orders (3 and up) of the improper axes along the principal axis.
bool HasImproperAlong(const Group& g, int s)
{
    if (s < 3)
        return false;
    if (g.family == Family::Ch || g.family == Family::Dh)
        return g.n % s == 0;
    if (g.family == Family::Dd || g.family == Family::S)
        return (2 * g.n) % s == 0 && ((2 * g.n) / s) % 2 == 1;
    return false;
}

// The recorded elements, as the list shows them.
struct Elements {
    bool inversion = false;
    std::vector<Vec3> planes;
    std::vector<Vec3> c2;
    std::vector<Vec3> cn;
    std::vector<int> cnOrder;
    std::vector<Vec3> in;
    std::vector<int> inOrder;  // Schoenflies
};

struct Selection {
    bool inversion = false;
    std::vector<bool> planes, c2, cn, in;
    explicit Selection(const Elements& e)
        : planes(e.planes.size(), false), c2(e.c2.size(), false), cn(e.cn.size(), false), in(e.in.size(), false)
    {
    }
    bool Covers(const Elements& e) const
    {
        const auto all = [](const std::vector<bool>& v) { return std::all_of(v.begin(), v.end(), [](bool b) { return b; }); };
        return inversion == e.inversion && all(planes) && all(c2) && all(cn) && all(in);
    }
};

Elements ReadElements(const SymmetryElementStore& store)
{
    Elements e;
    e.inversion = store.HasInversion();
    e.planes = store.Rows(ElementFile::ReflectionPlanes);
    e.c2 = store.Rows(ElementFile::C2Axes);
    for (const Vec3& row : store.Rows(ElementFile::CnAxes)) {
        e.cn.push_back(row);
        e.cnOrder.push_back(RoundHalfDown(VecLength(row)));
    }
    for (const Vec3& row : store.Rows(ElementFile::InAxes)) {
        e.in.push_back(row);
        e.inOrder.push_back(SchoenfliesOrder(RoundHalfDown(VecLength(row))));
    }
    return e;
}

class Matcher {
public:
    Matcher(const Elements& e, const SearchedElements& searched, double tol) : e_(e), searched_(searched), tol_(tol) {}

    // The elements of the axial group g about u, its fan of two-fold axes or vertical planes
    // starting from seed; none when one of them was not found.
    std::optional<Selection> Axial(const Group& g, const Vec3& u, const Vec3& seed) const
    {
        Selection s(e_);
        const int m = g.n;
        if (HasInversion(g)) {
            if (!e_.inversion)
                return std::nullopt;
            s.inversion = true;
        }
        // One axis along u of each order dividing m; each searched divisor must be there.
        for (int d = 2; d <= m; ++d) {
            if (m % d != 0)
                continue;
            const bool found = d == 2 ? Pick(e_.c2, s.c2, u) : Pick(e_.cn, s.cn, u, &e_.cnOrder, d);
            if (!found && d < static_cast<int>(searched_.proper.size()) && searched_.proper[d])
                return std::nullopt;
        }

        // The fan of m lines across u, from the seed's direction.
        Vec3 e1;
        if (!VecNormalize(VecSub(seed, VecScale(VecDot(seed, u), u)), e1))
            e1 = {};
        const Vec3 e2 = VecCross(u, e1);
        const auto fan = [&](double offset, int k) {
            const double angle = offset + kPi * k / m;
            return VecAdd(VecScale(std::cos(angle), e1), VecScale(std::sin(angle), e2));
        };
        const bool dihedral = IsDihedral(g.family);
        if (dihedral || g.family == Family::Cv) {
            if (IsExactlyZero(e1))
                return std::nullopt;
        }
        if (dihedral)
            for (int k = 0; k < m; ++k)
                if (!Pick(e_.c2, s.c2, fan(0.0, k)))
                    return std::nullopt;
        if ((g.family == Family::Ch || g.family == Family::Dh) && !Pick(e_.planes, s.planes, u))
            return std::nullopt;
        // Vertical planes: through the two-fold axes (Dnh), between them (Dnd), or from the seed
        // plane's normal (Cnv).
        std::optional<double> vertical;
        if (g.family == Family::Dh)
            vertical = kPi / 2;
        else if (g.family == Family::Dd)
            vertical = kPi / 2 + kPi / (2 * m);
        else if (g.family == Family::Cv)
            vertical = 0.0;
        if (vertical)
            for (int k = 0; k < m; ++k)
                if (!Pick(e_.planes, s.planes, fan(*vertical, k)))
                    return std::nullopt;

        // One improper axis along u of each order the group has there; S2n is its own.
        for (int order = 3; order <= 2 * m; ++order) {
            if (!HasImproperAlong(g, order))
                continue;
            const bool found = Pick(e_.in, s.in, u, &e_.inOrder, order);
            const bool searched = order < static_cast<int>(searched_.improper.size()) && searched_.improper[order];
            if (!found && (searched || (g.family == Family::S && order == 2 * m)))
                return std::nullopt;
        }
        return s;
    }

    // Cs, Ci, C1.
    std::optional<Selection> Low(const Group& g) const
    {
        Selection s(e_);
        if (g.family == Family::Ci) {
            if (!e_.inversion)
                return std::nullopt;
            s.inversion = true;
        }
        if (g.family == Family::Cs) {
            if (e_.planes.empty())
                return std::nullopt;
            s.planes[0] = true;
        }
        return s;
    }

    // The cubic groups by their counts of each kind that the run searched.
    std::optional<Selection> Cubic(const Group& g, bool exact) const
    {
        struct Counts {
            int c2, c3, c4, c5, planes, s4, s6, s10;
        };
        Counts want{};
        switch (g.family) {
        case Family::T: want = {3, 4, 0, 0, 0, 0, 0, 0}; break;
        case Family::Td: want = {3, 4, 0, 0, 6, 3, 0, 0}; break;
        case Family::Th: want = {3, 4, 0, 0, 3, 0, 4, 0}; break;
        case Family::O: want = {9, 4, 3, 0, 0, 0, 0, 0}; break;
        case Family::Oh: want = {9, 4, 3, 0, 9, 3, 4, 0}; break;
        case Family::I: want = {15, 10, 0, 6, 0, 0, 0, 0}; break;
        case Family::Ih: want = {15, 10, 0, 6, 15, 0, 10, 6}; break;
        default: return std::nullopt;
        }
        Selection s(e_);
        if (HasInversion(g)) {
            if (!e_.inversion)
                return std::nullopt;
            s.inversion = true;
        }
        const auto take = [&](std::vector<bool>& chosen, const auto& isKind, int count, bool searched) {
            int taken = 0;
            for (size_t k = 0; k < chosen.size() && taken < count; ++k)
                if (isKind(k)) {
                    chosen[k] = true;
                    ++taken;
                }
            return taken == count || !searched;
        };
        const auto order = [this](int o) { return [this, o](size_t k) { return e_.cnOrder[k] == o; }; };
        const auto improper = [this](int o) { return [this, o](size_t k) { return e_.inOrder[k] == o; }; };
        const auto any = [](size_t) { return true; };
        const bool found = take(s.c2, any, want.c2, true) && take(s.cn, order(3), want.c3, true) &&
                           take(s.cn, order(4), want.c4, searched_.proper[4]) &&
                           take(s.cn, order(5), want.c5, true) && take(s.planes, any, want.planes, true) &&
                           take(s.in, improper(4), want.s4, searched_.improper[4]) &&
                           take(s.in, improper(6), want.s6, searched_.improper[6]) &&
                           take(s.in, improper(10), want.s10, searched_.improper[10]);
        if (!found || (exact && !s.Covers(e_)))
            return std::nullopt;
        return s;
    }

private:
    // Marks the row not yet chosen nearest the line of direction (of that order, when orders
    // are given); false when none is on it.
    bool Pick(const std::vector<Vec3>& rows, std::vector<bool>& chosen, const Vec3& direction,
              const std::vector<int>* orders = nullptr, int order = 0) const
    {
        std::optional<size_t> best;
        double bestSine = 2.0;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (orders != nullptr && (*orders)[k] != order)
                continue;
            const double sine = LineSine(rows[k], direction);
            if (!chosen[k] && sine <= tol_ && sine < bestSine) {
                best = k;
                bestSine = sine;
            }
        }
        if (best)
            chosen[*best] = true;
        return best.has_value();
    }

    const Elements& e_;
    const SearchedElements& searched_;
    double tol_;
};

void Apply(SymmetryElementStore& store, const Selection& s)
{
    if (store.HasInversion() && !s.inversion)
        store.WriteInversion(false, {});
    store.KeepRows(ElementFile::ReflectionPlanes, s.planes);
    store.KeepRows(ElementFile::C2Axes, s.c2);
    store.KeepRows(ElementFile::CnAxes, s.cn);
    store.KeepRows(ElementFile::InAxes, s.in);
}

}  // namespace

std::string FitGroupToElements(SymmetryElementStore& store, const std::string& name, const SearchedElements& searched,
                               int maxOrder, double tol)
{
    const std::optional<Group> named = ParseName(name);
    if (!named)
        return name;
    const Elements e = ReadElements(store);
    const Matcher match(e, searched, tol);

    // The lines of the principal axes a group of order n may sit on, and the seeds of its fans.
    const auto principalLines = [&e](int n) {
        std::vector<Vec3> lines;
        if (n == 2)
            lines = e.c2;
        for (size_t k = 0; k < e.cn.size(); ++k)
            if (e.cnOrder[k] == n)
                lines.push_back(e.cn[k]);
        return lines;
    };
    const auto axial = [&](const Group& g, bool exact) -> std::optional<Selection> {
        for (const Vec3& line : principalLines(g.n)) {
            Vec3 u;
            if (!VecNormalize(line, u))
                continue;
            std::vector<Vec3> seeds = {Vec3{}};
            if (IsDihedral(g.family))
                seeds = e.c2;
            else if (g.family == Family::Cv)
                seeds = e.planes;
            for (const Vec3& seed : seeds) {
                if ((IsDihedral(g.family) || g.family == Family::Cv) && LineCosine(seed, u) > tol)
                    continue;
                std::optional<Selection> s = match.Axial(g, u, seed);
                if (s && (!exact || s->Covers(e)))
                    return s;
            }
        }
        return std::nullopt;
    };
    const auto fits = [&](const Group& g, bool exact) -> std::optional<Selection> {
        if (IsCubic(g.family))
            return match.Cubic(g, exact);
        if (g.family == Family::Cs || g.family == Family::Ci || g.family == Family::C1) {
            std::optional<Selection> s = match.Low(g);
            return s && (!exact || s->Covers(e)) ? s : std::nullopt;
        }
        return axial(g, exact);
    };
    if (fits(*named, true))
        return name;

    // The candidates: the axial groups about found axes of the named principal order or below,
    // the cubic groups when a cubic one was named, and those without an axis.
    std::vector<Group> candidates;
    int principal = IsCubic(named->family) ? 0 : named->n;
    if (IsCubic(named->family)) {
        for (const Family f : {Family::Ih, Family::I, Family::Oh, Family::Td, Family::Th, Family::O, Family::T})
            candidates.push_back({f, 1});
        for (const int o : e.cnOrder)
            principal = std::max(principal, o);
        if (principal == 0 && !e.c2.empty())
            principal = 2;
    }
    if (named->family == Family::Cs || named->family == Family::Ci || named->family == Family::C1)
        principal = 0;
    // Any order up to the named one whose axis was found may carry the group.
    for (int m = std::min(principal, maxOrder); m >= 2; --m)
        if (!principalLines(m).empty())
            for (const Family f :
                 {Family::Dh, Family::Dd, Family::D, Family::Ch, Family::Cv, Family::S, Family::C})
                candidates.push_back({f, m});
    for (const Family f : {Family::Cs, Family::Ci, Family::C1})
        candidates.push_back({f, 1});
    // Largest first; a tie goes to the named group, then to the order of the list above.
    std::stable_sort(candidates.begin(), candidates.end(), [&named](const Group& a, const Group& b) {
        if (GroupOrder(a) != GroupOrder(b))
            return GroupOrder(a) > GroupOrder(b);
        return a == *named && !(b == *named);
    });
    for (const Group& g : candidates)
        if (const std::optional<Selection> s = fits(g, false)) {
            Apply(store, *s);
            return NameOf(g);
        }
    return name;  // C1 always fits; not reached
}

}  // namespace PointGroup
