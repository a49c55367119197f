// Clean3d: force-field clean-up of atom positions by steepest descent with an adaptive step,
// over a flat working copy of the atoms (positions, forces, term arrays, a pair list).
// CleanAtoms: the concrete clean-up over collections of data-model objects, with a set of
// atoms held fixed; it writes the positions back, rebuilds carbon hydrogens and books a
// "Clean Energy" property on each molecule.
//
// Pair relations (bonded, 1-3, 1-4) live in a sorted sparse table, one short row per atom, so
// that memory stays linear in the atom count; molecules are numbered through a local map.
#pragma once

#include "chemistry/CleanEnergy.h"
#include "chemistry/CleanTerms.h"
#include "core/Point3d.h"
#include "core/Vec3d.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Halcyne {

class Atom3d;
class Molecule;
class NeighborList;
class Object;
class OrdCollection;

class Clean3d {
public:
    struct NonbondPairInput {
        Point3d p1, p2;
        double cutoff = 6.0;
        double r0 = 0.0;
        double charge1 = 0.0;
        double charge2 = 0.0;
        double wellDepth = 0.1;
        double coulomb = 322.0;
    };
    struct NonbondPairResult {
        double vdw = 0.0;
        double electrostatic = 0.0;
        Point3d force1; // to add to atom 1's force
        Point3d force2;
    };

    Clean3d();
    Clean3d(const Clean3d&) = delete;
    Clean3d& operator=(const Clean3d&) = delete;
    virtual ~Clean3d();

    // True when converged, stopped on a vanishing step or when there is nothing to clean;
    // false when the cycle limit came first. Positions are written back either way.
    virtual bool Clean();
    // A negative count means 1000 (stored when a run starts).
    virtual void SetNumCycles(int cycles) { m_numCycles = cycles; }
    virtual void SetKeepStereogenicCenters(bool keep) { m_keepStereogenicCenters = keep; }
    virtual void UpdateProperty(bool update) { m_updateProperty = update; }
    // Replaces the whole working set; the atoms' positions are read here and only here.
    virtual void SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed) = 0;
    virtual void SetApplyTo(Object* object) = 0;

    int GetNumCycles() const { return m_numCycles; }
    void SetDoBondEnergy(bool on) { m_doBond = on; }
    void SetDoAngleEnergy(bool on) { m_doAngle = on; }
    void SetDoTorsionEnergy(bool on) { m_doTorsion = on; }
    void SetDoNonbondEnergy(bool on) { m_doNonbond = on; }
    bool GetDoTorsionEnergy() const { return m_doTorsion; }
    bool GetDoNonbondEnergy() const { return m_doNonbond; }
    // Stored only; no step of the run reads it.
    void SetUseAllHydrogens(bool on) { m_useAllHydrogens = on; }
    const CleanEnergy& GetEnergy() const { return m_energy; }
    int GetNumAtoms() const { return m_numAtoms; }

    // Lennard-Jones and switched Coulomb energy of one pair, with the forces on both atoms.
    static void CalculateNonbondPair(const NonbondPairInput& in, NonbondPairResult& out);

protected:
    static constexpr double kInitialStep = 0.0001;
    static constexpr double kCutoff = 6.0;
    static constexpr uint8_t kBonded = 1;
    static constexpr uint8_t kAngle13 = 2;
    static constexpr uint8_t kTorsion14 = 4;

    virtual void InitializeCoords();
    virtual void Finished() = 0;
    virtual void UpdateCoords(double step) = 0;
    virtual void SaveCoords();
    virtual void RestoreCoords();

    void ClearArrays();
    void InitArrays(int n);
    void Setup();
    void BondSetup();
    void AngleSetup();
    void TorsionSetup();
    void FixFlatCenters();
    bool IsFlatCenter(const Atom3d& atom, Point3d& normal) const;
    bool IsStereogenicCarbon(const Atom3d& atom) const;
    bool SkipCarbonHydrogen(const Atom3d& atom) const;
    bool SteepestDescent(int cycles);
    void TotalEnergy();
    void BondEnergy();
    void AngleEnergy();
    void TorsionEnergy();
    void NonbondPairs();
    void NonbondEnergy();

    // The working index held in an atom's scratch word, -1 when it is not in the working set.
    static int WorkingIndex(const Object* atom);
    static void SetWorkingIndex(Object* atom, int index);
    // Relation bits of a pair of working indices (0 for an unrelated pair).
    uint8_t Relation(int i, int j) const;
    void AddRelation(int i, int j, uint8_t bits);
    // Sorts and merges the relations added during setup into per-atom rows.
    void BuildRelationTable();
    bool AllFixed(std::initializer_list<int> ids) const;
    // The working atom, or null when it has been deleted since SetApplyTo (hydrogen updates of
    // an earlier run, edits while notification was off).
    Atom3d* LiveAtom(int i) const;

    // Settings.
    int m_numCycles = 1000;
    bool m_doBond = true;
    bool m_doAngle = true;
    bool m_doTorsion = true;
    bool m_doNonbond = true;
    bool m_keepStereogenicCenters = true;
    bool m_useAllHydrogens = false;
    bool m_updateProperty = true;

    // Working set.
    int m_numAtoms = 0;
    int m_cycle = 0;
    int m_numMolecules = 0;
    std::vector<Atom3d*> m_atoms;        // not owned
    std::vector<uint32_t> m_atomOids;    // to notice atoms deleted since SetApplyTo
    std::vector<Molecule*> m_molecules;  // per atom, not owned, may be null
    std::vector<int> m_moleculeIndex;
    std::vector<uint32_t> m_moleculeOids; // by molecule index
    std::vector<uint8_t> m_fixed;
    std::vector<Point3d> m_position;
    std::vector<Point3d> m_savedPosition;
    std::vector<Point3d> m_force;
    std::vector<detail::Vec3d> m_forceSum; // the forces of one evaluation, summed in double
    std::vector<Point3d> m_savedForce;
    std::vector<double> m_radius;
    std::vector<double> m_charge;

    std::vector<BondTerm> m_bonds;
    std::vector<AngleTerm> m_angles;
    std::vector<TorsionTerm> m_torsions;

    // Sparse relation table: row i holds the partners j > i in m_relationColumn from
    // m_relationStart[i], sorted, with their bits.
    std::vector<uint64_t> m_relationBuild; // (min << 32 | max) << 8 | bits, during setup
    std::vector<int> m_relationStart;
    std::vector<int> m_relationColumn;
    std::vector<uint8_t> m_relationBits;

    std::vector<int> m_pairFirst;
    std::vector<int> m_pairSecond;
    std::vector<uint8_t> m_pairOneFour; // the pair's relation has the 1-4 bit
    std::unique_ptr<NeighborList> m_grid;

    CleanEnergy m_energy;
    CleanTime m_time;
};

class CleanAtoms : public Clean3d {
public:
    CleanAtoms() = default;
    ~CleanAtoms() override;

    // Every Atom3d below each object of apply (the object first when it is one), in pre-order;
    // every Atom3d below the objects of fixed is held in place. An atom met twice counts once.
    void SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed) override;
    // The object alone as apply, nothing fixed (through the virtual two-collection form).
    void SetApplyTo(Object* object) override;

protected:
    void Finished() override;
    void UpdateCoords(double step) override;
};

} // namespace Halcyne
