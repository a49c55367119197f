// Cell3d: the crystal cell. Adds the lattice parameters a, b, c, alpha, beta, gamma (angstrom
// and degrees) and the matrices that follow from them, the settings of the last crystal build
// and a per-display record, their persistence and the cell's user-visible properties. The atoms
// below the cell are its asymmetric unit; Build expands them by the space group, bonds them
// across the cell faces, packs them into the cell and repeats them over a tile of cells.
#pragma once

#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/crystal/CellBuildSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Halcyne {

class Color;
class CrystalImageIndex;

class Cell3d : public Cell {
    HALCYNE_DECLARE_CLASS(Cell3d)

public:
    using BuildInfo = CellBuildInfo;
    using PerDisplay = CellPerDisplay;

    Cell3d();
    explicit Cell3d(Object* parent);
    // The forms below attach the cell to the parent only when the geometry (and the space
    // group) could be set; otherwise the cell keeps its defaults and stays without parent.
    Cell3d(Object* parent, const double angles[3], const double lengths[3], std::unique_ptr<Symmetry> symmetry);
    Cell3d(Object* parent, const double angles[3], const double lengths[3], const std::string& groupName,
           const std::string& qualifier, int choice);
    Cell3d(Object* parent, const double angles[3], const double lengths[3], int groupNumber,
           const std::string& qualifier, int choice);
    Cell3d(Object* parent, const Point3d vectors[3], std::unique_ptr<Symmetry> symmetry);
    Cell3d(Object* parent, const Point3d vectors[3], int groupNumber, const std::string& qualifier, int choice);
    Cell3d(const double angles[3], const double lengths[3], const std::string& groupName);
    ~Cell3d() override;
    Cell3d& operator=(const Cell3d&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // After a whole document has been read: the matrices, then the crystal from the stored
    // settings.
    void FinishLoading(unsigned schema) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    // The cell box (and axis labels); see Cell3dDisplay.cpp.
    void Display(DisplayList3D& list) override;
    int GetDimensionality() const override { return 3; }
    // Cell3d copies through its own overload.
    void CopyStaticData(const Cell&) override {}

    virtual PerDisplay GetPerDisplay() const { return m_perDisplay; }
    virtual void SetPerDisplay(const PerDisplay& record) { m_perDisplay = record; }
    // Accepts 0 (the default, 18), 15 and 18.
    virtual bool SetOrientation(int orientation);
    virtual int GetOrientation(bool resolve) const;

    // Lengths at least the float epsilon and angles that CheckAngles accepts, else no change.
    virtual bool SetGeometry(const float lengths[3], const float angles[3]);
    virtual bool SetGeometry(const double lengths[3], const double angles[3]);
    virtual bool SetGeometry(double a, double b, double c, double alpha, double beta, double gamma);
    // The lattice vectors a, b, c (the rows of the fractional-to-Cartesian matrix).
    virtual void GetVectors(Point3d& a, Point3d& b, Point3d& c) const;

    virtual bool SetLengths(const float lengths[3]);
    virtual bool SetLengths(const double lengths[3]);
    virtual bool SetLengths(double a, double b, double c);
    virtual void GetLengths(double lengths[3]) const;
    virtual void GetLengths(float* a, float* b, float* c) const;
    virtual void GetLengths(double* a, double* b, double* c) const;
    virtual bool SetA(double a);
    virtual double GetA() const { return m_length[0]; }
    virtual bool SetB(double b);
    virtual double GetB() const { return m_length[1]; }
    virtual bool SetC(double c);
    virtual double GetC() const { return m_length[2]; }

    virtual bool SetAngles(const float angles[3]);
    virtual bool SetAngles(const double angles[3]);
    virtual bool SetAngles(double alpha, double beta, double gamma);
    virtual void GetAngles(float* alpha, float* beta, float* gamma) const;
    virtual void GetAngles(double angles[3]) const;
    virtual void GetAngles(double* alpha, double* beta, double* gamma) const;
    virtual bool SetAlpha(double alpha);
    virtual double GetAlpha() const { return m_angle[0]; }
    virtual bool SetBeta(double beta);
    virtual double GetBeta() const { return m_angle[1]; }
    virtual bool SetGamma(double gamma);
    virtual double GetGamma() const { return m_angle[2]; }

    virtual bool GetFixFractional() const { return m_fixFractional; }
    virtual void SetFixFractional(bool fix) { m_fixFractional = fix; }
    // Takes effect at the next Build; refused when a component is negative or the tile has more
    // cells than kMaxTileImages.
    virtual bool SetTileSettings(const LatticeOffset& tile);
    virtual LatticeOffset GetTileSettings() const { return m_buildInfo.GetTile(); }
    virtual void GetTileSettings(LatticeOffset& tile) const { tile = m_buildInfo.GetTile(); }
    virtual bool IsTiled() const { return !m_buildInfo.GetTile().IsSame(1); }

    // Builds the crystal for the settings; false when nothing was done (equal settings on a
    // clean cell, no own atoms, or a tolerance that is not a finite number of at least 0).
    virtual bool Build(BuildInfo info);
    virtual BuildInfo GetBuildInfo() const { return m_buildInfo; }
    // Packing and tiling alone, on the images that exist.
    virtual bool BuildDisplay(BuildInfo info);
    virtual void Perceive() { SetNetworkHint(7); }
    virtual void CopyStaticData(const Cell3d& other);
    // 1 % of the shortest edge (at most 10000).
    virtual void CalcStickRadius();

    // Removes every image atom.
    bool Unbuild();
    bool AttachSpaceGroup(const std::string& name, const std::string& qualifier);
    bool IsSpecialPositionPossible() const;

    // Most images a tile may make (cells times atoms): drawing the box and building loop over
    // them, and a stored tile of up to 32767 per axis would otherwise ask for 10^13.
    static constexpr int64_t kMaxTileImages = 10'000'000;
    // Whether the tile's cells times the atoms stay within kMaxTileImages (no negative part).
    static bool TileFits(const LatticeOffset& tile, std::size_t atoms);

    static bool CheckAngles(double alpha, double beta, double gamma)
    {
        return CellUtil::CheckAngles(alpha, beta, gamma);
    }

protected:
    Cell3d(const Cell3d& other);

private:
    static const PropertyList<Cell3d> kProperties;

    void MakeTransforms();
    // One length of SetA, SetB or SetC.
    bool SetOneLength(int axis, double value);
    bool AdoptGeometry(const double angles[3], const double lengths[3]);
    bool AdoptVectors(const Point3d vectors[3]);
    void AttachTo(Object* parent);
    bool ValidLoadedGeometry() const;
    void FinishLoad();

    // Build steps (Cell3dBuild.cpp).
    void FillBuildList(AtomDataArray& list, bool withSymmetryImages) const;
    bool DoTranslationalOverSpecified(AtomDataArray& list);
    bool DoSymmetry(AtomDataArray& list);
    bool DoSymmetryBonds(AtomDataArray& list);
    bool DoProximityBonds(AtomDataArray& list);
    bool Pack(AtomDataArray& list);
    bool PackDefault(AtomDataArray& list);
    bool Tile(AtomDataArray& list);
    Atom* DeriveSymmetryAtom(Atom* atom, int op, const Point3d& position);
    Atom* DerivePeriodicAtom(Atom* atom, LatticeOffset offset, bool* made = nullptr);
    Atom* DerivePeriodicAtom(Atom* atom, LatticeOffset offset, const Point3d& frac, bool* made = nullptr);
    // Both forms above: a new image goes to position, or without one to its source's position
    // moved by the offset.
    Atom* FindOrMakePeriodicAtom(Atom* atom, LatticeOffset offset, const Point3d* position, bool* made);
    // Turns atom and offset into the image's source and whole offset (source null when atom is
    // an image without one) and answers what already stands there: the source itself for a zero
    // offset, the existing image, or null when the image is still to be made.
    Atom* ExistingPeriodicAtom(Atom* atom, LatticeOffset& offset, Atom*& source);
    Atom* MakePeriodicAtom(Atom* source, const LatticeOffset& offset, const Point3d* position, bool* made);
    Atom* DerivePeriodicBondedAtom(Atom* atom, const LatticeOffset& offset, const Point3d& frac);
    // The image of other at the offset for atom to bond with by distance: an existing one, or a
    // new one only when it would lie within bonding distance of atom.
    Atom* ProximityPartner(const Atom& atom, Atom* other, LatticeOffset offset);
    // Removes the hidden periodic images that no bond reaches, once packing and tiling are done.
    void RemoveUnbondedHiddenImages();
    static int NextPrime(int n);
    static bool IsPrime(int x);

    // Display (Cell3dDisplay.cpp).
    void DisplayGeometry(const LatticeOffset& offset, const Color& color, Matrix3x3 fracToCart, int style,
                         uint32_t oid, DisplayList3D& list);
    static void DisplayGeometryInLines(const Point3d corners[8], const Color& color, float width, uint32_t oid,
                                       DisplayList3D& list);

    double m_length[3] = {10.0, 10.0, 10.0};
    double m_angle[3] = {90.0, 90.0, 90.0};
    PerDisplay m_perDisplay;
    BuildInfo m_buildInfo;
    bool m_fixFractional = false;
    // The images of the running build, found by parent, operator and offset in constant time.
    std::unique_ptr<CrystalImageIndex> m_images;
};

} // namespace Halcyne
