// Gasteiger charges of atoms: implicit hydrogens, the working table, and the results.
#include "datamodel/structure/molecule/GasteigerCharge.h"

#include "core/Rational.h"
#include "datamodel/object/OidNumbers.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <utility>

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
    Calculate(std::move(atoms), set);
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
    Calculate(std::move(atoms), set);
}

GasteigerCharge::~GasteigerCharge() = default;

void GasteigerCharge::Calculate(std::vector<Atom*> atoms, bool set)
{
    const int n = static_cast<int>(atoms.size());
    m_numAtoms = n;
    m_index.clear();
    m_indexed = false;
    const auto at = [](int k) { return static_cast<std::size_t>(k); };

    // Implicit hydrogens: what the element's common oxidation state, the formal charge and the
    // "nLP" marker ask for beyond the valence the bonds use. A small molecule's arrays stay on
    // the frame: a file of one-atom models asks for charges once a model.
    std::array<std::byte, 256> near;
    std::pmr::monotonic_buffer_resource arena(near.data(), near.size());
    std::pmr::vector<uint8_t> implicit(atoms.size(), 0, &arena);
    std::pmr::vector<bool> nLP(atoms.size(), false, &arena);
    std::size_t bondSlots = 0;
    uint32_t lowest = std::numeric_limits<uint32_t>::max(), highest = 0;
    for (int k = 0; k < n; ++k) {
        Atom* atom = atoms[at(k)];
        lowest = std::min(lowest, atom->GetOID());
        highest = std::max(highest, atom->GetOID());
        double contribution = 0;
        for (int i = 0; i < atom->GetNumBonds(); ++i)
            contribution += atom->GetBond(i)->GetValenceContribution(atom);
        bondSlots += static_cast<std::size_t>(atom->GetNumBonds());
        const int used = static_cast<int>(contribution + 0.9);
        const int charge = std::clamp(atom->GetFormalCharge().GetNumerator(), -2, 2);
        nLP[at(k)] = atom->HasProperty("nLP");
        const Element* element = atom->GetElement();
        const int state = element != nullptr ? element->GetCommonOxidationState() : 0;
        implicit[at(k)] = static_cast<uint8_t>(std::clamp(state + charge + (nLP[at(k)] ? 1 : 0) - used, 0, 255));
    }
    // Each atom's place by identifier, for its neighbours to find; an atom listed twice answers
    // its last place. The objects' scratch words stay the callers'.
    OidNumbers places = n > 0 ? OidNumbers(lowest, highest, atoms.size()) : OidNumbers();
    for (int k = 0; k < n; ++k)
        places.Set(atoms[at(k)]->GetOID(), k);
    const auto indexOf = [&atoms, &places](const Object* attached) {
        const int k = attached != nullptr ? places.Find(attached->GetOID()) : OidNumbers::kNone;
        return k >= 0 && atoms[static_cast<std::size_t>(k)] == attached ? k : -1;
    };

    {
        GasteigerTable table;
        long entries = n;
        for (const int count : implicit)
            entries += count;
        table.Reserve(static_cast<int>(std::min<long>(entries, std::numeric_limits<int>::max())));
        table.ReserveLinks(bondSlots + 2 * static_cast<std::size_t>(entries - n));
        for (int k = 0; k < n; ++k)
            table.AddEntry(atoms[at(k)]->GetAtomicNumber(), nLP[at(k)]);
        for (int k = 0; k < n; ++k) {
            for (int h = 0; h < implicit[at(k)]; ++h)
                table.AddEntry(1, false);
        }
        // Entry by entry, so that the table files the links as they come: each atom's bonds within
        // the set and then its implicit hydrogens, and after the atoms each hydrogen's one link.
        int hydrogen = n;
        for (int k = 0; k < n; ++k) {
            const Atom* atom = atoms[at(k)];
            for (int i = 0; i < atom->GetNumBonds(); ++i) {
                const int found = indexOf(atom->GetAttached(i));
                if (found >= 0)
                    table.AddNeighbor(k, found, GasteigerBondCode(atom->GetBond(i)->GetType()));
            }
            for (int h = 0; h < implicit[at(k)]; ++h)
                table.AddNeighbor(k, hydrogen++, GasteigerTable::SingleCode);
        }
        hydrogen = n;
        for (int k = 0; k < n; ++k) {
            for (int h = 0; h < implicit[at(k)]; ++h)
                table.AddNeighbor(hydrogen++, k, GasteigerTable::SingleCode);
        }
        places = OidNumbers(); // not needed beside the iteration's arrays

        table.Equalize();
        m_lowest = table.GetLowest();
        m_highest = table.GetHighest();
        m_total = table.GetTotal();
        // Each atom's charge with its implicit hydrogens' folded in, in their order.
        m_charges.assign(atoms.size(), 0.0);
        hydrogen = n;
        for (int k = 0; k < n; ++k) {
            double charge = table.GetCharge(k);
            for (int h = 0; h < implicit[at(k)]; ++h)
                charge += table.GetCharge(hydrogen++);
            m_charges[at(k)] = charge;
            if (set)
                atoms[at(k)]->SetCharge(charge);
        }
    }
    m_atoms = std::move(atoms);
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
