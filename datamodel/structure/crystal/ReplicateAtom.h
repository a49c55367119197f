// ReplicateAtom: an image of a cell's own atom made by a space-group operator (a symmetry
// image), by a lattice translation (a periodic image) or by both. An image has no chemistry of
// its own: element, charges, radii and hydrogens come from its chemical parent, the nearest
// Atom3d above it; it owns its position, colour, style, label, bonds, operator and offset.
// Images hang below the atom they copy: a symmetry image under its own atom, a periodic image
// under the atom or symmetry image it translates.
#pragma once

#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>
#include <string>

namespace Halcyne {

class Atom3d;
class Cell;
class Matrix3x3;
class Symmetry;
class SymmetryOp;

class ReplicateAtom : public Atom {
    HALCYNE_DECLARE_CLASS(ReplicateAtom)

public:
    ReplicateAtom();
    ~ReplicateAtom() override;
    ReplicateAtom& operator=(const ReplicateAtom&) = delete;

    // The process-wide same-coordinate tolerance (angstrom): two positions are the same when
    // the sum of their absolute coordinate differences is at most it.
    static void SetSameCoordTol(double tol);
    static double GetSameCoordTol();
    // Stored tolerances are taken only within these bounds.
    static constexpr double kMaxSameCoordTol = 10.0;

    // Parents.
    Atom3d* GetChemicalParent() const;
    Atom3d* GetAsymmetricParent() const { return GetChemicalParent(); }
    // The atom this periodic image translates (a symmetry image or the chemical parent); none
    // for an image that is not periodic.
    Atom* GetPeriodicParent() const;

    // Kinds.
    bool IsPeriodic() const override { return m_offset.IsPeriodic(); }
    bool IsSymmetric() const override { return m_operator > 0; }
    int16_t GetSymmetryOperator() const override { return m_operator; }
    LatticeOffset GetLatticeOffset() const override { return m_offset; }
    // A periodic image whose tree parent is hidden (made by packing), or shown (made by tiling).
    bool IsPeriodicPacked() const;
    bool IsPeriodicTiled() const;
    std::string GetCommonName() const override;

    // Tree.
    std::unique_ptr<Base> ShallowCopy() const override;
    bool IsValidParent(TreeNode* node) const override;
    bool HasAncestor(unsigned type) const override;
    bool HasAncestor(const TreeNode* node) const override;
    void SetLabel(const std::string& label) override;

    // Chemistry, forwarded to the chemical parent.
    const Element* GetElement() const override;
    std::string GetElementName() const override;
    std::string GetElementSymbol() const override;
    ElementType GetElementType() const override;
    int GetAtomicNumber() const override;
    HybridizationType GetHybridization() const override;
    HybridizationType PerceiveHybridization() const override;
    int GetValence() const override;
    int GetNumLonePairs() const override;
    int GetNumHydrogens() const override;
    int GetHydrogens(BaseCollection& hydrogens) const override;
    int UpdateHydrogens(HydrogenSet set, bool add) override;
    int GetValenceSproutVectors(Point3d::Array& vectors) const override;
    Chirality GetChirality(bool recalculate) override;
    Rational GetFormalCharge() const override;
    double GetCharge() const override;
    float GetMass() const override;
    float GetVDWRadius() const override;
    float GetCovalentRadius() const override;
    float GetBondingRadius() const override;
    float GetCPKScale() const override;
    float GetBallSize() const override;
    float GetStickRadius() const override;
    bool IsHBondDonor() const override;
    bool IsHBondAcceptor() const override;
    bool IsHeteroatom() const override;
    void SetCharge(double charge) override;
    void SetFormalCharge(const Rational& charge) override;
    void SetFormalCharge(int numerator, int denominator) override;
    void SetElement(ElementType type) override;
    void SetElement(const std::string& symbol) override;
    void SetHybridization(HybridizationType type) override;
    void RemoveHydrogens(HydrogenSet set) override;
    void SetCPKScale(float scale) override;
    void SetBallSize(float size) override;
    void SetStickRadius(float radius) override;

    // Properties shown to users: "Fractional XYZ" and "Operator" after the atom's.
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Making images. Each makes the image a child of the source first. Without a cell the
    // nearest cell above the image (or, for MakeSymmetric, above the source) is used; false and
    // nothing changed when there is none.
    bool MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell = nullptr);
    bool MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell, const Point3d& frac,
                      const Matrix3x3& fracToCart);
    bool MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell, const Point3d& position);
    // Where MakePeriodic (source, offset, cell) puts the image, to the last bit.
    static Point3d PeriodicPosition(const Atom& source, const LatticeOffset& offset, const Cell& cell);
    bool MakeSymmetric(Atom* source, int op, Cell* cell = nullptr);
    bool MakeSymmetric(Atom* source, int op, Cell* cell, const SymmetryOp& symOp, const Point3d& frac,
                       const Matrix3x3& fracToCart);
    bool MakeSymmetric(Atom* source, int op, Cell* cell, const Point3d& position, const LatticeOffset& offset);
    // A symmetry image of the atom for every operator but the first.
    static void ConstructSymmetryAtoms(Atom* atom, Cell* cell, const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac,
                                       const Symmetry& symmetry);

    // Positions.
    static void UpdateCoords(Atom* atom, Cell* cell);
    static void UpdateCoords(Atom* atom, Cell* cell, const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac,
                             const Symmetry* symmetry);
    // Moves this image from its tree parent's current position.
    void UpdateCoordinate(Cell* cell = nullptr);
    // False (and frac unchanged) when there is no cell.
    bool GetCrystalCoordinate(Point3d& frac, const Cell* cell = nullptr) const;
    static void SetCrystalCoordinate(Atom3d* atom, const Point3d& frac, const Cell* cell);

    // Finding images among the descendants of an atom, in tree order.
    static ReplicateAtom* FindReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset);
    static ReplicateAtom* FindReplicateAtom(const Atom* atom, const Point3d& position);
    static ReplicateAtom* FindPeriodicAtom(const Atom* atom, const LatticeOffset& offset);
    static ReplicateAtom* FindSymmetryAtom(const Atom* atom, int16_t op);

    // Removing images; true when anything was deleted.
    static bool RemoveAllPeriodicChildren(Atom* atom);
    static bool RemoveAllSymmetryChildren(Atom3d* atom);

    // Whether a crystal build may use the atom as a parent of periodic images of this kind.
    static bool IsValidParent(const Atom* atom, int kind);

    // Bonds copied from the source (normally the tree parent) onto this image.
    virtual void ConstructBonds(Atom* source);

protected:
    ReplicateAtom(const ReplicateAtom& other);

private:
    static const PropertyList<ReplicateAtom> kProperties;

    static bool VerifyPeriodicParent(const Atom* atom);
    void SetLatticeOffset(const LatticeOffset& offset) { m_offset = offset; }
    bool SameOffset(const LatticeOffset& offset) const { return m_offset.IsSame(offset); }
    void SetPeriodicCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart);
    void SetSymmetricCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart, const Symmetry& symmetry);
    void SetSymmetricCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart, const Symmetry& symmetry,
                           const LatticeOffset& offset);
    Cell* NearestCell() const;
    void TakeLooksFrom(const Atom* source);

    int16_t m_operator = 0;
    LatticeOffset m_offset;
};

} // namespace Halcyne
