// The Gasteiger parameter text, its reader and the equalisation over a working table.
#include "datamodel/structure/molecule/GasteigerTable.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <stdexcept>

namespace Halcyne {

namespace {

// The damping line, then rows of kind S (matched), P (kept, never matched) and C (skipped),
// then the end line. Row layout: kind, element, class and neighbour count in three columns
// each, three separator columns, then the anion, neutral and cation electronegativities.
constexpr const char* kGasteigerParameterText =
    "D 0.5 50 1\n"
    "S  1  0  0 :   0.3700   7.1700  12.8500\n"
    "S  6  3  0 :   0.6800   7.9800  19.0400\n"
    "S  6  4  4 :   0.6800   7.9800  19.0400\n"
    "S  6  4  3 :   0.9800   8.7900  19.6200\n"
    "S  6  4  2 :   1.6700  10.3900  20.5700\n"
    "P  6  4  3 :  -0.3900   5.6000  17.4700\n"
    "P  6  4  2 :   0.0500   5.6400  16.8500\n"
    "S  7  3  3 :   2.0800  11.5400  23.7200\n"
    "S  7  3  2 :   2.5700  12.8700  24.8700\n"
    "S  7  3  1 :   3.7100  15.6800  27.1100\n"
    "S  7  3 -3 :   2.4600  12.3200  24.8600\n"
    "S  7  4  0 :   0.0000   0.0000  23.7200\n"
    "P  7  3  3 :   0.0000   4.5400  23.7200\n"
    "P  7  3  2 :   0.8900   7.9500  20.3500\n"
    "P  7  3  1 :   0.8300   7.9200  20.3800\n"
    "P  7  3 -3 :   0.0000   3.5700  20.3500\n"
    "P  7  4  0 :   0.0000   0.0000  23.7200\n"
    "S  8  1  1 :   3.7500  17.0700  31.3300\n"
    "S  8  2  2 :   2.6500  14.1800  28.4900\n"
    "S  8  2  1 :   3.7500  17.0700  31.3300\n"
    "S  8  3  0 :   0.0000   0.0000  28.4900\n"
    "P  8  2  2 :   0.0000   7.9100  29.5200\n"
    "P  8  2  1 :   1.2300  10.0900  24.6900\n"
    "P  8  3  0 :   0.0000   0.0000  28.4900\n"
    "S  9  0  0 :   3.1200  14.6600  30.8200\n"
    "P  9  0  0 :   3.1200   7.3400  30.8400\n"
    "S 13  0  0 :   1.0600   5.4700  11.6500\n"
    "S 15  0  0 :   1.6200   8.9000  18.1000\n"
    "S 16  2  2 :   2.3900  10.1400  20.6500\n"
    "S 16  2  1 :   2.7200  10.8800  21.6900\n"
    "C 16  3  0 :   0.0000   0.0000  20.6500\n"
    "S 16  3  0 :   2.3900  10.1400  20.6500\n"
    "S 16  6  4 :   2.3900  10.1400  20.6500\n"
    "S 16  4  4 :   2.3900  10.1400  20.6500\n"
    "S 16  4  3 :   0.0000   0.0000  20.6500\n"
    "C 16  4  3 :   2.3900  10.1400  20.6500\n"
    "P 16  2  2 :   0.0000   6.6000  20.6400\n"
    "P 16  2  1 :   1.3800   7.7300  17.7000\n"
    "P 16  3  0 :   0.0000   0.0000  20.6500\n"
    "P 16  6  4 :   0.0000   6.6000  20.6400\n"
    "P 16  4  3 :   0.0000   6.6000  20.6400\n"
    "S 17  0  0 :   2.6600  11.0000  22.0400\n"
    "P 17  0  0 :   2.3000   6.5000  21.6800\n"
    "S 35  0  0 :   2.7700  10.0800  19.7100\n"
    "P 35  0  0 :   0.0000   5.2000  19.3600\n"
    "S 53  0  0 :   2.9000   9.9000  18.8200\n"
    "P 53  0  0 :   0.0000   8.8100  17.6200\n"
    "E\n";

// The damping divisor of hydrogen rows, 1/20.02.
constexpr double kHydrogenDivisor = 0.04995004995004995;

// Group codes replace a row's polynomial and divisor.
struct GasteigerGroupTerms {
    // chi(q) = a + b q + c q^2, as for a row. The divisor is stored as a reciprocal, so the pass
    // multiplies by it.
    double a, b, c, divisor;
};
// Group code g sits at index g - 1. Equalize relies on this order and on there being three sets.
// Each divisor is 1 / (a + b + c), the reciprocal of chi at charge +1: 13.2 + 12.0 + 1.4 = 26.6.
constexpr GasteigerGroupTerms kGasteigerGroupTerms[3] = {
    {13.2, 12.0, 1.4, 1.0 / 26.6}, // 1: carboxylate, nitro or phosphate oxygen
    {18.0, 12.0, 0.0, 1.0 / 30.0}, // 2: nitro or charged nitrogen
    {6.0, 3.0, 0.2, 1.0 / 9.2},    // 3: sulfur above valence
};

// Compared with the largest exchange over a single link in a pass, damping included, not with an
// entry's net change.
constexpr double kConvergenceLimit = 0.0001;

// A link keeps its neighbour in 29 bits.
constexpr int kMaxLinkedEntries = 1 << 29;

// Field-by-field reading of a line in the manner of scanf's width-limited conversions, with
// C-locale numbers.
class GasteigerLineReader {
public:
    explicit GasteigerLineReader(std::string_view line) : m_line(line) {}

