// Gasteiger charges of atoms: implicit hydrogens, the working table, and the results.
#include "datamodel/structure/molecule/GasteigerCharge.h"

#include "core/Rational.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

#include <algorithm>
#include <limits>

namespace Halcyne {

namespace {

int GasteigerBondCode(Bond::BondType type)
{
    switch (type) {
    case Bond::Double: return GasteigerTable::DoubleCode;
    case Bond::Aromatic:
    case Bond::PartialDouble: return GasteigerTable::AromaticCode;
    case Bond::Triple: return GasteigerTable::TripleCode;
    default: return GasteigerTable::SingleCode;
    }
}

} // namespace

GasteigerCharge::GasteigerCharge(Object* root, bool set)
{
    std::vector<Atom*> atoms;
    if (root != nullptr) {
        DescendentIterator it(root, Atom::classType, false);
        for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
            atoms.push_back(static_cast<Atom*>(o));
    }
    Calculate(atoms, set);
}

GasteigerCharge::GasteigerCharge(const OrdCollection* collection, bool set)
{
    std::vector<Atom*> atoms;
    if (collection != nullptr) {
        for (int i = 0; i < collection->GetSize(); ++i) {
            Object* o = collection->GetAt(i);
            if (o != nullptr && o->IsA(Atom::classType))
                atoms.push_back(static_cast<Atom*>(o));
        }
    }
    Calculate(atoms, set);
}

GasteigerCharge::~GasteigerCharge() = default;

void GasteigerCharge::Calculate(const std::vector<Atom*>& atoms, bool set)
{
    const int n = static_cast<int>(atoms.size());
    m_numAtoms = n;
    m_atoms.assign(atoms.begin(), atoms.end());
    m_index.clear();
    m_indexed = false;

    // Implicit hydrogens: what the element's common oxidation state, the formal charge and the
    // "nLP" marker ask for beyond the valence the bonds use.
    std::vector<int> implicit(atoms.size(), 0);
    std::vector<bool> nLP(atoms.size(), false);
    // The scratch words go back as they were once the charges are known: left set, they would
    // keep a word per object alive beside a million atoms after every import.
    std::vector<void*> scratch(atoms.size(), nullptr);
    for (int k = 0; k < n; ++k) {
        Atom* atom = atoms[static_cast<std::size_t>(k)];
        double contribution = 0;
        for (int i = 0; i < atom->GetNumBonds(); ++i)
            contribution += atom->GetBond(i)->GetValenceContribution(atom);
        const int used = static_cast<int>(contribution + 0.9);
        const int charge = std::clamp(atom->GetFormalCharge().GetNumerator(), -2, 2);
        nLP[static_cast<std::size_t>(k)] = atom->HasProperty("nLP");
        const Element* element = atom->GetElement();
        const int state = element != nullptr ? element->GetCommonOxidationState() : 0;
        implicit[static_cast<std::size_t>(k)] = std::max(state + charge + (nLP[static_cast<std::size_t>(k)] ? 1 : 0) - used, 0);
        // The temporary data carries the index, as other code of the system expects.
        scratch[static_cast<std::size_t>(k)] = atom->GetTempData();
        atom->SetTempData(reinterpret_cast<void*>(static_cast<intptr_t>(k)), false);
    }
    // A neighbour's index is its scratch word, when the atom at that index is the neighbour; a
    // neighbour outside the set may hold any word. An atom listed twice answers its last place.
    const auto indexOf = [&atoms, n](const Atom* atom) {
        const intptr_t k = reinterpret_cast<intptr_t>(atom->GetTempData());
        return k >= 0 && k < n && atoms[static_cast<std::size_t>(k)] == atom ? static_cast<int>(k) : -1;
    };

    GasteigerTable table;
    long entries = n;
    for (const int count : implicit)
        entries += count;
    table.Reserve(static_cast<int>(std::min<long>(entries, std::numeric_limits<int>::max())));
    for (int k = 0; k < n; ++k)
        table.AddEntry(atoms[static_cast<std::size_t>(k)]->GetAtomicNumber(), nLP[static_cast<std::size_t>(k)]);
    std::vector<int> firstHydrogen(atoms.size(), 0);
    for (int k = 0; k < n; ++k) {
        firstHydrogen[static_cast<std::size_t>(k)] = table.GetSize();
        for (int h = 0; h < implicit[static_cast<std::size_t>(k)]; ++h)
            table.AddEntry(1, false);
    }
    for (int k = 0; k < n; ++k) {
        const Atom* atom = atoms[static_cast<std::size_t>(k)];
        for (int i = 0; i < atom->GetNumBonds(); ++i) {
            const Object* attached = atom->GetAttached(i);
            const int found = attached != nullptr && attached->IsA(Atom::classType)
                                  ? indexOf(static_cast<const Atom*>(attached))
                                  : -1;
            if (found >= 0)
                table.AddNeighbor(k, found, GasteigerBondCode(atom->GetBond(i)->GetType()));
        }
        for (int h = 0; h < implicit[static_cast<std::size_t>(k)]; ++h) {
            const int entry = firstHydrogen[static_cast<std::size_t>(k)] + h;
            table.AddNeighbor(k, entry, GasteigerTable::SingleCode);
            table.AddNeighbor(entry, k, GasteigerTable::SingleCode);
        }
    }

    table.Equalize();
    m_lowest = table.GetLowest();
    m_highest = table.GetHighest();
    m_total = table.GetTotal();
    m_charges.resize(static_cast<std::size_t>(table.GetSize()));
    for (int i = 0; i < table.GetSize(); ++i)
        m_charges[static_cast<std::size_t>(i)] = table.GetCharge(i);
    for (int k = 0; k < n; ++k) {
        for (int h = 0; h < implicit[static_cast<std::size_t>(k)]; ++h)
            m_charges[static_cast<std::size_t>(k)] += m_charges[static_cast<std::size_t>(firstHydrogen[static_cast<std::size_t>(k)] + h)];
        if (set)
            atoms[static_cast<std::size_t>(k)]->SetCharge(m_charges[static_cast<std::size_t>(k)]);
    }
    // Backwards, so that an atom listed twice gets its own word back.
    for (int k = n - 1; k >= 0; --k)
        atoms[static_cast<std::size_t>(k)]->SetTempData(scratch[static_cast<std::size_t>(k)], false);
}

double GasteigerCharge::GetCharge(const Atom* atom) const
{
    if (!m_indexed) {
        m_index.reserve(m_atoms.size());
        for (std::size_t k = 0; k < m_atoms.size(); ++k)
            m_index[m_atoms[k]] = static_cast<int>(k);
        m_indexed = true;
    }
    const auto found = m_index.find(atom);
    return found != m_index.end() ? m_charges[static_cast<std::size_t>(found->second)] : 0.0;
}

void GasteigerCharge::GetMinMaxCharge(float& lowest, float& highest) const
{
    lowest = static_cast<float>(m_lowest);
    highest = static_cast<float>(m_highest);
}

void GasteigerCharge::GetTotalCharge(float& total) const
{
    total = static_cast<float>(m_total);
}

} // namespace Halcyne
