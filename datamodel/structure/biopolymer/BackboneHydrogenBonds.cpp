// Hydrogen-bond energies and the structure letters derived from them.
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"

#include "core/NeighborList.h"
#include "core/Vec3d.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Halcyne::Protein {

// Turns backbone atoms into one environment per residue. AssignSecondaryStructure runs the whole
// path: ComputeHydrogenBonds fills a HydrogenBondTable with the two strongest bonds of each donor,
// AssignStructureLetters reads turns, helices and bridges from it, and each letter is mapped to an
// environment. Residues are known by their index throughout, and index differences stand for
// distance along the chain. The letters are one string that successive passes overwrite, so the
// order of the passes decides which structure wins where two overlap.
void HydrogenBondTable::Reset(std::size_t n)
{
    acceptor1.resize(n);
    acceptor2.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        acceptor1[i] = acceptor2[i] = static_cast<int>(i);
    // Energy 0 fails the below -0.5 test in HBond, so a slot that still names its own residue
    // never counts as a bond.
    energy1.assign(n, 0.0);
    energy2.assign(n, 0.0);
}

// Looks only in the two slots of donor b, so a bond that ranked third for b is not found. b must
// be a valid index, while a is merely compared.
bool HydrogenBondTable::HBond(int a, int b) const
{
    const auto i = static_cast<std::size_t>(b);
    return (acceptor1[i] == a && energy1[i] < -0.5) || (acceptor2[i] == a && energy2[i] < -0.5);
}

Point3d PlaceAmideHydrogen(const Point3d& n, const Point3d& a, const Point3d& b)
{
    // Unit vectors give both neighbours equal weight whatever their bond lengths. With n at the
    // origin, a at (1,0,0) and b at (0,2,0), the hydrogen lands near (-0.71,-0.71,0).
    const Point3d toA = Normalize(a - n);
    const Point3d toB = Normalize(b - n);
    return n + Normalize(-(toA + toB));
}

namespace {

constexpr double kHBondCutoff = 8.0;
constexpr int kHBondGridBuckets = 1003;

// Point3d's Distance (the norm of the difference, bit for bit) without the call into core: a
// chain's first drawing takes four for every donor and acceptor whose C-alpha atoms are near.
double Separation(const Point3d& a, const Point3d& b)
{
    return detail::Norm(detail::Vec3d(a) - detail::Vec3d(b));
}

// 27.888 (1/r(O,N) + 1/r(C,H) - 1/r(O,H) - 1/r(C,N)): the donor's N and H against the
// acceptor's C and O.
double HBondEnergy(const BackboneResidue& donor, const BackboneResidue& acceptor)
{
    const double rON = Separation(acceptor.oxygen, donor.nitrogen);
    const double rCH = Separation(acceptor.carbon, donor.hydrogen);
    const double rOH = Separation(acceptor.oxygen, donor.hydrogen);
    const double rCN = Separation(acceptor.carbon, donor.nitrogen);
    // For a straight N-H...O=C with O-N 2.9, C-H 3.13, O-H 1.9 and C-N 4.13 the bracket is about
    // -0.104 and the energy about -2.9, well below the -0.5 that HBond asks for.
    return 27.888 * (1.0 / rON + 1.0 / rCH - 1.0 / rOH - 1.0 / rCN);
}

void KeepLowestEnergies(HydrogenBondTable& bonds, std::size_t i, int j, double E)
{
    if (E < bonds.energy1[i]) {
        // The old best moves down before it is overwritten. While both energies are still 0 there
        // is nothing to move.
        if (bonds.energy1[i] < bonds.energy2[i]) {
            bonds.energy2[i] = bonds.energy1[i];
            bonds.acceptor2[i] = bonds.acceptor1[i];
        }
        bonds.acceptor1[i] = j;
        bonds.energy1[i] = E;
    } else if (E < bonds.energy2[i]) {
        bonds.acceptor2[i] = j;
        bonds.energy2[i] = E;
    }
}

} // namespace

