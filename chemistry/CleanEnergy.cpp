// The clean-up's energy book and stopwatches.
#include "chemistry/CleanEnergy.h"

#include <ctime>
#include <numeric>

namespace Halcyne {

void CleanEnergy::SetNumMolecules(int n)
{
    // Clamping comes before the cast: -1 converted to an unsigned size would request an enormous
    // array.
    m_numMolecules = n < 0 ? 0 : n;
    const auto size = static_cast<std::size_t>(m_numMolecules);
    for (std::vector<double>* terms : {&m_bond, &m_angle, &m_torsion, &m_vdw, &m_electrostatic})
        terms->assign(size, 0.0);
}

void CleanEnergy::Initialize(int cycle)
{
    m_cycle = cycle;
    // Zeroes the entries but keeps the array sizes, so SetNumMolecules must have run before
    // energies are added.
    for (std::vector<double>* terms : {&m_bond, &m_angle, &m_torsion, &m_vdw, &m_electrostatic})
        std::fill(terms->begin(), terms->end(), 0.0);
}

double CleanEnergy::GetTotalEnergy(int molecule) const
{
    const std::size_t i = Slot(molecule);
    return m_bond[i] + m_angle[i] + m_torsion[i] + m_vdw[i] + m_electrostatic[i];
}

double CleanEnergy::GetTotalEnergy() const
{
    double total = 0.0;
    for (int i = 0; i < m_numMolecules; ++i)
        total += GetTotalEnergy(i);
    return total;
}

double CleanEnergy::Sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

void CleanTime::Initialize()
{
    for (int k = 0; k < NumKinds; ++k)
        m_accumulated[k] = m_start[k] = 0.0;
}

void CleanTime::Start(EType kind)
{
    if (IsKind(kind))
        m_start[kind] = ProcessorSeconds();
}

void CleanTime::Stop(EType kind)
{
    // Adds the time since the last Start to the earlier stretches: runs from 2.0 to 2.5 and from
    // 4.0 to 4.25 give 0.75. A second Stop without a new Start would count the first stretch
    // again.
    if (IsKind(kind))
        m_accumulated[kind] += ProcessorSeconds() - m_start[kind];
}

double CleanTime::GetTime(EType kind) const
{
    return IsKind(kind) ? m_accumulated[kind] : 0.0;
}

double CleanTime::ProcessorSeconds()
{
    // The cast comes before the division, because an integer division would drop the fraction of a
    // second.
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace Halcyne
