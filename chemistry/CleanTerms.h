// The records of the clean-up force field (bond, angle and torsion terms) and the rules that
// fill their parameters from elements, hybridisations, bond types and small-ring closures; the
// non-bonded rules give an atom's effective van der Waals radius and charge. Lengths in
// angstrom, angles in radians, parameters in single precision.
#pragma once

namespace Halcyne {

class Atom3d;
class Bond;

class BondTerm {
public:
    BondTerm() = default; // fields unset

    int GetId1() const { return m_id1; }
    void SetId1(int id) { m_id1 = id; }
    int GetId2() const { return m_id2; }
    void SetId2(int id) { m_id2 = id; }
    float GetDistance() const { return m_distance; }
    void SetDistance(float distance) { m_distance = distance; }
    float GetConstant() const { return m_constant; }
    void SetConstant(float constant) { m_constant = constant; }

    // Reference length and force constant of the bond between the two atoms; ids untouched.
    void SetConstants(const Atom3d& atom1, const Bond& bond, const Atom3d& atom2);

private:
    int m_id1;
    int m_id2;
    float m_distance; // r0; energy k (r - r0)^2
    float m_constant;
};

class AngleTerm {
public:
    AngleTerm() = default; // fields unset

    int GetId1() const { return m_id1; }
    void SetId1(int id) { m_id1 = id; }
    int GetId2() const { return m_id2; }
    void SetId2(int id) { m_id2 = id; }
    int GetId3() const { return m_id3; }
    void SetId3(int id) { m_id3 = id; }
    float GetAngle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }
    float GetConstant() const { return m_constant; }
    void SetConstant(float constant) { m_constant = constant; }

    // Reference angle and force constant of end1-vertex-end2; ids untouched.
    void SetConstants(const Atom3d& end1, const Atom3d& vertex, const Atom3d& end2);
    // 3 when end1 is bonded to end2, 4 when they share a neighbour other than the vertex, else 0.
    static int IsAngleInRing3or4(const Atom3d& end1, const Atom3d& vertex, const Atom3d& end2);

private:
    int m_id1;
    int m_id2; // vertex
    int m_id3;
    float m_angle; // theta0 in radians; energy k (theta - theta0)^2
    float m_constant;
};

class TorsionTerm {
public:
    TorsionTerm() = default; // fields unset

    int GetId1() const { return m_id1; }
    void SetId1(int id) { m_id1 = id; }
    int GetId2() const { return m_id2; }
    void SetId2(int id) { m_id2 = id; }
    int GetId3() const { return m_id3; }
    void SetId3(int id) { m_id3 = id; }
    int GetId4() const { return m_id4; }
    void SetId4(int id) { m_id4 = id; }
    float GetBarrier() const { return m_barrier; }
    void SetBarrier(float barrier) { m_barrier = barrier; }
    float GetConstant() const { return m_constant; }
    void SetConstant(float constant) { m_constant = constant; }

    // Barrier and constant of the dihedral a-b-c-d, or of an out-of-plane term (centre a and
    // its three neighbours) when outOfPlane is set; ids untouched.
    void SetConstants(const Atom3d& a, const Atom3d& b, const Atom3d& c, const Atom3d& d, bool outOfPlane);

private:
    int m_id1;
    int m_id2;
    int m_id3;
    int m_id4;
    float m_barrier; // whole part: periodicity; sign: phase; 0: harmonic out-of-plane form
    float m_constant;
};

class NonbondTerm {
public:
    static float GetEffectiveVDWRadius(const Atom3d& atom);
    // The atom's charge; a carbon adds its hydrogens' charges, since the clean-up leaves
    // hydrogens on carbon out.
    static float GetEffectiveAtomCharge(const Atom3d& atom);
};

} // namespace Halcyne