void ComputeHydrogenBonds(const std::vector<BackboneResidue>& residues, HydrogenBondTable& bonds)
{
    const std::size_t n = residues.size();
    bonds.Reset(n);

    // The grid numbers its points in the order they are added: keep the residue of each.
    NeighborList grid(kHBondCutoff, kHBondGridBuckets);
    // Residues without a C-alpha atom get no grid point, so point numbers can fall behind residue
    // indices and must be translated back through this list.
    std::vector<int> residueOfPoint;
    residueOfPoint.reserve(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (residues[r].hasCAlpha) {
            grid.Add(residues[r].cAlpha);
            residueOfPoint.push_back(static_cast<int>(r));
        }
    }

    std::vector<int> near;
    for (std::size_t i = 1; i < n; ++i) {
        const BackboneResidue& donor = residues[i];
        if (donor.isProline || !donor.hasCAlpha || !donor.hasNitrogen || !donor.hasHydrogen)
            continue;
        near.clear();
        grid.GetNeighbors(donor.cAlpha, kHBondCutoff, near);
        for (const int point : near) {
            const int j = residueOfPoint[static_cast<std::size_t>(point)];
            // Leaves out the residue's own C=O and that of the residue before it, whose carbon is
            // bonded directly to this nitrogen; at such short range the formula would not describe
            // a hydrogen bond.
            if (j == static_cast<int>(i) || j == static_cast<int>(i) - 1)
                continue;
            const BackboneResidue& acceptor = residues[static_cast<std::size_t>(j)];
            if (!acceptor.hasOxygen || !acceptor.hasCarbon)
                continue;
            KeepLowestEnergies(bonds, i, j, HBondEnergy(donor, acceptor));
        }
    }
}

namespace {

// One mark row of turns n residues long.
std::string MarkTurns(const HydrogenBondTable& bonds, int n, std::string& letters)
{
    const int count = static_cast<int>(bonds.size());
    std::string mark(static_cast<std::size_t>(count), ' ');
    const char digit = static_cast<char>('0' + n);
    // Residue i donates to the C=O of i - n. The start gets '>', the end '<', and blank places
    // between them the digit.
    for (int i = n; i < count; ++i) {
        if (!bonds.HBond(i - n, i))
            continue;
        char& start = mark[static_cast<std::size_t>(i - n)];
        // As i ascends, a residue is met as the end of one turn before it can be the start of
        // another, so a '<' found here becomes 'X', meaning both.
        start = start == '<' ? 'X' : '>';
        for (int k = i - n + 1; k < i; ++k) {
            if (mark[static_cast<std::size_t>(k)] == ' ')
                mark[static_cast<std::size_t>(k)] = digit;
            // The ends of the turn keep their letter; just the n - 1 residues inside become 'T'.
            // Later passes may overwrite them.
            letters[static_cast<std::size_t>(k)] = 'T';
        }
        char& end = mark[static_cast<std::size_t>(i)];
        end = end == '>' ? 'X' : '<';
    }
    return mark;
}

bool IsTurnStart(char m) { return m == '>' || m == 'X'; }

// Runs of consecutive turns of one length become helices of that letter.
void ScanHelices(const std::string& mark, int n, char letter, int minimum, bool reopenAtX, std::string& letters)
{
    const int count = static_cast<int>(mark.size());
    const char digit = static_cast<char>('0' + n);
    bool open = false;
    int s = 0;
    auto write = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            letters[static_cast<std::size_t>(k)] = letter;
    };
    // A helix opens at two turn starts in a row and begins at the second. With n = 4 and bonds
    // from 5 to 1 and 6 to 2, the marks at 1 to 6 are >>44<<. It opens at 1 with s = 2, the '<' at
    // 5 is passed over because another follows, and the one at 6 closes it with e = 5, so residues
    // 2 to 5 get the letter.
    for (int i = 0; i < count; ++i) {
        const char m = mark[static_cast<std::size_t>(i)];
        const char next = i < count - 1 ? mark[static_cast<std::size_t>(i) + 1] : ' ';
        if (!open) {
            if (i < count - 1 && IsTurnStart(m) && IsTurnStart(next)) {
                open = true;
                s = i + 1;
            }
            continue;
        }
        if ((m == '<' || m == 'X') && i < count - 1 && (next == ' ' || next == digit || next == '>')) {
            const int e = i - 1;
            if (e - s + 1 >= minimum) {
                write(s, e);
                open = false;
            }
        }
        // An 'X' before a '>' can end one helix and start the next at once. Without this the
        // second start would be missed, since the opening test above is not reached while a helix
        // is open.
        if (reopenAtX && m == 'X' && i < count - 1 && next == '>') {
            open = true;
            s = i + 1;
        }
    }
    // A helix still open at the end of the chain has met no closing mark, so it runs through the
    // last residue.
    if (open && count - s >= minimum)
        write(s, count - 1);
}

