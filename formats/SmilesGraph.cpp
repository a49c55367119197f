// The SMILES line parser: repeat and macro expansion, the reading of atoms, bonds, branches and
// ring closures, and the derivations the coordinate builder and the reader use. Records live in
// the graph's vectors; positions stand in for links, so nothing outlives the graph.
#include "formats/SmilesGraph.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace Halcyne {

namespace {

constexpr const char* kIllegalCode = "?Illegal parser code in parseSmiles";
constexpr const char* kBranchAtStart = "?Cannot start smiles string with branch command";
constexpr const char* kUnbalanced = "?Unbalanced parenthesis";
constexpr const char* kNoAtom = "?Did not find branch, end branch, end-of-string, or atom";
constexpr const char* kIllegalSymbol = "?Illegal atomic symbol parsing an explicit atom";
constexpr const char* kNoClosingBracket = "?Did not find closing square brackets for an explicit atom";
// Raised for a "%" that is not followed by two digits.
constexpr const char* kBadRingNumber = "?Did not find bond specification after branch";
constexpr const char* kTooLong = "?Expanded smiles string too long";
constexpr const char* kBadCharge = "?Charge out of range for an explicit atom";
constexpr const char* kBadIsotope = "?Isotope out of range for an explicit atom";
constexpr const char* kBadChirality = "?Chirality out of range for an explicit atom";

// Largest charge of either sign. A run of signs may count one step past it, to 16 or -16, so the
// range check in ReadBracketAtom can reject the atom while the run stays bounded.
constexpr int kMaxCharge = 15;
constexpr float kMaxIsotope = 999.0f;
constexpr int kMaxChiralValue = 99;
// One slot for each number from 0 to 99. Parse takes at most two digits for a ring number, so
// PairRingClosures can index its array with the number without a range check.
constexpr int kRingNumbers = 100;

struct TwoLetter {
    const char* symbol;
    int z;
};

// Holds two-letter symbols only; one-letter symbols come from OneLetter. ReadBracketAtom scans the
// whole table, so the order of entries does not matter, but a symbol must not appear twice because
// the last match would win.
constexpr TwoLetter kTwoLetter[] = {
    {"He", 2},  {"Li", 3},  {"Be", 4},  {"Ne", 10}, {"Na", 11}, {"Mg", 12}, {"Al", 13}, {"Si", 14},
    {"Cl", 17}, {"Ar", 18}, {"Ca", 20}, {"Sc", 21}, {"Ti", 22}, {"Cr", 24}, {"Mn", 25}, {"Fe", 26},
    {"Co", 27}, {"Ni", 28}, {"Cu", 29}, {"Zn", 30}, {"Ga", 31}, {"Ge", 32}, {"As", 33}, {"Se", 34},
    {"Br", 35}, {"Kr", 36}, {"Rb", 37}, {"Sr", 38}, {"Zr", 40}, {"Nb", 41}, {"Mo", 42}, {"Tc", 43},
    {"Ru", 44}, {"Rh", 45}, {"Pd", 46}, {"Ag", 47}, {"Cd", 48}, {"In", 49}, {"Sn", 50}, {"Sb", 51},
    {"Te", 52}, {"Xe", 54}, {"Cs", 55}, {"Ba", 56}, {"La", 57}, {"Ce", 58}, {"Pr", 59}, {"Nd", 60},
    {"Pm", 61}, {"Sm", 62}, {"Eu", 63}, {"Gd", 64}, {"Tb", 65}, {"Dy", 66}, {"Ho", 67}, {"Er", 68},
    {"Tm", 69}, {"Yb", 70}, {"Lu", 71}, {"Hf", 72}, {"Ta", 73}, {"Re", 75}, {"Os", 76}, {"Ir", 77},
    {"Pt", 78}, {"Au", 79}, {"Hg", 80}, {"Tl", 81}, {"Pb", 82}, {"Bi", 83}, {"Po", 84}, {"At", 85},
    {"Rn", 86}, {"Fr", 87}, {"Ra", 88}, {"Ac", 89}, {"Th", 90}, {"Pa", 91}, {"Np", 93}, {"Pu", 94},
    {"Am", 95}, {"Cm", 96}, {"Bk", 97}, {"Cf", 98}, {"Es", 99}, {"Fm", 100}, {"Md", 101}, {"No", 102},
    {"Lr", 103}, {"Rf", 104}, {"Ha", 105},
};

// Returns 0 for a letter that is not a symbol by itself. ReadBracketAtom relies on that 0 to tell
// that a capital must begin a two-letter symbol.
int OneLetter(char c)
{
    switch (c) {
    case 'B': return 5;
    case 'C': return 6;
    case 'F': return 9;
    case 'H': return 1;
    case 'I': return 53;
    case 'K': return 19;
    case 'N': return 7;
    case 'O': return 8;
    case 'P': return 15;
    case 'S': return 16;
    case 'U': return 92;
    case 'V': return 23;
    case 'W': return 74;
    case 'Y': return 39;
    default: return 0;
    }
}

// Covers single letters only. The aromatic "se" has to be tested before this is called, since its
// 's' alone would match sulfur.
int AromaticLetter(char c)
{
    switch (c) {
    case 'b': return 5;
    case 'c': return 6;
    case 'n': return 7;
    case 'o': return 8;
    case 'p': return 15;
    case 's': return 16;
    default: return 0;
    }
}

// Starting valence for step 4 of Derive, which then adjusts it for charge and bond order sum. An
// element that is not listed, such as iron (26), gets 0 and therefore no implicit hydrogens.
int DefaultValence(int z)
{
    switch (z) {
    case 1: case 3: case 9: case 11: case 17: case 19: case 35: case 37: case 53: case 55: case 81: case 85:
    case 87: return 1;
    case 4: case 8: case 12: case 16: case 20: case 30: case 34: case 38: case 50: case 52: case 56: case 84:
    case 88: return 2;
    case 5: case 7: case 13: case 15: case 21: case 31: case 33: case 39: case 44: case 45: case 57: case 59:
    case 60: case 61: case 64: case 65: case 66: case 67: case 68: case 69: case 71: case 89: return 3;
    case 6: case 14: case 22: case 32: case 40: case 72: case 90: return 4;
    case 73: return 5;
    case 27: case 42: case 74: return 6;
    case 75: return 7;
    default: return 0;
    }
}

// Elements not listed count as having no lone pairs, and that feeds the geometry step. A fluorine
// with one single bond has 0 pairs, 0 hydrogens and 1 bond, so it has one domain and gets
// kSmilesSingleClass.
int TableLonePairs(int z)
{
    switch (z) {
    case 7: case 15: return 1;
    case 8: case 16: return 2;
    default: return 0;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The null character belongs here because At returns it past the end of the text, so running out
// of text and meeting a blank or line end are handled alike.
bool IsEndOfSmiles(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A bond record while reading. from is the atom written before the bond's symbol.
struct Record {
    int atom1 = -1;
    // Stays -1 until Parse reads the next atom or PairRingClosures finds the other end of the ring
    // bond.
    int atom2 = -1;
    int code = kSmilesUnspecified;
    // 0 means an ordinary bond; ring numbers start at 1.
    int ringClosure = 0;
    int from = -1;
    // Set once the record is to become an entry in the bond array. Parse opens a record after each
    // atom before it knows whether another atom follows, and Derive drops those that never got
    // one.
    bool joined = false;
    int partner = -1; // the record a consumed ring-closure record merged into
};

// The message is a bare pointer, so it must be given one of the string constants above. The
// position counts within the expanded text that the Reader was given, not within the caller's
// original line.
struct Failure {
    const char* message;
    std::size_t position;
};

// Works in three stages: Parse walks the text and collects atoms and provisional bond records,
// PairRingClosures merges the two records of each ring bond, and Derive turns the records into the
// graph's bonds and fills in the computed fields. The position and the records are never reset, so
// one Reader serves for one parse.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    // On false, failure is filled in and the graph may already hold some atoms, so the caller
    // should discard it, as parseSmiles does.
    bool Parse(SmilesGraph& graph, Failure& failure);

private:
    // Reading past the end gives a null character, which lets the parser look one or two
    // characters ahead without checking the length.
    char At(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    // 1 an atom was read, 0 none here, -1 a bracketed atom failed.
    int ReadAtom(SmilesAtom& atom, Failure& failure);
    int ReadBracketAtom(SmilesAtom& atom, Failure& failure);
    // Returns a position and not a reference because a later push_back may move the records.
    int NewRecord(int atom1, int code)
    {
        Record r;
        r.atom1 = atom1;
        r.from = atom1;
        r.code = code;
        m_records.push_back(r);
        return static_cast<int>(m_records.size()) - 1;
    }
    // The stored index counts from 1 while the returned position counts from 0; the records and
    // bond lists use the position. m_slots grows in the same call so that m_slots[a] always
    // belongs to atoms[a].
    int AddAtom(SmilesGraph& graph, const SmilesAtom& atom)
    {
        graph.atoms.push_back(atom);
        graph.atoms.back().index = static_cast<int>(graph.atoms.size());
        m_slots.emplace_back();
        return static_cast<int>(graph.atoms.size()) - 1;
    }
    void PairRingClosures();
    void Derive(SmilesGraph& graph) const;

    // Held by reference, so the text must outlive the Reader; parseSmiles keeps the expanded
    // string in a local variable for that reason.
    const std::string& m_text;
    std::size_t m_pos = 0;
    std::vector<Record> m_records;
    // Positions of the ring-closure records in line order; PairRingClosures walks them from the
    // end.
    std::vector<int> m_ringRecords;
    std::vector<std::vector<int>> m_slots; // per atom, the records naming it in line order
};

int Reader::ReadAtom(SmilesAtom& atom, Failure& failure)
{
    const char c = At(m_pos);
    if (c == '[')
        return ReadBracketAtom(atom, failure);
    atom = SmilesAtom();
    // Must come before the single letters. Otherwise "Cl" would be read as carbon, and the 'l'
    // left behind would stop the parse.
    if ((c == 'B' && At(m_pos + 1) == 'r') || (c == 'C' && At(m_pos + 1) == 'l')) {
        atom.atomicNumber = c == 'B' ? 35 : 17;
        m_pos += 2;
        return 1;
    }
    // The test for the null character in the next condition is needed because strchr also finds
    // the terminator of its string, so the end of the text would otherwise pass as an atom. K, U,
    // V, W and Y are left out of the letters, so they are accepted only inside brackets.
    if (c == '*') {
        atom.atomicNumber = 113;
    } else if (std::strchr("BCFHINOPS", c) != nullptr && c != '\0') {
        atom.atomicNumber = OneLetter(c);
    } else if (AromaticLetter(c) != 0) {
        atom.atomicNumber = AromaticLetter(c);
        atom.aromatic = true;
    } else {
        return 0;
    }
    ++m_pos;
    return 1;
}

// Reads the parts in a fixed order: isotope, symbol, chirality, hydrogens, charge, closing
// bracket. All but the symbol and the bracket may be absent. A part written out of order is not
// recognised and ends in the missing-bracket failure, as in "[C+H]", where 'H' stands in the place
// of ']'.
int Reader::ReadBracketAtom(SmilesAtom& atom, Failure& failure)
{
    atom = SmilesAtom();
    ++m_pos;
    // Reports the position reached so far, which for a number out of range is just after the digit
    // that took it over the limit.
    const auto fail = [&](const char* message) {
        failure = {message, m_pos};
        return -1;
    };
    // Isotope: digits with an optional fraction.
    if (IsDigit(At(m_pos))) {
        double mass = 0;
        while (IsDigit(At(m_pos))) {
            mass = mass * 10 + (At(m_pos++) - '0');
            // Checked after each digit, so a long run of digits cannot grow without bound: "1000"
            // fails at its fourth digit. The fraction is added after this check, so 999.5 is
            // accepted.
            if (mass > kMaxIsotope)
                return fail(kBadIsotope);
        }
        // The point is consumed only if a digit follows. In "13.5" the 5 adds 5 * 0.1, which gives
        // 13.5.
        if (At(m_pos) == '.' && IsDigit(At(m_pos + 1))) {
            ++m_pos;
            double scale = 0.1;
            for (; IsDigit(At(m_pos)); ++m_pos, scale *= 0.1)
                mass += (At(m_pos) - '0') * scale;
        }
        atom.isotope = static_cast<float>(mass);
    }
    // Symbol.
    const char c = At(m_pos);
    const char next = At(m_pos + 1);
    if (c == '*') {
        // The bracketed star gets 0 where the bare star in ReadAtom gets 113; kNormal below lists
        // both.
        atom.atomicNumber = 0;
        ++m_pos;
    } else if (c == 's' && next == 'e') {
        atom.atomicNumber = 34;
        atom.aromatic = true;
        m_pos += 2;
    } else if (AromaticLetter(c) != 0) {
        atom.atomicNumber = AromaticLetter(c);
        atom.aromatic = true;
        ++m_pos;
    } else if (c >= 'A' && c <= 'Z' && ((next >= 'a' && next <= 'z') || OneLetter(c) == 0)) {
        // A capital followed by a small letter is always taken as a pair, so "[Sc]" is scandium
        // and not sulfur followed by something else. A capital that is no symbol by itself comes
        // here too, and "[A]" fails because "A]" is not in the table.
        const char symbol[3] = {c, next, '\0'};
        for (const TwoLetter& t : kTwoLetter) {
            if (std::strcmp(t.symbol, symbol) == 0)
                atom.atomicNumber = t.z;
        }
        if (atom.atomicNumber == 0)
            return fail(kIllegalSymbol);
        m_pos += 2;
    } else if (OneLetter(c) != 0) {
        atom.atomicNumber = OneLetter(c);
        ++m_pos;
    } else {
        return fail(kIllegalSymbol);
    }
    // Chirality.
    if (At(m_pos) == '@') {
        ++m_pos;
        // The default class stays when no two-letter tag follows the "@". Step 5 of Derive then
        // works out the geometry from the number of domains.
        atom.chiralClass = kSmilesDefault;
        static constexpr std::pair<const char*, int> kClasses[] = {
            {"TH", kSmilesTetrahedral}, {"AL", kSmilesAlleneLike}, {"SP", kSmilesPlanar},
            {"TB", kSmilesBipyramidal}, {"OH", kSmilesOctahedral}};
        for (const auto& [name, value] : kClasses) {
            if (At(m_pos) == name[0] && At(m_pos + 1) == name[1]) {
                atom.chiralClass = value;
                m_pos += 2;
                break;
            }
        }
        // A single "@" gives 1, "@@" gives 2, and a number gives itself, so "@TH2" and "@@" both
        // carry the value 2 and differ only in class.
        if (At(m_pos) == '@') {
            atom.chiralValue = 2;
            ++m_pos;
        } else if (IsDigit(At(m_pos))) {
            int value = 0;
            while (IsDigit(At(m_pos))) {
                value = value * 10 + (At(m_pos++) - '0');
                if (value > kMaxChiralValue)
                    return fail(kBadChirality);
            }
            atom.chiralValue = value;
        } else {
            atom.chiralValue = 1;
        }
    }
    // Hydrogens.
    if (At(m_pos) == 'H') {
        ++m_pos;
        atom.bracketHydrogens = 1;
        // Takes one digit at most: "H" gives 1 and "H3" gives 3. In "[CH12]" the '2' is left over
        // and fails the bracket test.
        if (IsDigit(At(m_pos)))
            atom.bracketHydrogens = At(m_pos++) - '0';
    }
    // Charge.
    if (At(m_pos) == '+' || At(m_pos) == '-') {
        const int sign = At(m_pos++) == '+' ? 1 : -1;
        if (IsDigit(At(m_pos))) {
            int value = At(m_pos++) - '0';
            // Takes two digits at most, so the value cannot exceed 99 before the range check.
            if (IsDigit(At(m_pos)))
                value = value * 10 + (At(m_pos++) - '0');
            atom.charge = sign * value;
        } else {
            atom.charge = sign;
            while (At(m_pos) == '+' && atom.charge <= kMaxCharge) {
                ++atom.charge;
                ++m_pos;
            }
            while (At(m_pos) == '-' && atom.charge >= -kMaxCharge) {
                --atom.charge;
                ++m_pos;
            }
        }
        if (atom.charge > kMaxCharge || atom.charge < -kMaxCharge)
            return fail(kBadCharge);
    }
    if (At(m_pos) != ']')
        return fail(kNoClosingBracket);
    ++m_pos;
    static constexpr int kNormal[] = {0, 5, 6, 7, 8, 9, 15, 16, 17, 35, 53, 113};
    // Set here only, so an atom written without brackets keeps whatever value SmilesAtom starts
    // with.
    atom.normalValence = std::find(std::begin(kNormal), std::end(kNormal), atom.atomicNumber) != std::end(kNormal);
    return 1;
}

// Each round of the outer loop handles one branch sign or one atom, then reads the bond symbols
// and ring numbers that follow it. current is the atom that the next bond starts from, and pending
// is the record waiting for its second atom. In "C(=O)N" the record opened after C is dropped at
// "(", a double one is opened and joined to O, and after ")" a fresh one from C is joined to N.
bool Reader::Parse(SmilesGraph& graph, Failure& failure)
{
    int current = -1;
    int pending = -1;
    std::vector<int> branches;
    for (;;) {
        const char c = At(m_pos);
        if (c == '(') {
            if (current < 0) {
                failure = {kBranchAtStart, m_pos};
                return false;
            }
            // Remembers the atom to return to at the matching ")". The record opened before the
            // "(" is abandoned because the bond symbol for the branch comes after the parenthesis.
            branches.push_back(current);
            pending = -1;
            ++m_pos;
        } else if (c == ')') {
            if (branches.empty()) {
                failure = {kUnbalanced, m_pos};
                return false;
            }
            current = branches.back();
            branches.pop_back();
            pending = -1;
            ++m_pos;
        } else {
            SmilesAtom atom;
            const int read = ReadAtom(atom, failure);
            if (read < 0)
                return false;
            if (read == 0) {
                // An empty line ends here and gives a graph without atoms, not a failure.
                if (IsEndOfSmiles(c))
                    break;
                failure = {kNoAtom, m_pos};
                return false;
            }
            const int hydrogens = atom.bracketHydrogens;
            const int index = AddAtom(graph, atom);
            if (pending >= 0) {
                // This reference must not be used after the block, since the hydrogen loop adds
                // records and may move them. That is why the loop looks its record up by position
                // each time.
                Record& r = m_records[static_cast<std::size_t>(pending)];
                r.atom2 = index;
                r.joined = true;
                // A "." still makes a joined record, and so an entry in the bond array, but stays
                // out of the slots. In "C.C" neither carbon has the other in its bond list.
                if (r.code != kSmilesNone) {
                    m_slots[static_cast<std::size_t>(r.atom1)].push_back(pending);
                    m_slots[static_cast<std::size_t>(index)].push_back(pending);
                }
                pending = -1;
            }
            // Bracket hydrogens become atoms of their own, placed right after their atom: "[CH3]C"
            // gives C, H, H, H, C. They enter the slots after the bond to the preceding atom and
            // before ring closures and later neighbours, which is the line order that step 6 of
            // Derive needs.
            for (int h = 0; h < hydrogens; ++h) {
                SmilesAtom hydrogen;
                hydrogen.atomicNumber = 1;
                const int hIndex = AddAtom(graph, hydrogen);
                const int rec = NewRecord(index, kSmilesSingle);
                m_records[static_cast<std::size_t>(rec)].atom2 = hIndex;
                m_records[static_cast<std::size_t>(rec)].joined = true;
                m_slots[static_cast<std::size_t>(index)].push_back(rec);
                m_slots[static_cast<std::size_t>(hIndex)].push_back(rec);
            }
            // Set to the atom that was read and not to its last hydrogen, so the next bond starts
            // from the right place.
            current = index;
        }
        // Bonds from the current atom: symbol, then an optional ring-closure number.
        for (;;) {
            int code = kSmilesUnspecified;
            switch (At(m_pos)) {
            case '-': code = kSmilesSingle; break;
            case '=': code = kSmilesDouble; break;
            case '#': code = kSmilesTriple; break;
            case ':': code = kSmilesAromatic; break;
            case '\\': code = kSmilesDown; break;
            case '/': code = kSmilesUp; break;
            case '.': code = kSmilesNone; break;
            default: break;
            }
            if (code != kSmilesUnspecified)
                ++m_pos;
            // 0 stands for no ring number. In "C12" the loop makes one ring record for 1 and one
            // for 2, then finds no number and opens the pending bond; "C%12" gives the single
            // number 12.
            int number = 0;
            if (IsDigit(At(m_pos))) {
                number = At(m_pos++) - '0';
            } else if (At(m_pos) == '%') {
                if (!IsDigit(At(m_pos + 1)) || !IsDigit(At(m_pos + 2))) {
                    failure = {kBadRingNumber, m_pos};
                    return false;
                }
                number = (At(m_pos + 1) - '0') * 10 + (At(m_pos + 2) - '0');
                m_pos += 3;
            }
            if (current < 0) {
                // A bond before any atom has nothing to start from.
                if (code != kSmilesUnspecified || number != 0) {
                    failure = {kNoAtom, m_pos};
                    return false;
                }
                break;
            }
            if (number == 0) {
                // Runs once for each atom or branch sign, even at the end of the text, where the
                // record simply stays unjoined.
                pending = NewRecord(current, code);
                break;
            }
            const int rec = NewRecord(current, code);
            m_records[static_cast<std::size_t>(rec)].ringClosure = number;
            m_records[static_cast<std::size_t>(rec)].joined = true;
            m_ringRecords.push_back(rec);
            // Entered in the slot now, before the partner is known, so the ring bond keeps its
            // place in the line order of this atom's neighbours.
            m_slots[static_cast<std::size_t>(current)].push_back(rec);
        }
        if (IsEndOfSmiles(At(m_pos)))
            break;
    }
    PairRingClosures();
    // The name: whatever follows the blanks after the line.
    std::size_t p = m_pos;
    // Only line ends are cut from the back of the name; blanks within or after it stay, so "
    // ethane \n" gives "ethane ".
    while (At(p) == ' ' || At(p) == '\t')
        ++p;
    if (p < m_text.size()) {
        std::size_t end = m_text.size();
        while (end > p && (m_text[end - 1] == '\n' || m_text[end - 1] == '\r'))
            --end;
        graph.name = m_text.substr(p, end - p);
        graph.hasName = true;
    }
    Derive(graph);
    return true;
}

// Walks the ring records backwards. The later record of a pair is met first, waits in open, and
// becomes the real bond once the earlier one turns up; the earlier one is turned into a
// kSmilesNone record that points to it. In "C1CC1" the record made at the third carbon gets the
// first carbon as its atom2.
void Reader::PairRingClosures()
{
    std::array<int, kRingNumbers> open;
    open.fill(-1);
    for (auto it = m_ringRecords.rbegin(); it != m_ringRecords.rend(); ++it) {
        Record& r = m_records[static_cast<std::size_t>(*it)];
        int& slot = open[static_cast<std::size_t>(r.ringClosure)];
        if (slot < 0) {
            slot = *it;
            continue;
        }
        Record& entered = m_records[static_cast<std::size_t>(slot)];
        entered.atom2 = r.atom1;
        // A symbol at the earlier end wins over one at the later end; if only the later end has
        // one, it stays. from moves along with the symbol because "/" and "\" are read relative to
        // the atom they were written after.
        if (r.code != kSmilesUnspecified) {
            entered.code = r.code;
            entered.from = r.atom1;
        }
        // A ring closed on its own atom is no bond.
        if (entered.atom1 == entered.atom2)
            entered.code = kSmilesNone;
        r.code = kSmilesNone;
        r.partner = slot;
        // Frees the number, so it can serve again for another ring, as in "C1CC1C1CC1".
        slot = -1;
    }
}

// The steps build on each other: the ring flags need the bond lists, the bond order sums need the
// default codes of step 3, the geometry needs the lone pairs and hydrogens of step 4, and the
// stereo of step 6 needs the geometry. Moving a step ahead of its input would give wrong values
// without any failure.
void Reader::Derive(SmilesGraph& graph) const
{
    // The bond array: the record made last first.
    std::vector<int> position(m_records.size(), -1);
    // In "CCC" the bond between the second and third atom comes first, at position 0 with index 1.
    // position maps a record to its place in the bond array, or to -1 if it was dropped.
    for (int i = static_cast<int>(m_records.size()) - 1; i >= 0; --i) {
        const Record& r = m_records[static_cast<std::size_t>(i)];
        if (!r.joined)
            continue;
        SmilesBond b;
        b.index = static_cast<int>(graph.bonds.size()) + 1;
        b.atom1 = r.atom1;
        b.atom2 = r.atom2;
        b.code = r.code;
        b.ringClosure = r.ringClosure;
        position[static_cast<std::size_t>(i)] = static_cast<int>(graph.bonds.size());
        graph.bonds.push_back(b);
    }
    auto& atoms = graph.atoms;
    auto& bonds = graph.bonds;
    // Sends a merged ring record to its partner's bond, so that both ends of a ring list the same
    // entry. In "C1CC1" the slots of the first and the third carbon both lead to the bond at
    // position 0.
    const auto bondOf = [&](int rec) {
        const Record& r = m_records[static_cast<std::size_t>(rec)];
        return r.partner >= 0 ? position[static_cast<std::size_t>(r.partner)] : position[static_cast<std::size_t>(rec)];
    };

    // 1. Bond lists of real bonds: by the other atom's index, or in line order at stereo centres.
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        SmilesAtom& atom = atoms[a];
        const int self = static_cast<int>(a);
        for (int rec : m_slots[a]) {
            const int b = bondOf(rec);
            if (b >= 0 && bonds[static_cast<std::size_t>(b)].IsReal())
                atom.bonds.push_back(b);
        }
        // Stereo centres keep the line order because "@" and "@@" are defined by it; sorting them
        // would lose the handedness.
        if (atom.chiralValue == 0) {
            std::stable_sort(atom.bonds.begin(), atom.bonds.end(), [&](int x, int y) {
                return bonds[static_cast<std::size_t>(x)].Other(self) < bonds[static_cast<std::size_t>(y)].Other(self);
            });
        }
        atom.completeBonds = static_cast<int>(atom.bonds.size());
    }

    // 2. Ring flags: strip terminal atoms until none is left.
    std::vector<int> count(atoms.size());
    std::deque<int> leaves;
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        count[a] = static_cast<int>(atoms[a].bonds.size());
        if (count[a] == 1)
            leaves.push_back(static_cast<int>(a));
    }
    while (!leaves.empty()) {
        const int a = leaves.front();
        leaves.pop_front();
        // An atom can lose its last bond while it waits in the queue. In "CC" both atoms are
        // queued, and stripping the first takes the second from 1 to 0.
        if (count[static_cast<std::size_t>(a)] != 1)
            continue;
        count[static_cast<std::size_t>(a)] = 0;
        for (int b : atoms[static_cast<std::size_t>(a)].bonds) {
            const int other = bonds[static_cast<std::size_t>(b)].Other(a);
            if (count[static_cast<std::size_t>(other)] > 0) {
                if (--count[static_cast<std::size_t>(other)] == 1)
                    leaves.push_back(other);
                // An atom with a count of 1 has exactly one neighbour left that is not stripped,
                // so the search can stop at the first one with a count above 0.
                break;
            }
        }
    }
    for (std::size_t a = 0; a < atoms.size(); ++a)
        atoms[a].ring = count[a] >= 1;

    // 3. Default bond codes.
    for (SmilesBond& b : bonds) {
        if (b.code != kSmilesUnspecified)
            continue;
        // The atom tests guard the lookups, since a ring record that found no partner keeps atom2
        // at -1. "cc" gets an aromatic bond here and "Cc" a single one.
        const bool aromatic = b.atom1 >= 0 && b.atom2 >= 0 && atoms[static_cast<std::size_t>(b.atom1)].aromatic &&
                              atoms[static_cast<std::size_t>(b.atom2)].aromatic;
        b.code = aromatic ? kSmilesAromatic : kSmilesSingle;
    }

    // 4. Lone pairs, bond order sums and implicit hydrogens.
    for (SmilesAtom& atom : atoms) {
        const int z = atom.atomicNumber;
        const int q = atom.charge;
        int lp = TableLonePairs(z);
        if (q == -1)
            ++lp;
        else if (q == 1 && lp > 0)
            --lp;
        int e = 0;
        bool anyAromatic = false;
        for (int b : atom.bonds) {
            switch (bonds[static_cast<std::size_t>(b)].code) {
            case kSmilesSingle: case kSmilesDown: case kSmilesUp: e += 1; break;
            case kSmilesDouble: e += 2; break;
            case kSmilesTriple: e += 3; break;
            case kSmilesAromatic: e += 1; anyAromatic = true; break;
            default: break;
            }
        }
        // Each aromatic bond counts 1 and the atom gets one more in total. A benzene carbon has 2
        // + 1 = 3 against a valence of 4, which leaves one implicit hydrogen.
        if (anyAromatic)
            e += 1;
        if (atom.bracketHydrogens > 0)
            e += atom.bracketHydrogens;
        // For some elements the valence rises with the bonds already present. The sulfur in
        // "CS(=O)(=O)C" has a sum of 6 and gets valence 6, so no hydrogen; in "CS" the sum is 1,
        // the valence stays 2 and one hydrogen is added.
        int v = DefaultValence(z);
        switch (z) {
        case 5: if (q == -1) v = 4; break;
        case 6: if (q == 1 || q == -1) v = 3; break;
        case 7: v = q == 1 ? 4 : q == -1 ? 2 : e > 3 ? 5 : v; break;
        case 8: case 34: if (q == -1) v = 1; else if (q == 1) v = 3; break;
        case 9: case 17: case 35: if (q == -1) v = 0; break;
        case 53: if (q == -1 || q == 1) v = 0; break;
        case 13: if (q == -1) v = 2; else if (q == 3) v = 0; break;
        case 15: v = q == 1 ? 4 : e > 3 ? 5 : v; break;
        case 16:
            if (atom.aromatic) v = 0;
            else if (q == -1) v = 1;
            else if (q == 1) v = 2;
            else if (e > 4) v = 6;
            else if (e > 2) v = 4;
            break;
        case 50: v = q == 1 ? 3 : e > 2 ? 4 : v; break;
        case 81: if (e > 1) v = 3; break;
        default: break;
        }
        atom.lonePairs = lp;
        atom.bondOrderSum = e;
        atom.implicitHydrogens = (z == 16 && atom.aromatic) ? 0 : std::max(v - e, 0);
    }

    // 5. Geometry classes.
    const auto domains = [](const SmilesAtom& atom) {
        return atom.lonePairs + atom.implicitHydrogens + static_cast<int>(atom.bonds.size());
    };
    // Aromatic and triple bonds set both ends outright, while a double bond does so only below
    // four domains. Each carbon of "C=C" has 1 bond and 2 implicit hydrogens, so 3 domains, and
    // becomes trigonal.
    for (const SmilesBond& b : bonds) {
        if (!b.IsReal())
            continue;
        SmilesAtom& a1 = atoms[static_cast<std::size_t>(b.atom1)];
        SmilesAtom& a2 = atoms[static_cast<std::size_t>(b.atom2)];
        if (b.code == kSmilesAromatic) {
            a1.geometry = a2.geometry = kSmilesTrigonal;
        } else if (b.code == kSmilesTriple) {
            a1.geometry = a2.geometry = kSmilesLinear;
        } else if (b.code == kSmilesDouble) {
            if (domains(a1) < 4) a1.geometry = kSmilesTrigonal;
            if (domains(a2) < 4) a2.geometry = kSmilesTrigonal;
        }
    }
    for (SmilesAtom& atom : atoms) {
        if (atom.geometry != kSmilesUnspecifiedClass)
            continue;
        // Depends on the numeric order of the class constants. kSmilesDefault has to lie outside
        // this range, so that a plain "@" falls through to the domain count.
        if (atom.chiralClass >= kSmilesTetrahedral && atom.chiralClass <= kSmilesOctahedral) {
            atom.geometry = atom.chiralClass;
            continue;
        }
        static constexpr int kByDomains[] = {kSmilesUnknownClass, kSmilesSingleClass, kSmilesLinear, kSmilesTrigonal,
                                             kSmilesTetrahedral, kSmilesBipyramidal, kSmilesOctahedral};
        // Indexes the table directly: the oxygen of water has 2 lone pairs and 2 hydrogens, so 4
        // domains, and is tetrahedral. More than six domains leave the class unspecified.
        const int d = domains(atom);
        atom.geometry = d >= 0 && d <= 6 ? kByDomains[d] : kSmilesUnspecifiedClass;
    }

    // 6. Tetrahedral stereo: "@" turns the line order of the first two neighbours around.
    for (SmilesAtom& atom : atoms) {
        if (atom.chiralValue <= 0)
            continue;
        if (atom.geometry == kSmilesTetrahedral) {
            // After this swap both marks share one convention for reading the bond list. For
            // "N[C@](F)(Cl)Br" the neighbours N, F, Cl, Br become F, N, Cl, Br, while with "@@"
            // they stay in line order.
            if (atom.chiralValue == 1 && atom.bonds.size() >= 2)
                std::swap(atom.bonds[0], atom.bonds[1]);
        } else if (atom.chiralValue > 2) {
            graph.warnings.push_back(std::string("WARNING: did not do stereochemistry: ") +
                                     SmilesClassName(atom.geometry) + " " + std::to_string(atom.chiralValue));
        }
    }

    // 7. Double-bond stereo. A "/" or "\" says on which side its later atom lies as the line runs
    // from the earlier atom; relative to the double-bond atom that flips with the direction.
    std::vector<int> from(bonds.size(), -1);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (position[i] >= 0)
            from[static_cast<std::size_t>(position[i])] = m_records[i].from;
    }
    // Returns 1 or -1 for the side on which the first marked neighbour lies, and 0 if no other
    // bond of the atom is marked. neighbour is set only in the first case.
    const auto side = [&](int atom, int self, int& neighbour) {
        for (int b : atoms[static_cast<std::size_t>(atom)].bonds) {
            const SmilesBond& s = bonds[static_cast<std::size_t>(b)];
            if (b == self || (s.code != kSmilesUp && s.code != kSmilesDown))
                continue;
            neighbour = s.Other(atom);
            const int up = s.code == kSmilesUp ? 1 : -1;
            return from[static_cast<std::size_t>(b)] == atom ? up : -up;
        }
        return 0;
    };
    for (std::size_t i = 0; i < bonds.size(); ++i) {
        SmilesBond& b = bonds[i];
        b.cisTrans = kSmilesNoCisTrans;
        if (!b.IsReal() || (b.code != kSmilesDouble && b.code != kSmilesAromatic))
            continue;
        if (atoms[static_cast<std::size_t>(b.atom1)].completeBonds < 2 ||
            atoms[static_cast<std::size_t>(b.atom2)].completeBonds < 2)
            continue;
        int ref1 = -1;
        int ref2 = -1;
        const int s1 = side(b.atom1, static_cast<int>(i), ref1);
        const int s2 = side(b.atom2, static_cast<int>(i), ref2);
        if (s1 == 0 || s2 == 0)
            continue;
        // In "F/C=C/F" the first "/" starts at F, so the sign is turned to -1, while the second
        // starts at the carbon and gives 1; the sides differ and the bond is trans. "F/C=C\F"
        // gives -1 twice and is cis.
        b.cisTrans = s1 == s2 ? kSmilesCis : kSmilesTrans;
        b.cisTransRef1 = ref1;
        b.cisTransRef2 = ref2;
    }
}

} // namespace

