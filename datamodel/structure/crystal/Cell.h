// Cell: the common base of the periodic cells of a document, the crystal cell Cell3d and the
// surface cell Cell2d. It owns the cell's space group, keeps the matrices between Cartesian and
// fractional coordinates, a clipping region measured in cells and the settings of the crystal
// build, and offers the geometric tests on fractional positions and the bookkeeping of the
// image atoms (ReplicateAtom) that hang below the cell's own atoms.
#pragma once

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "datamodel/structure/crystal/CellBuildSettings.h"
#include "datamodel/structure/crystal/CellUtil.h"
#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {

class Atom;
class Symmetry;

class Cell : public Object {
    HALCYNE_DECLARE_CLASS(Cell)

public:
    // Which images have been made (bits of the replicate hint).
    enum ReplicateHint : uint32_t {
        SymmetryImagesMade = 1,
        PeriodicImagesMade = 2,       // from an atom that is shown
        PackedPeriodicImagesMade = 4, // from an atom that is hidden (clipped)
    };
    // Which atoms SetupBuilderAtoms and SetupDisplayAtoms collect.
    enum BuildAtomMode : int {
        AsymmetricAtoms = 1, // the Atom3d descendants (the own atoms)
        AllAtoms = 3,        // every Atom descendant (any value but 1 and 4)
        SymmetryAtoms = 4,   // the ReplicateAtom descendants that are not periodic images
    };
    using SymBuildHint = CellSymBuildHint;
    // Stored, copied and persisted; no operation of the cell reads it.
    using DimensionType = int32_t;

    // An atom handed to the crystal build with its fractional position.
    struct AtomData {
        Atom* atom = nullptr;
        Point3d frac;
    };
    using AtomDataArray = std::vector<AtomData>;

    // The 32-bit float epsilon of the geometric tests.
    static constexpr double kEpsilon = CellUtil::kEpsilon;