// Runs of a helix letter shorter than the minimum become turns.
void DemoteShortRuns(char letter, int minimum, std::string& letters)
{
    const std::size_t count = letters.size();
    for (std::size_t i = 0; i < count;) {
        if (letters[i] != letter) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < count && letters[end] == letter)
            ++end;
        if (static_cast<int>(end - i) < minimum)
            std::fill(letters.begin() + static_cast<std::ptrdiff_t>(i), letters.begin() + static_cast<std::ptrdiff_t>(end), 'T');
        i = end;
    }
}

} // namespace

void BridgeTable::Record(int at, int partner, char type)
{
    const auto i = static_cast<std::size_t>(at);
    if (partner1[i] == -1) {
        partner1[i] = partner;
        type1[i] = type;
    } else {
        partner2[i] = partner;
        type2[i] = type;
    }
}

namespace {

// Keeps the candidates in ascending order without repeats, as the walk over all partners
// would meet them.
void InsertBridgeCandidate(std::array<int, 8>& candidates, int& found, int j)
{
    int at = found;
    while (at > 0 && candidates[static_cast<std::size_t>(at) - 1] > j)
        --at;
    if (at > 0 && candidates[static_cast<std::size_t>(at) - 1] == j)
        return;
    for (int k = found; k > at; --k)
        candidates[static_cast<std::size_t>(k)] = candidates[static_cast<std::size_t>(k) - 1];
    candidates[static_cast<std::size_t>(at)] = j;
    ++found;
}

} // namespace

// Every bridge condition needs a bond whose acceptor is residue i, i + 1 or i - 1 away from a
// partner j bonding to i or i + 1; the partners of i are therefore among the acceptors a of
// i and i + 1 and their successors a + 1. Testing only those finds every bridge.
void FindBridges(const HydrogenBondTable& bonds, BridgeTable& bridges)
{
    // The limits on i and j keep i - 1, i + 1, j - 1 and j + 1 inside the table. Since j is
    // greater than i, each pair is tested once and recorded from both sides.
    const int count = static_cast<int>(bonds.size());
    // Two donors with two acceptors each, and two partners per acceptor, give at most 8
    // candidates.
    std::array<int, 8> candidates{};
    for (int i = 1; i <= count - 2; ++i) {
        int found = 0;
        for (const int donor : {i, i + 1}) {
            const auto d = static_cast<std::size_t>(donor);
            const int acceptors[2] = {bonds.energy1[d] < -0.5 ? bonds.acceptor1[d] : -1,
                                      bonds.energy2[d] < -0.5 ? bonds.acceptor2[d] : -1};
            for (const int a : acceptors) {
                if (a < 0)
                    continue;
                for (const int j : {a, a + 1})
                    if (j >= i + 4 && j <= count - 2)
                        InsertBridgeCandidate(candidates, found, j);
            }
        }
        // Ascending order matters because Record fills slot 1 with the first bridge it is given.
        for (int c = 0; c < found; ++c) {
            const int j = candidates[static_cast<std::size_t>(c)];
            if ((bonds.HBond(i - 1, j) && bonds.HBond(j, i + 1)) || (bonds.HBond(j - 1, i) && bonds.HBond(i, j + 1))) {
                bridges.Record(i, j, 'P');
                bridges.Record(j, i, 'P');
            }
            if ((bonds.HBond(i, j) && bonds.HBond(j, i)) || (bonds.HBond(i - 1, j + 1) && bonds.HBond(j - 1, i + 1))) {
                bridges.Record(i, j, 'A');
                bridges.Record(j, i, 'A');
            }
        }
    }
}