    bool SkipChars(std::size_t n)
    {
        // The position stays within the line, so the unsigned subtraction cannot wrap; a line that
        // is too short fails without moving.
        if (m_line.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    void SkipBlanks()
    {
        while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t' || m_line[m_pos] == '\r'))
            ++m_pos;
    }
    bool ReadInt(std::size_t width, int& value)
    {
        // Blanks are skipped before the width is counted, so the width limits the number's own
        // characters. After the kind letter, "  6  4  3 :" gives 6, 4 and 3 with width 3, and the
        // position stops right behind each number.
        SkipBlanks();
        long v = 0;
        const std::size_t used = ParseLong(m_line.substr(m_pos, width), v);
        // The limits keep the narrowing to int lossless. On failure the caller's value is
        // untouched, though the blanks stay skipped.
        if (used == 0 || v < -1000000 || v > 1000000)
            return false;
        m_pos += used;
        value = static_cast<int>(v);
        return true;
    }
    bool ReadDouble(std::size_t width, double& value)
    {
        SkipBlanks();
        double v = 0;
        const std::size_t used = ParseDouble(m_line.substr(m_pos, width), v);
        if (used == 0 || !std::isfinite(v))
            return false;
        m_pos += used;
        value = v;
        return true;
    }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

char GasteigerKind(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

const GasteigerParameters& GasteigerParameters::Get()
{
    // A function-local static is built once, on the first call, even when threads race for it, and
    // the returned reference stays good until the program ends.
    static const GasteigerParameters kParameters = Parse(kGasteigerParameterText);
    return kParameters;
}

GasteigerParameters GasteigerParameters::Parse(std::string_view text)
{
    GasteigerParameters result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline leaves the text empty, which ends the loop after that line
        // is handled.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            continue;
        const char kind = GasteigerKind(line[0]);
        if (kind == 'E')
            break;
        GasteigerLineReader reader(line);
        reader.SkipChars(1);
        if (kind == 'D') {
            double damping = 0;
            int iterations = 0;
            // Both numbers must be read before either is stored; otherwise the defaults, or the
            // values of an earlier damping line, stand. Anything after the second number is
            // ignored.
            if (reader.ReadDouble(std::string_view::npos, damping) && reader.ReadInt(std::string_view::npos, iterations)) {
                result.damping = static_cast<float>(damping); // read as a float
                result.maxIterations = iterations;
            }
            continue;
        }
        if (kind != 'S' && kind != 'P')
            continue;
        GasteigerParameter row;
        row.kind = kind;
        double anion = 0, neutral = 0, cation = 0;
        // The reads run strictly left to right, and a row with one unreadable field is dropped
        // whole. The three skipped characters are the " : " after the neighbour count; the single
        // skips step over the blank between electronegativities.
        if (!reader.ReadInt(3, row.element) || !reader.ReadInt(3, row.bondClass) || !reader.ReadInt(3, row.neighbors) ||
            !reader.SkipChars(3) || !reader.ReadDouble(8, anion) || !reader.SkipChars(1) || !reader.ReadDouble(8, neutral) ||
            !reader.SkipChars(1) || !reader.ReadDouble(8, cation))
            continue;
        // The three values are chi at charges -1, 0 and +1, and the polynomial is fitted through
        // them. For 0.68, 7.98 and 19.04: a = 7.98, b = (19.04 - 0.68) / 2 = 9.18 and c = 19.04 -
        // 7.98 - 9.18 = 1.88, so a + b + c returns 19.04 and a - b + c returns 0.68.
        row.a = neutral;
        row.b = (cation - anion) * 0.5;
        row.c = cation - neutral - row.b;
        // Other than for hydrogen, this is the reciprocal of chi at charge +1. A cation value of
        // zero gives 0 instead of a division by zero, and such a row then donates nothing.
        row.divisor = row.element == 1 ? kHydrogenDivisor : (cation != 0 ? 1.0 / cation : 0.0);
        result.rows.push_back(row);
    }
    return result;
}

int GasteigerParameters::Match(int element, int bondClass, int neighbors) const
{
    int last = -1;
    // Row order matters, as the first fit wins. Carbon of class 4 with 3 neighbours passes over
    // the class 3 row and the 4-neighbour row and stops at "6 4 3"; carbon of class 2 fits nothing
    // and gets the last S row of carbon, "6 4 2".
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const GasteigerParameter& row = rows[r];
        if (row.kind != 'S' || row.element != element)
            continue;
        last = static_cast<int>(r);
        if (row.bondClass == 0 || (row.bondClass == bondClass && (row.neighbors == 0 || row.neighbors == neighbors)))
            return last;
    }
    return last;
}

void GasteigerTable::Reserve(int entries)
{
    // One more offset than entries is reserved, for the end of the last range.
    if (entries > 0) {
        m_entries.reserve(static_cast<std::size_t>(entries));
        m_firstLink.reserve(static_cast<std::size_t>(entries) + 1);
    }
}

int GasteigerTable::AddEntry(int atomicNumber, bool nLP)
{
    Entry entry;
    // The number is clamped so that an outlandish value cannot wrap into another element's. The
    // new entry has no offsets yet; Links notices the size difference and has File add them.
    entry.atomicNumber = static_cast<int16_t>(std::clamp(atomicNumber, -32768, 32767));
    entry.nLP = nLP;
    m_entries.push_back(std::move(entry));
    return GetSize() - 1;
}

void GasteigerTable::ReserveLinks(std::size_t links)
{
    m_links.reserve(links);
}

void GasteigerTable::AddNeighbor(int entry, int neighbor, int code)
{
    // A link word keeps three bits for the bond code and the other 29 for the neighbour, so a
    // larger index would lose its top bits.
    if (neighbor < 0 || neighbor >= kMaxLinkedEntries || entry < 0 || entry >= kMaxLinkedEntries)
        throw std::length_error("Gasteiger table entry out of range");
    const std::size_t at = Index(entry);
    // The offsets number one more than the filed entries, so this holds for the last filed entry
    // and those after it. With offsets 0, 2, 3, a link of entry 1 makes them 0, 2, 4; a link of
    // entry 3 makes them 0, 2, 3, 3, 4 instead, leaving entry 2 an empty range.
    if (m_filed && (m_firstLink.empty() || at + 2 >= m_firstLink.size())) {
        // The last filed entry or a later one: filed in place.
        if (m_firstLink.empty())
            m_firstLink.push_back(0);
        if (m_firstLink.size() < at + 2)
            m_firstLink.resize(at + 2, m_firstLink.back());
        m_links.push_back(Link{neighbor, code});
        ++m_firstLink.back();
        return;
    }
    // A link of an earlier entry would have to go into the middle of the array. The filed links
    // are therefore listed again ahead of the new one, and the next File sorts them once, however
    // many more are added meanwhile.
    if (m_filed && !m_links.empty()) {
        // Back to a list: per entry, the filed links keep their order.
        for (int e = 0; e + 1 < static_cast<int>(m_firstLink.size()); ++e) {
            for (int k = m_firstLink[Index(e)]; k < m_firstLink[Index(e) + 1]; ++k)
                m_listed.emplace_back(e, m_links[Index(k)]);
        }
        m_links.clear();
    }
    m_listed.emplace_back(entry, Link{neighbor, code});
    m_filed = false;
}

void GasteigerTable::File() const
{
    if (!m_filed) {
        // A counting sort by entry, which keeps each entry's links in the order listed.
        m_firstLink.assign(m_entries.size() + 1, 0);
        // Counts go one slot to the right, so that the running sum turns them into starting
        // offsets. Links listed from entries 1, 0, 1 of a two-entry table give 0, 1, 2 and then 0,
        // 1, 3.
        for (const auto& [from, link] : m_listed)
            ++m_firstLink[Index(from) + 1];
        for (std::size_t i = 1; i < m_firstLink.size(); ++i)
            m_firstLink[i] += m_firstLink[i - 1];
        m_links.resize(m_listed.size());
        // The starts are copied because the placing below advances them, while m_firstLink must
        // keep the range bounds.
        std::vector<int> next(m_firstLink.begin(), m_firstLink.end() - 1);
        for (const auto& [from, link] : m_listed)
            m_links[Index(next[Index(from)]++)] = link;
        m_listed = {};
        m_filed = true;
    }
    // Entries added since the last filing, or without links, get empty ranges at the end, which
    // restores the size that Links checks for.
    if (m_firstLink.size() != m_entries.size() + 1)
        m_firstLink.resize(m_entries.size() + 1, m_firstLink.empty() ? 0 : m_firstLink.back());
}

int GasteigerTable::GetBondOrderSum(int entry) const
{
    // Three aromatic links add up to 4.5 and count as 4; two aromatic links and a single one make
    // exactly 4.
    double sum = 0;
    for (const Link& link : Links(entry))
        sum += link.Code() == AromaticCode ? 1.5 : link.Code();
    return static_cast<int>(sum + 0.1) - (At(entry).nLP ? 1 : 0);
}

bool GasteigerTable::IsTerminalOxygenPair(int o, int x, int maxNeighbors, bool exact) const
{
    const Range oxygen = Links(o);
    if (AtomicNumber(o) != 8 || oxygen.size() != 1 || oxygen[0].Neighbor() != x)
        return false;
    const Range centre = Links(x);
    const int count = static_cast<int>(centre.size());
    if (exact ? count != maxNeighbors : count > maxNeighbors)
        return false;
    // The second oxygen must also have x as its only link. In a carboxylic acid whose hydrogen is
    // an entry, the hydroxyl oxygen has two links, so the pair is not found.
    for (const Link& link : centre) {
        const Range other = Links(link.Neighbor());
        if (link.Neighbor() != o && AtomicNumber(link.Neighbor()) == 8 && other.size() == 1 && other[0].Neighbor() == x)
            return true;
    }
    return false;
}

void GasteigerTable::AssignGroup(int i)
{
    Entry& entry = m_entries[Index(i)];
    // Any earlier group is dropped, including one a nitro partner wrote, and worked out anew from
    // the links. Clearing the charge lets a repeated Equalize start from zero.
    entry.group = 0;
    entry.charge = 0;
    const int z = entry.atomicNumber;
    // Only the first neighbour is tried as the partner. A centre whose first link is not an oxygen
    // goes on to the bond-order rules, while its terminal oxygens still find it from their side.
    const int f = FirstNeighbor(i);
    if (f >= 0) {
        const int zf = AtomicNumber(f);
        // Carboxylate, nitro and phosphate: a terminal oxygen and its centre, in either role.
        for (const int centre : {6, 7, 15}) {
            int o = -1, x = -1;
            if (z == centre && zf == 8) {
                x = i;
                o = f;
            } else if (z == 8 && zf == centre) {
                o = i;
                x = f;
            } else {
                continue;
            }
            const bool exact = centre != 15;
            if (!IsTerminalOxygenPair(o, x, exact ? 3 : 4, exact))
                continue;
            // A nitro group marks both atoms at once. For carbon and phosphorus only the oxygen is
            // marked, and a centre reached here keeps group 0, because the return skips the
            // bond-order rules.
            if (centre == 7) {
                m_entries[Index(x)].group = 2;
                m_entries[Index(o)].group = 1;
            } else if (o == i) {
                entry.group = 1;
            }
            return;
        }
    }
    // What is left is judged by valence. Nitrogen with four single links sums to 4 and takes group
    // 2, but with nLP the sum is 3 and it takes none; an oxygen with one single link sums to 1 and
    // takes group 4.
    const int sum = GetBondOrderSum(i);
    if (z == 7 && sum > 3)
        entry.group = 2;
    else if (z == 16 && sum > 3)
        entry.group = 3;
    else if ((z == 6 && sum < 4) || (z == 7 && sum < 3) || ((z == 8 || z == 16) && sum < 2))
        entry.group = 4;
    else if ((z == 6 && sum > 4) || (z == 7 && sum > 3) || (z == 8 && sum > 2) || (z == 1 && sum < 1))
        entry.group = 5;
}

bool GasteigerTable::IsAmideNitrogen(int i) const
{
    const Range links = Links(i);
    if (AtomicNumber(i) != 7 || links.size() != 3)
        return false;
    // Looks two links out for an oxygen whose only link is the carbon next to the nitrogen. The
    // bond codes are not consulted.
    for (const Link& link : links) {
        if (AtomicNumber(link.Neighbor()) != 6)
            continue;
        for (const Link& second : Links(link.Neighbor())) {
            const Range oxygen = Links(second.Neighbor());
            if (AtomicNumber(second.Neighbor()) == 8 && oxygen.size() == 1 && oxygen[0].Neighbor() == link.Neighbor())
                return true;
        }
    }
    return false;
}

void GasteigerTable::AssignRow(int i, const GasteigerParameters& parameters)
{
    Entry& entry = m_entries[Index(i)];
    double x = 0;
    for (const Link& link : Links(i)) {
        switch (link.Code()) {
        case DoubleCode: x += 2; break;
        case TripleCode: x += 3; break;
        case AromaticCode: x += 1.5; break;
        default: x += 1; break;
        }
    }
    // One aromatic link gives 1.5 and two give 3.0; both are moved to class 2, where the oxygen
    // rows for one and two neighbours are.
    if (entry.atomicNumber == 8 && (x == 1.5 || x == 3.0))
        x = 2.0;
    // Nitrogen is looked up as class 3 whatever its bonds, so the neighbour count decides. With
    // four neighbours no class 3 row of the built-in table fits, and Match falls back to the last
    // one, "7 4 0".
    if (entry.atomicNumber == 7)
        x = 3.0;
    const int bondClass = static_cast<int>(std::floor(x + 0.1));
    const int target = IsAmideNitrogen(i) ? -3 : static_cast<int>(Links(i).size());
    entry.row = parameters.Match(entry.atomicNumber, bondClass, target);
}

void GasteigerTable::Equalize(const GasteigerParameters& parameters)
{
    const int n = GetSize();
    bool anyHydrogen = false;
    for (int i = 0; i < n; ++i)
        anyHydrogen = anyHydrogen || At(i).atomicNumber == 1;
    for (int i = 0; i < n; ++i)
        AssignGroup(i);
    for (int i = 0; i < n; ++i)
        AssignRow(i, parameters);

    // The iteration's arrays of a small molecule stay on the frame (see GasteigerCharge).
    std::array<std::byte, 2048> near;
    // Memory taken from this arena is not reused before the function ends, and what does not fit
    // the buffer comes from the default resource. Hence the arrays are sized up front.
    std::pmr::monotonic_buffer_resource arena(near.data(), near.size());
    std::pmr::vector<double> chi(static_cast<std::size_t>(n), &arena);
    // Raw pointers into the table are taken next, so nothing may add entries or links until the
    // iteration is over. For an empty table this call is also what creates the single offset.
    File();
    const Link* const links = m_links.data();
    const int* const first = m_firstLink.data();
    Entry* const entries = m_entries.data();

    // Each entry's polynomial and divisor by a place in one small table: none, the three group
    // terms, then the parameter rows in the order the entries first use them, so that the
    // table of a small molecule holds only its own rows. Places that fit a byte are kept entry
    // by entry; beyond that an entry's place is found from its row and group.
    struct Terms {
        double a, b, c, divisor;
    };
    std::pmr::vector<Terms> table(&arena);
    table.reserve(1 + std::size(kGasteigerGroupTerms) + std::min(parameters.rows.size(), static_cast<std::size_t>(n)));
    // Place 0 serves entries without a row: their chi is 0, and with a divisor of 0 they give
    // nothing to a neighbour of higher chi.
    table.push_back({0, 0, 0, 0});
    // These land on places 1 to 3, so a group code is its own place, as termOf assumes.
    for (const GasteigerGroupTerms& g : kGasteigerGroupTerms)
        table.push_back({g.a, g.b, g.c, g.divisor});
    std::pmr::vector<uint32_t> place(parameters.rows.size(), 0, &arena); // 0: a row no entry uses
    const auto byRow = [](const Entry& e) { return e.row >= 0 && (e.group < 1 || e.group > 3); };
    const auto termOf = [&place, &byRow](const Entry& e) -> std::size_t {
        return byRow(e) ? place[static_cast<std::size_t>(e.row)] : e.row < 0 ? 0 : static_cast<std::size_t>(e.group);
    };
    // One walk places the rows and notes each entry's place (wrapped past a byte, and then
    // not used).
    std::pmr::vector<uint8_t> terms(static_cast<std::size_t>(n), &arena);
    for (int i = 0; i < n; ++i) {
        const Entry& e = entries[i];
        // Place 0 is already taken, so a zero here can only mean that the row has not been placed
        // yet.
        if (byRow(e) && place[static_cast<std::size_t>(e.row)] == 0) {
            place[static_cast<std::size_t>(e.row)] = static_cast<uint32_t>(table.size());
            const GasteigerParameter& row = parameters.rows[static_cast<std::size_t>(e.row)];
            table.push_back({row.a, row.b, row.c, row.divisor});
        }
        terms[Index(i)] = static_cast<uint8_t>(termOf(e));
    }
    // At 256 terms the highest place is 255, the last that fits a byte.
    const bool byTerm = table.size() <= 256;

    // One pass: chi from each charge, then the exchanges over fixed chi, each entry's charge
    // summed in a register link by link in the order listed. The donor is chosen by value, not
    // by branch: which side gives is as good as random.
    const auto pass = [&](double damping, auto termAt) {
        // Every chi is set before any charge moves. Both ends of a link then see the same two
        // values, and a link listed from both sides moves equal and opposite amounts, which keeps
        // the total.
        for (int i = 0; i < n; ++i) {
            const std::size_t t = termAt(i);
            const double q = entries[i].charge;
            chi[Index(i)] = t == 0 ? 0.0 : table[t].a + table[t].b * q + table[t].c * q * q;
        }
        double largest = 0;
        for (int i = 0; i < n; ++i) {
            const double chiI = chi[Index(i)];
            const std::size_t own = termAt(i);
            double charge = entries[i].charge;
            for (const Link* link = links + first[i], *last = links + first[i + 1]; link != last; ++link) {
                const int j = link->Neighbor();
                const double chiJ = chi[Index(j)];
                const std::size_t jTerm = termAt(j);
                // The side with the lower chi gives, and its divisor scales the exchange. In the
                // first pass a hydrogen at 7.17 beside a carbon at 7.98 gains 0.81 * 0.04995 *
                // 0.5, about 0.0202, and the carbon loses as much.
                const double delta = (chiJ - chiI) * table[chiJ <= chiI ? jTerm : own].divisor * damping;
                charge += delta;
                largest = std::max(largest, std::fabs(delta));
            }
            entries[i].charge = charge;
        }
        return largest;
    };

    double damping = 1;
    m_passes = 0;
    for (int iteration = 0; iteration < parameters.maxIterations; ++iteration) {
        ++m_passes;
        // The factor shrinks from pass to pass: 0.5, 0.25, 0.125 with the built-in damping.
        damping *= parameters.damping;
        // Both forms compute the same charges; the first reads an entry's place from a byte, the
        // second works it out from its row and group.
        const double largest =
            byTerm ? pass(damping, [&terms](int i) -> std::size_t { return terms[Index(i)]; })
                   : pass(damping, [&termOf, entries](int i) { return termOf(entries[i]); });
        // A table without links has a largest exchange of 0 and stops after one pass.
        if (largest < kConvergenceLimit)
            break;
    }

    // Group charges are added after the iteration, so they do not influence chi. Two carboxylate
    // oxygens share -1; a nitro group's +1 and two times -0.5 cancel. Groups 4 and 5 count only if
    // the table holds a hydrogen, since without any a low bond sum may just mean that hydrogens
    // were not listed.
    for (int i = 0; i < n; ++i) {
        const int group = entries[i].group;
        double& charge = entries[i].charge;
        if (group == 1)
            charge -= 0.5;
        else if (group == 2)
            charge += 1.0;
        else if (anyHydrogen && group == 4)
            charge -= 1.0;
        else if (anyHydrogen && group == 5)
            charge += 1.0;
    }

    // Starting from 0 keeps the lowest at or below zero and the highest at or above it, so one
    // charge cannot pass both tests and the else loses nothing.
    m_lowest = m_highest = m_total = 0;
    for (const Entry& entry : m_entries) {
        const double charge = entry.charge;
        if (charge > m_highest)
            m_highest = charge;
        else if (charge < m_lowest)
            m_lowest = charge;
        m_total += charge;
    }
}

} // namespace Halcyne