    Cell();
    explicit Cell(Object* parent);
    ~Cell() override;
    Cell& operator=(const Cell&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base cell draws nothing.
    void Display(DisplayList3D& list) override;

    virtual void SetSpecialPositionTol(double tol) { m_specialPositionTol = tol; }
    virtual double GetSpecialPositionTol() const { return m_specialPositionTol; }
    virtual void SetPeriodicity(DimensionType periodicity) { m_periodicity = periodicity; }
    virtual DimensionType GetPeriodicity() const { return m_periodicity; }

    // Takes ownership; passing the current symmetry again changes nothing.
    virtual void SetSymmetry(std::unique_ptr<Symmetry> symmetry);
    virtual Symmetry* GetSymmetry() const { return m_symmetry.get(); }

    virtual void GetFracToCart(Matrix3x3& m) const { m = m_fracToCart; }
    virtual Matrix3x3 GetFracToCart() const { return m_fracToCart; }
    virtual void GetCartToFrac(Matrix3x3& m) const { m = m_cartToFrac; }
    virtual Matrix3x3 GetCartToFrac() const { return m_cartToFrac; }

    // Each component replaces the stored one only when it is greater than 0.
    virtual void SetClip(const LatticeOffset& clip);
    virtual void SetClip(const Point3d& clip);
    virtual void SetClip(double x, double y, double z);
    virtual Point3d GetClip() const { return m_clip; }
    virtual double GetClipX() const { return m_clip.GetX(); }
    virtual double GetClipY() const { return m_clip.GetY(); }
    virtual double GetClipZ() const { return m_clip.GetZ(); }

    // How many axes the tests run over: 0 here, 2 for a surface cell, 3 for a crystal cell.
    virtual int GetDimensionality() const { return 0; }

    // How many axes have the fractional coordinate within epsilon of 0 or 1.
    virtual int OnCellEdge(const Point3d& point, const std::vector<LatticeOffset>& offsets) const;
    virtual int OnCellEdge(const Point3d& point, bool isFractional) const;
    virtual int OnCellEdge(const Point3d& point, const LatticeOffset& offset, bool isFractional) const;
    // Inside the cell (or the clipping region) with edges and cell offsets; see the source.
    virtual bool InsideCell(const Point3d& point, LatticeOffset& cellOffset, LatticeOffset& edge, double tol,
                            bool isFractional, bool useClip) const;
    virtual bool InsideCell(const Point3d& point, LatticeOffset& cellOffset, bool isFractional, bool useClip) const;
    virtual bool InsideCell(const Point3d& point, bool isFractional, bool useClip) const;
    // Turns a cell offset found by InsideCell into the lattice translation that brings the
    // point back into the cell or the clipping region.
    virtual void NormalizeOffset(LatticeOffset& offset, bool useClip) const;
    // The end of the segment a-b cut at the clipping region.
    virtual Point3d ClipVector(const Point3d& a, const Point3d& b, bool isFractional) const;
    // Re-places the own atoms (and their images) after a change of the cell's geometry.
    virtual void UpdateASU(const Matrix3x3& toFrac);

    virtual void SetAuxDisplay(int aux) { m_auxDisplay = aux; }
    virtual int GetAuxDisplay() const { return m_auxDisplay; }

    // Kinds: 0 any image, 1 symmetry, 2 periodic, 3 packed periodic, 4 tiled periodic.
    virtual bool ReplicateAtomsExist(int kind) const;
    virtual bool ReplicateAtomsExist(ReplicateHint hint) const { return (m_replicateHint & hint) != 0; }
    // Kinds 0 (every image), 1 (symmetry images), 3 (packed) and 4 (tiled periodic images);
    // true when any was deleted.
    virtual bool RemoveReplicateAtoms(int kind);
    // Remakes (rebuild) or moves the images of every own atom for the current symmetry and
    // matrices; nothing without a symmetry or without images.
    virtual void Refresh(bool rebuild);
    virtual void CopyStaticData(const Cell& other);
    virtual void CopySymmetryData(const Cell& other);
    // The atoms of a build mode with their fractional positions, in tree order.
    virtual void SetupBuilderAtoms(BuildAtomMode mode, AtomDataArray& list, bool append) const;
    // The same, without hidden (clipped) atoms.
    virtual void SetupDisplayAtoms(BuildAtomMode mode, AtomDataArray& list, bool append) const;
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    virtual bool IsDirty() const { return m_dirty; }
    virtual void SetNetworkHint(int hint) { m_networkHint = hint; }
    virtual int GetNetworkHint() const { return m_networkHint; }

    void SetReplicateHint(uint32_t bits) { m_replicateHint |= bits; }
    void ClearReplicateHint(uint32_t bits) { m_replicateHint &= ~bits; }
    uint32_t GetReplicateHint() const { return m_replicateHint; }
    void SetStickRadius(float radius) { m_stickRadius = radius; }
    float GetStickRadius() const { return m_stickRadius; }
    void SetOffset(const Point3d& offset) { m_offset = offset; }
    Point3d GetOffset() const { return m_offset; }

protected:
    Cell(const Cell& other);

    int GetOrientationValue() const { return m_orientation; }
    void SetOrientationValue(int orientation) { m_orientation = orientation; }
    // The stored orientation, where a stored 0 reads as the derived cell's fallback when resolve
    // is set.
    int ResolveOrientation(bool resolve, int fallback) const
    {
        return m_orientation != 0 || !resolve ? m_orientation : fallback;
    }
    // Stores an orientation that the derived cell accepts; true when it differs from the stored
    // one, and the derived cell's matrices are then to be remade.
    bool ChangeOrientationValue(int orientation)
    {
        if (orientation == m_orientation)
            return false;
        m_orientation = orientation;
        return true;
    }
    // The matrices from a lattice matrix whose columns are the cell vectors.
    void SetMatricesFromColumns(Matrix3x3 columns);

private:
    static const PropertyList<Cell> kProperties;

    Point3d Fractional(const Point3d& point, bool isFractional) const
    {
        return isFractional ? point : point * m_cartToFrac;
    }
    Point3d Limit(bool useClip) const { return useClip ? m_clip : Point3d(1, 1, 1); }
    void CollectAtoms(BuildAtomMode mode, AtomDataArray& list, bool append, bool skipClipped) const;

    uint32_t m_replicateHint = 0;
    int32_t m_orientation = CellUtil::OrientationDefault;
    Point3d m_offset{0.1, 0.1, 0.0};
    Point3d m_clip{1, 1, 1};
    Matrix3x3 m_cartToFrac;
    Matrix3x3 m_fracToCart;
    int32_t m_auxDisplay = 0;
    float m_stickRadius = 0.2f;
    DimensionType m_periodicity = 0;
    double m_specialPositionTol = 0.001;
    std::unique_ptr<Symmetry> m_symmetry;
    bool m_dirty = false;
    int32_t m_networkHint = 0;
};

} // namespace Halcyne
