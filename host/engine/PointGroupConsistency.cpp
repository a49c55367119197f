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

    // The cubic groups as they sit on found elements: a frame of two perpendicular two-fold
    // axes fixes where every element of the group lies, and each must be found there. Counts
    // alone are not enough: nine two-fold axes and four three-fold ones of an icosahedral
    // molecule are not an octahedral set. Every proper axis and plane of the group must be
    // found; an improper axis may be missing only where the run did not search its order
    // (it is then the product of found elements).
    std::optional<Selection> Cubic(const Group& g, bool exact) const
    {
        if (HasInversion(g) && !e_.inversion)
            return std::nullopt;
        const bool icosahedral = g.family == Family::I || g.family == Family::Ih;
        const CubicWant want = Want(g.family);
        const auto count = [](const std::vector<int>& orders, int o) {
            return static_cast<int>(std::count(orders.begin(), orders.end(), o));
        };
        if (static_cast<int>(e_.c2.size()) < want.c2 || count(e_.cnOrder, 3) < want.c3 ||
            count(e_.cnOrder, 4) < want.c4 || count(e_.cnOrder, 5) < want.c5 ||
            static_cast<int>(e_.planes.size()) < want.planes)
            return std::nullopt;
        for (size_t i = 0; i < e_.c2.size(); ++i)
            for (size_t j = i + 1; j < e_.c2.size(); ++j) {
                if (LineCosine(e_.c2[i], e_.c2[j]) > tol_)
                    continue;
                Vec3 a, b;
                if (!VecNormalize(e_.c2[i], a) || !VecNormalize(VecSub(e_.c2[j], VecScale(VecDot(e_.c2[j], a), a)), b))
                    continue;
                const Vec3 frame[3] = {a, b, VecCross(a, b)};
                for (int hand = 0; hand < (icosahedral ? 2 : 1); ++hand)
                    if (std::optional<Selection> s = OnFrame(g, frame, hand); s && (!exact || s->Covers(e_)))
                        return s;
            }
        return std::nullopt;
    }