const char* SmilesClassName(int value)
{
    switch (value) {
    case kSmilesUnspecifiedClass: return "Unspecified";
    case kSmilesDefault: return "Default";
    case kSmilesTetrahedral: return "Tetrahedral";
    case kSmilesAlleneLike: return "Allene-like";
    case kSmilesPlanar: return "Planar";
    case kSmilesBipyramidal: return "Bipyramidal";
    case kSmilesOctahedral: return "Octahedral";
    case kSmilesLinear: return "Linear";
    case kSmilesTrigonal: return "Trigonal";
    case kSmilesSingleClass: return "Single";
    default: return "Unknown";
    }
}

// Expands in one pass from left to right. "C,3" becomes "CCC", and "{XCC}X,2" defines X as "CC"
// and gives "CCCC". On failure message is set and out may hold a partial result.
bool ExpandSmilesMacros(const std::string& line, std::string& out, std::string& message)
{
    out.clear();
    const std::size_t space = line.find(' ');
    const std::size_t head = space == std::string::npos ? line.size() : space;
    // Looks only ahead of the first space, so a comma in the name, as in "CC 1,2-x", does not
    // start an expansion. A comma after a tab does reach the code below, but that copies
    // everything from the tab on unchanged, with the same result.
    if (line.find_first_of(",{") >= head) {
        if (line.size() > kSmilesMaxExpanded) {
            message = kTooLong;
            return false;
        }
        out = line;
        return true;
    }
    std::array<std::string, 256> macros;
    std::array<bool, 256> defined{};
    // The cast keeps the index within 0 to 255; a plain char may be negative.
    const auto key = [](char c) { return static_cast<unsigned char>(c); };
    bool tooLong = false;
    const auto put = [&](std::string& into, char c, bool replace) {
        if (replace && defined[key(c)])
            into += macros[key(c)];
        else
            into += c;
        // Tested after every append, for macro bodies as well as for the output, so nested macros
        // cannot multiply the text far beyond the limit before the loops stop.
        if (into.size() > kSmilesMaxExpanded)
            tooLong = true;
    };
    // ",n": the count after the comma; stops growing once it alone passes the limit.
    const auto readCount = [&](std::size_t& i) {
        std::size_t n = 0;
        while (i < line.size() && IsDigit(line[i])) {
            // The remaining digits are still consumed. The cap prevents overflow and also bounds
            // the loop in repeat when the macro is empty, since its text then never grows and
            // tooLong is never set.
            if (n <= kSmilesMaxExpanded)
                n = n * 10 + static_cast<std::size_t>(line[i] - '0');
            ++i;
        }
        return n;
    };
    const auto repeat = [&](std::string& into, char previous, bool hasPrevious, std::size_t n, bool replace) {
        // The character itself was already written once, so a count of n adds n - 1 copies. Counts
        // of 0 and 1 add nothing, and a comma with nothing before it has no effect.
        if (!hasPrevious || n < 2)
            return;
        for (std::size_t k = 1; k < n && !tooLong; ++k)
            put(into, previous, replace);
    };
    std::size_t i = 0;
    char previous = 0;
    bool hasPrevious = false;
    while (i < line.size() && !tooLong) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            // From the first blank on, the rest is copied as it stands, and the name counts
            // towards the length limit.
            out.append(line, i, std::string::npos);
            tooLong = out.size() > kSmilesMaxExpanded;
            break;
        }
        if (c == '{') {
            std::size_t depth = 0;
            while (i < line.size() && line[i] == '{') {
                ++depth;
                ++i;
            }
            // The number of opening braces tells how many definitions follow, each ended by its
            // own "}". In "{{XC}YXX}Y" the depth is 2: X becomes "C", then Y becomes "CC", and the
            // final Y writes "CC".
            for (std::size_t d = 0; d < depth && i < line.size() && !tooLong; ++d) {
                const char name = line[i++];
                std::string text;
                char textPrevious = 0;
                bool textHasPrevious = false;
                while (i < line.size() && line[i] != '}' && !tooLong) {
                    if (line[i] == ',') {
                        ++i;
                        repeat(text, textPrevious, textHasPrevious, readCount(i), true);
                        continue;
                    }
                    textPrevious = line[i];
                    textHasPrevious = true;
                    // Names in a body are replaced while it is being defined, so a macro stores
                    // finished text. It can use only macros defined earlier, and redefining one of
                    // those later does not change it.
                    put(text, line[i++], true);
                }
                if (i < line.size())
                    ++i;
                macros[key(name)] = std::move(text);
                defined[key(name)] = true;
            }
            continue;
        }
        if (c == ',') {
            ++i;
            repeat(out, previous, hasPrevious, readCount(i), true);
            continue;
        }
        put(out, c, true);
        previous = c;
        hasPrevious = true;
        ++i;
    }
    if (tooLong) {
        message = kTooLong;
        return false;
    }
    return true;
}

// Returns null on failure. With kSmilesNoParse it also returns null but leaves error untouched, so
// callers cannot take null alone as a sign that error was filled. error may be null.
std::unique_ptr<SmilesGraph> parseSmiles(const std::string& line, int code, SmilesError* error)
{
    const auto record = [&](const std::string& text, std::size_t position, const char* message) {
        if (error != nullptr)
            *error = {text, position, message};
    };
    if (code == kSmilesNoParse)
        return nullptr;
    if (code != kParseSmiles) {
        record(line, 0, kIllegalCode);
        return nullptr;
    }
    std::string expanded;
    std::string message;
    if (!ExpandSmilesMacros(line, expanded, message)) {
        // A failed expansion reports the original line at position 0, while a failed parse below
        // reports the expanded text, because its position refers to that text.
        record(line, 0, message.c_str());
        return nullptr;
    }
    auto graph = std::make_unique<SmilesGraph>();
    graph->parserCode = code;
    Reader reader(expanded);
    Failure failure{nullptr, 0};
    if (!reader.Parse(*graph, failure)) {
        record(expanded, failure.position, failure.message);
        return nullptr;
    }
    return graph;
}

} // namespace Halcyne
