// CleanEnergy: the energy book of one clean-up evaluation, five terms per molecule index.
// CleanTime: seven accumulating processor-time stopwatches of the clean-up.
#pragma once

#include <vector>

namespace Halcyne {

class CleanEnergy {
public:
    CleanEnergy() = default;
    CleanEnergy(const CleanEnergy&) = default;
    CleanEnergy& operator=(const CleanEnergy&) = default;
    virtual ~CleanEnergy() = default;

    // Sizes every array to n entries (a negative n counts as 0).
    void SetNumMolecules(int n);
    int GetNumMolecules() const { return m_numMolecules; }
    // Stores the cycle and zeroes every entry.
    void Initialize(int cycle);
    int GetCycle() const { return m_cycle; }

    // The molecule index must lie in 0 .. molecules - 1; it is not checked.
    void AddBondEnergy(int molecule, double e) { m_bond[Slot(molecule)] += e; }
    void AddAngleEnergy(int molecule, double e) { m_angle[Slot(molecule)] += e; }
    void AddTorsionEnergy(int molecule, double e) { m_torsion[Slot(molecule)] += e; }
    void AddVDWEnergy(int molecule, double e) { m_vdw[Slot(molecule)] += e; }
    void AddElectrostaticEnergy(int molecule, double e) { m_electrostatic[Slot(molecule)] += e; }

    double GetBondEnergy(int molecule) const { return m_bond[Slot(molecule)]; }
    double GetAngleEnergy(int molecule) const { return m_angle[Slot(molecule)]; }
    double GetTorsionEnergy(int molecule) const { return m_torsion[Slot(molecule)]; }
    double GetVDWEnergy(int molecule) const { return m_vdw[Slot(molecule)]; }
    double GetElectrostaticEnergy(int molecule) const { return m_electrostatic[Slot(molecule)]; }
    double GetTotalEnergy(int molecule) const;

    // Sums over every molecule; 0.0 without molecules.
    double GetBondEnergy() const { return Sum(m_bond); }
    double GetAngleEnergy() const { return Sum(m_angle); }
    double GetTorsionEnergy() const { return Sum(m_torsion); }
    double GetVDWEnergy() const { return Sum(m_vdw); }
    double GetElectrostaticEnergy() const { return Sum(m_electrostatic); }
    double GetTotalEnergy() const;

    void Print() const {}
    void Print(int) const {}

private:
    static std::size_t Slot(int molecule) { return static_cast<std::size_t>(molecule); }
    static double Sum(const std::vector<double>& values);

    int m_cycle = 0;
    int m_numMolecules = 0;
    std::vector<double> m_bond;
    std::vector<double> m_angle;
    std::vector<double> m_torsion;
    std::vector<double> m_vdw;
    std::vector<double> m_electrostatic;
};

class CleanTime {
public:
    enum EType { Kind0, Kind1, Kind2, Kind3, Kind4, Kind5, Kind6, NumKinds };

    CleanTime() = default;
    CleanTime(const CleanTime&) = default;
    CleanTime& operator=(const CleanTime&) = default;
    virtual ~CleanTime() = default;

    void Initialize();
    // A kind outside 0 to 6 does nothing.
    void Start(EType kind);
    void Stop(EType kind);
    double GetTime(EType kind) const;
    void Print(int) const {}

private:
    static bool IsKind(EType kind) { return kind >= Kind0 && kind < NumKinds; }
    static double ProcessorSeconds();

    double m_accumulated[NumKinds] = {};
    double m_start[NumKinds] = {};
};

} // namespace Halcyne