private:
    struct CubicWant {
        int c2, c3, c4, c5, planes;
    };
    static CubicWant Want(Family f)
    {
        switch (f) {
        case Family::T: return {3, 4, 0, 0, 0};
        case Family::Td: return {3, 4, 0, 0, 6};
        case Family::Th: return {3, 4, 0, 0, 3};
        case Family::O: return {9, 4, 3, 0, 0};
        case Family::Oh: return {9, 4, 3, 0, 9};
        case Family::I: return {15, 10, 0, 6, 0};
        case Family::Ih: return {15, 10, 0, 6, 15};
        default: return {0, 0, 0, 0, 0};
        }
    }

    // The elements of cubic group g on the frame (three orthonormal two-fold axes); hand picks
    // one of the two icosahedra that have those axes.
    std::optional<Selection> OnFrame(const Group& g, const Vec3 (&frame)[3], int hand) const
    {
        const auto at = [&frame](double x, double y, double z) {
            return VecAdd(VecAdd(VecScale(x, frame[0]), VecScale(y, frame[1])), VecScale(z, frame[2]));
        };
        std::vector<Vec3> c2, c3, c4, c5, planes;
        const Family f = g.family;
        if (f == Family::I || f == Family::Ih) {
            // The vertices are the cyclic turns of (0, +-1, +-phi), or of (0, +-phi, +-1).
            const double phi = (1 + std::sqrt(5.0)) / 2;
            const double p = hand == 0 ? 1.0 : phi;
            const double q = hand == 0 ? phi : 1.0;
            std::vector<Vec3> vertices;
            for (const double s1 : {1.0, -1.0})
                for (const double s2 : {1.0, -1.0})
                    for (const Vec3& v : {Vec3{0, s1 * p, s2 * q}, Vec3{s1 * p, s2 * q, 0}, Vec3{s2 * q, 0, s1 * p}}) {
                        Vec3 u;
                        VecNormalize(at(v.x, v.y, v.z), u);
                        vertices.push_back(u);
                    }
            // Neighbouring vertices are 1/sqrt(5) apart in cosine, the others -1/sqrt(5) or -1.
            const auto adjacent = [&vertices](size_t m, size_t n) { return VecDot(vertices[m], vertices[n]) > 0.3; };
            for (size_t m = 0; m < vertices.size(); ++m) {
                AddLine(c5, vertices[m]);
                for (size_t n = m + 1; n < vertices.size(); ++n) {
                    if (!adjacent(m, n))
                        continue;
                    AddLine(c2, VecAdd(vertices[m], vertices[n]));
                    for (size_t k = n + 1; k < vertices.size(); ++k)
                        if (adjacent(m, k) && adjacent(n, k))
                            AddLine(c3, VecAdd(VecAdd(vertices[m], vertices[n]), vertices[k]));
                }
            }
            if (f == Family::Ih)
                planes = c2;
        } else {
            c2 = {frame[0], frame[1], frame[2]};
            c3 = {at(1, 1, 1), at(1, 1, -1), at(1, -1, 1), at(-1, 1, 1)};
            const std::vector<Vec3> diagonal = {at(1, 1, 0), at(1, -1, 0), at(0, 1, 1), at(0, 1, -1), at(1, 0, 1), at(-1, 0, 1)};
            if (f == Family::O || f == Family::Oh) {
                c4 = c2;
                c2.insert(c2.end(), diagonal.begin(), diagonal.end());
            }
            if (f == Family::Th || f == Family::Oh)
                planes = {frame[0], frame[1], frame[2]};
            if (f == Family::Td || f == Family::Oh)
                planes.insert(planes.end(), diagonal.begin(), diagonal.end());
        }
        Selection s(e_);
        s.inversion = HasInversion(g);
        const auto all = [this](const std::vector<Vec3>& lines, const std::vector<Vec3>& rows, std::vector<bool>& chosen,
                                const std::vector<int>* orders, int order) {
            for (const Vec3& line : lines)
                if (!Pick(rows, chosen, line, orders, order))
                    return false;
            return true;
        };
        if (!all(c2, e_.c2, s.c2, nullptr, 0) || !all(c3, e_.cn, s.cn, &e_.cnOrder, 3) ||
            !all(c4, e_.cn, s.cn, &e_.cnOrder, 4) || !all(c5, e_.cn, s.cn, &e_.cnOrder, 5) ||
            !all(planes, e_.planes, s.planes, nullptr, 0))
            return std::nullopt;
        // Improper axes: S4 along the four-fold axes of Oh and the two-fold ones of Td, S6 along
        // the three-fold axes of Th, Oh and Ih, S10 along the five-fold axes of Ih.
        const auto improper = [&](const std::vector<Vec3>& lines, int order) {
            const bool searched = order < static_cast<int>(searched_.improper.size()) && searched_.improper[order];
            for (const Vec3& line : lines)
                if (!Pick(e_.in, s.in, line, &e_.inOrder, order) && searched)
                    return false;
            return true;
        };
        const std::vector<Vec3> none;
        const bool ok = improper(f == Family::Oh ? c4 : f == Family::Td ? c2 : none, 4) &&
                        improper(f == Family::Th || f == Family::Oh || f == Family::Ih ? c3 : none, 6) &&
                        improper(f == Family::Ih ? c5 : none, 10);
        if (!ok)
            return std::nullopt;
        return s;
    }

    // Appends the line of v unless it is already listed (either way round).
    static void AddLine(std::vector<Vec3>& lines, const Vec3& v)
    {
        Vec3 u;
        if (!VecNormalize(v, u))
            return;
        for (const Vec3& l : lines)
            if (std::fabs(VecDot(l, u)) > 1 - 1e-9)
                return;
        lines.push_back(u);
    }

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
