// The Gasteiger-Marsili equalisation of orbital electronegativity over a working table of
// atoms and their bonds: the process-wide parameter rows, the group rules for charged groups
// and the damped iteration. GasteigerCharge fills a table from atoms; the table itself knows
// only atomic numbers and bond codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Halcyne {

// One row of the parameter text: chi(q) = a + b q + c q^2, and the damping divisor.
struct GasteigerParameter {
    char kind = 'S';   // 'S' is matched to atoms; 'P' rows are kept but never matched
    int element = 0;   // atomic number
    int bondClass = 0; // bond-order sum, 0 for any
    int neighbors = 0; // 0 for any, -3 for an amide nitrogen
    double a = 0, b = 0, c = 0;
    double divisor = 0;
};

class GasteigerParameters {
public:
    // The built-in table, read once on first use.
    static const GasteigerParameters& Get();
    // Reads a parameter text line by line until its "E" line; "C" rows are skipped.
    static GasteigerParameters Parse(std::string_view text);

    // The row for an atom of that element, bond class and neighbour count (the count -3 for an
    // amide nitrogen): the first S row of the element whose class is 0, or whose class equals
    // and whose count is 0 or equal; else the element's last S row; -1 without S rows.
    int Match(int element, int bondClass, int neighbors) const;

    double damping = 0.5;
    int maxIterations = 50;
    std::vector<GasteigerParameter> rows;
};

class GasteigerTable {
public:
    // Bond codes of the neighbour slots.
    enum BondCode { SingleCode = 1, DoubleCode = 2, TripleCode = 3, AromaticCode = 6 };

    // Room for that many entries, so that a large table is not moved while it grows.
    void Reserve(int entries);
    // Appends an entry and returns its index.
    int AddEntry(int atomicNumber, bool nLP);
    // Room for that many links in all.
    void ReserveLinks(std::size_t links);
    // Lists neighbour in the entry's slots with the bond code (one of BondCode), after those
    // listed before. Links given in the order of their entries are filed as they come. At
    // most 2^29 entries take links.
    void AddNeighbor(int entry, int neighbor, int code);

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    int GetNumNeighbors(int entry) const { return static_cast<int>(Links(entry).size()); }

    // Group codes, parameter rows, the damped iteration, group charges, extremes and total.
    void Equalize(const GasteigerParameters& parameters = GasteigerParameters::Get());

    double GetCharge(int entry) const { return m_entries[Index(entry)].charge; }
    int GetGroup(int entry) const { return m_entries[Index(entry)].group; }
    int GetRow(int entry) const { return m_entries[Index(entry)].row; }
    // The sum of the entry's bond codes (aromatic as 1.5), less one for nLP.
    int GetBondOrderSum(int entry) const;
    int GetPasses() const { return m_passes; }
    double GetLowest() const { return m_lowest; }
    double GetHighest() const { return m_highest; }
    double GetTotal() const { return m_total; }

private:
    // A neighbour and its bond code in one word: the links of a model's table are two for
    // every bond and implicit hydrogen.
    struct Link {
        Link() = default;
        Link(int neighbor, int code) : bits(static_cast<uint32_t>(neighbor) << 3 | static_cast<uint32_t>(code & 7)) {}
        int Neighbor() const { return static_cast<int>(bits >> 3); }
        int Code() const { return static_cast<int>(bits & 7); }
        uint32_t bits = 0;
    };
    // 16 bytes, in one block: a model's table holds an entry for every atom and implicit
    // hydrogen, and a block that large goes back to the system when the table goes.
    struct Entry {
        double charge = 0;
        int row = -1;
        int16_t atomicNumber = 0;
        int8_t group = 0; // 0 to 5
        bool nLP = false;
    };
    struct Range {
        const Link* first;
        const Link* last;
        const Link* begin() const { return first; }
        const Link* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
        const Link& operator[](std::size_t i) const { return first[i]; }
    };
    // The entry's links in the order listed.
    Range Links(int entry) const
    {
        if (!m_filed || m_firstLink.size() != m_entries.size() + 1)
            File();
        const Link* base = m_links.data();
        return Range{base + m_firstLink[Index(entry)], base + m_firstLink[Index(entry) + 1]};
    }
    // Files the links listed since the last filing, one range per entry.
    void File() const;

    static std::size_t Index(int entry) { return static_cast<std::size_t>(entry); }
    const Entry& At(int entry) const { return m_entries[Index(entry)]; }
    int AtomicNumber(int entry) const { return At(entry).atomicNumber; }
    int FirstNeighbor(int entry) const { return Links(entry).size() == 0 ? -1 : Links(entry)[0].Neighbor(); }

    // Whether o is an oxygen bound only to x, and x holds another such oxygen among at most
    // (or, when exact, exactly) maxNeighbors neighbours.
    bool IsTerminalOxygenPair(int o, int x, int maxNeighbors, bool exact) const;
    void AssignGroup(int i);
    bool IsAmideNitrogen(int i) const;
    void AssignRow(int i, const GasteigerParameters& parameters);

    std::vector<Entry> m_entries;
    // A table holds every atom and implicit hydrogen of a model: the links are listed as they
    // come and filed by entry, in one array, when they are first read.
    mutable std::vector<std::pair<int, Link>> m_listed;
    mutable std::vector<int> m_firstLink; // per entry, and one past the last
    mutable std::vector<Link> m_links;
    mutable bool m_filed = true;
    int m_passes = 0;
    double m_lowest = 0;
    double m_highest = 0;
    double m_total = 0;
};

} // namespace Halcyne
