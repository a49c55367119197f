// PDBSerialMap: the atoms of a PDB import by serial, for CONECT. Files number their atoms from 1
// upwards, so a table indexed by serial holds nearly all of them without a node per atom; a
// serial far beyond the atoms stored so far (or negative) goes to a hash map instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class Atom;

class PDBSerialMap {
public:
    void Reserve(std::size_t atoms) { m_table.reserve(atoms + 1); }

    // The atom of the serial from now on; a later atom of the same serial replaces it.
    void Set(int serial, Atom* atom)
    {
        ++m_count;
        if (serial >= 0 && static_cast<std::size_t>(serial) < TableLimit()) {
            if (static_cast<std::size_t>(serial) >= m_table.size())
                m_table.resize(static_cast<std::size_t>(serial) + 1, nullptr);
            m_table[static_cast<std::size_t>(serial)] = atom;
        } else {
            m_others[serial] = atom;
        }
    }

    // The atom last set for the serial, or null.
    Atom* Find(int serial) const
    {
        if (serial >= 0 && static_cast<std::size_t>(serial) < m_table.size() && m_table[static_cast<std::size_t>(serial)])
            return m_table[static_cast<std::size_t>(serial)];
        const auto it = m_others.find(serial);
        return it != m_others.end() ? it->second : nullptr;
    }

    // No serial maps to an atom any more; the memory stays for the next entry's atoms.
    void Forget()
    {
        m_table.clear();
        m_others.clear();
        m_count = 0;
    }

    // Gives the memory back: the importer outlives its file, and the table is a word per atom.
    void Clear()
    {
        std::vector<Atom*>().swap(m_table);
        std::unordered_map<int, Atom*>().swap(m_others);
        m_count = 0;
    }

private:
    // The table grows at most to twice the atoms set, plus a margin for a sparse start.
    std::size_t TableLimit() const { return std::max(m_table.size(), 2 * m_count + kMargin); }

    static constexpr std::size_t kMargin = 4096;
    std::vector<Atom*> m_table;
    std::unordered_map<int, Atom*> m_others;
    std::size_t m_count = 0;
};

} // namespace Halcyne