namespace {

// A bridge belongs to a ladder when a neighbouring residue has a bridge of the same type to an
// adjacent partner. If 10 pairs with 30 and 11 with 31, both parallel, 10 and 11 become 'E'. An
// isolated bridge changes no letter.
void MarkLadders(const BridgeTable& bridges, std::string& letters)
{
    const int count = static_cast<int>(letters.size());
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (bridges.partner1[at] == -1)
            continue;
        bool ladder = false;
        const int partners[2] = {bridges.partner1[at], bridges.partner2[at]};
        const char types[2] = {bridges.type1[at], bridges.type2[at]};
        for (int s = 0; s < 2 && !ladder; ++s) {
            if (partners[s] == -1)
                continue;
            for (const int r : {i - 1, i + 1}) {
                if (r < 0 || r >= count)
                    continue;
                const auto ra = static_cast<std::size_t>(r);
                if ((bridges.partner1[ra] != -1 && bridges.type1[ra] == types[s] &&
                     std::abs(bridges.partner1[ra] - partners[s]) == 1) ||
                    (bridges.partner2[ra] != -1 && bridges.type2[ra] == types[s] &&
                     std::abs(bridges.partner2[ra] - partners[s]) == 1))
                    ladder = true;
            }
        }
        // Alpha helix takes precedence here, while turns and the other helices give way to the
        // strand.
        if (ladder && letters[at] != 'H')
            letters[at] = 'E';
    }
}

// Joins bridges two residues apart whose partners lie at most 5 apart. If 10 pairs with 30 and 12
// with 27, both antiparallel, then 10 to 12 and 27 to 30 become 'E', including residues without a
// bridge of their own.
void MarkBulges(const BridgeTable& bridges, std::string& letters)
{
    const int count = static_cast<int>(letters.size());
    for (int i = 0; i + 2 < count; ++i) {
        const auto a = static_cast<std::size_t>(i);
        const auto b = a + 2;
        if (bridges.partner1[a] == -1 || bridges.partner1[b] == -1 || letters[a + 1] == 'H')
            continue;
        const int pa[2] = {bridges.partner1[a], bridges.partner2[a]};
        const char ta[2] = {bridges.type1[a], bridges.type2[a]};
        const int pb[2] = {bridges.partner1[b], bridges.partner2[b]};
        const char tb[2] = {bridges.type1[b], bridges.type2[b]};
        // Tries the four slot combinations, first slots first, and stops at the first match.
        for (int pair = 0; pair < 4; ++pair) {
            const int sa = pair / 2;
            const int sb = pair % 2;
            if (pa[sa] == -1 || pb[sb] == -1 || ta[sa] != tb[sb] || std::abs(pa[sa] - pb[sb]) > 5)
                continue;
            for (std::size_t k = a; k <= b; ++k)
                letters[k] = 'E';
            for (int k = std::min(pa[sa], pb[sb]); k <= std::max(pa[sa], pb[sb]); ++k)
                letters[static_cast<std::size_t>(k)] = 'E';
            break;
        }
    }
}

} // namespace

std::string AssignStructureLetters(const HydrogenBondTable& bonds)
{
    const std::size_t count = bonds.size();
    std::string letters(count, 'C');
    const std::string mark3 = MarkTurns(bonds, 3, letters);
    const std::string mark4 = MarkTurns(bonds, 4, letters);
    const std::string mark5 = MarkTurns(bonds, 5, letters);

    // Pi helices are written first and alpha helices last, so alpha wins any overlap and 3-10 wins
    // over pi.
    ScanHelices(mark5, 5, 'I', 5, false, letters);
    ScanHelices(mark3, 3, 'G', 3, true, letters);
    ScanHelices(mark4, 4, 'H', 4, true, letters);
    // A later helix may have cut a 'G' or 'I' run down to a remnant, which becomes a turn. 'H'
    // needs no such pass, as nothing has overwritten it yet.
    DemoteShortRuns('G', 3, letters);
    DemoteShortRuns('I', 5, letters);

    BridgeTable bridges(count);
    FindBridges(bonds, bridges);
    MarkLadders(bridges, letters);
    MarkBulges(bridges, letters);
    return letters;
}

SecondaryStructure SecondaryStructureFromLetter(char letter)
{
    switch (letter) {
    case 'E': return Sheet;
    case 'G':
    case 'H':
    case 'I': return Helix;
    case 'T': return Turn;
    default: return Coil;
    }
}

// The result matches the input in length and order. A residue lacking atoms must stay in the input
// with its flags false, since dropping it would shift the index distances that define turns and
// bridges.
std::vector<SecondaryStructure> AssignSecondaryStructure(const std::vector<BackboneResidue>& residues)
{
    HydrogenBondTable bonds;
    ComputeHydrogenBonds(residues, bonds);
    const std::string letters = AssignStructureLetters(bonds);
    std::vector<SecondaryStructure> result(letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i)
        result[i] = SecondaryStructureFromLetter(letters[i]);
    return result;
}

} // namespace Halcyne::Protein
