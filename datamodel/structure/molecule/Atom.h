// Atom: the abstract atom of the document tree. Fixes the operations every kind of atom answers
// (element, charges, hybridization, chirality, crystallographic parameters, hydrogens, display
// sizes) and implements labels, shown properties, colour schemes, display sizes and drawing.
#pragma once

#include "core/AnisotropicDisplacement.h"
#include "core/Rational.h"
#include "datamodel/structure/elements/ElementType.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "datamodel/structure/molecule/LatticeOffset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyne {

class OrdCollection;
class Color;
class Element;

class Atom : public Bondable {
    HALCYNE_DECLARE_CLASS(Atom)

public:
    enum HybridizationType : int32_t {
        NoHybridization = 0,
        Sp = 1,
        Sp2 = 2,
        Sp3 = 3,
        SquarePlanar = 4,
        TrigonalBipyramid = 5,
        SquarePyramid = 6,
        TrigonalAntiprism = 7,
        TrigonalPrism = 8,
        Octahedral = 9,
        PentagonalBipyramid = 10,
        SquareAntiprism = 11,
        PerceiveNow = 12, // asks SetHybridization to perceive; never stored
    };
    enum Chirality : int32_t {
        ChiralityUndetermined = 0,
        NotStereoCenter = 1,
        ChiralityR = 2,
        ChiralityS = 3,
        ChiralityProR = 4,
        ChiralityProS = 5,
        ChiralityMarkStar = 6,
        ChiralityMarkQuery = 7,
    };
    // 0 atoms other than carbon, 1 carbon atoms, any other value every atom.
    enum HydrogenSet : int32_t { NonCarbonHydrogens = 0, CarbonHydrogens = 1, AllHydrogens = 2 };

    ~Atom() override;

    virtual const Element* GetElement() const = 0;
    virtual std::string GetElementName() const = 0;
    virtual ElementType GetElementType() const = 0;
    virtual int GetAtomicNumber() const = 0;
    virtual std::string GetElementSymbol() const = 0;
    virtual double GetCharge() const = 0;
    virtual void SetCharge(double charge) = 0;
    virtual float GetVDWRadius() const = 0;
    virtual float GetCovalentRadius() const = 0;
    virtual float GetBondingRadius() const = 0;
    virtual Rational GetFormalCharge() const = 0;
    virtual void SetFormalCharge(const Rational& charge) = 0;
    // 0 and 0 clear the formal charge.
    virtual void SetFormalCharge(int numerator, int denominator) = 0;
    virtual void SetElement(ElementType type) = 0;
    virtual void SetElement(const std::string& symbol) = 0;
    // Element, colour, stored label, formal charge, "nLP", and the bond length to a single
    // neighbouring atom.
    virtual void ChangeElement(const std::string& symbol);
    virtual float GetMass() const = 0;
    virtual void SetHybridization(HybridizationType hybridization) = 0;
    virtual HybridizationType GetHybridization() const = 0;
    virtual HybridizationType PerceiveHybridization() const = 0;
    virtual int GetValence() const = 0;
    virtual int GetValenceSproutVectors(Point3d::Array& vectors) const = 0;
    virtual Chirality GetChirality(bool recalculate) = 0;
    virtual float GetOccupancy() const;
    virtual void SetOccupancy(float occupancy);
    virtual float GetIsotropicDisplacement() const;
    virtual void SetIsotropicDisplacement(float displacement);
    virtual AnisotropicDisplacement GetAnisotropicDisplacement() const;
    virtual void SetAnisotropicDisplacement(float u11, float u22, float u33, float u12, float u13, float u23,
                                            float s11, float s22, float s33, float s12, float s13, float s23);
    virtual void SetAnisotropicDisplacement(const AnisotropicDisplacement& displacement);
    virtual bool HasAnisotropicDisplacement() const;
    virtual int GetNumLonePairs() const = 0;
    virtual int GetNumHydrogens() const = 0;
    virtual int GetHydrogens(BaseCollection& hydrogens) const = 0;
    virtual int UpdateHydrogens(HydrogenSet set, bool add) = 0;
    virtual void RemoveHydrogens(HydrogenSet set) = 0;
    virtual bool IsHBondDonor() const = 0;
    virtual bool IsHBondAcceptor() const = 0;
    virtual bool IsHeteroatom() const = 0;
    virtual float GetCPKScale() const = 0;
    virtual void SetCPKScale(float scale) = 0;
    virtual float GetBallSize() const = 0;
    virtual void SetBallSize(float size) = 0;
    virtual float GetStickRadius() const = 0;
    virtual void SetStickRadius(float radius) = 0;
    // The radius of the atom's sphere in its display style.
    virtual float GetDisplaySize() const;
    virtual std::string GetChiralityAsString();
    virtual std::string GetHybridizationAsString() const;
    virtual void SetHybridizationAsString(const std::string& text);
    virtual bool IsPeriodic() const { return false; }
    virtual bool IsSymmetric() const { return false; }
    virtual int16_t GetSymmetryOperator() const { return 0; }
    // The lattice offset of an image of another cell; (0, 0, 0) for every other atom.
    virtual LatticeOffset GetLatticeOffset() const { return LatticeOffset(); }

    // Bond perception and fusing (AtomBonds.cpp).
    // Bonds every pair of atoms below root that lie within the sum of their bonding radii,
    // numbering the new bonds 1, 2, 3, ... through their identifiers; returns their number.
    static int ConstructBonds(Object* root);
    // A new single bond to other when the two lie within the sum of their bonding radii and
    // are not bonded yet; null otherwise.
    virtual Bond* ConditionalBondAtoms(Atom* other);
    // Appends the atoms of this atom's bonded fragment that lie closer than the tolerance.
    void FindOverlaps(double tolerance, OrdCollection& result);
    // Bonds this atom to the first atom within depth bonds that it overlaps, when both carry
    // hydrogens.
    void FuseOverlaps(Bond::BondType type, int depth, bool updateHydrogens);
    // Lays a chain of connected atoms on this atom's free valence and merges its atom at index
    // into this one; the chain collection loses that entry.
    void FuseChain(OrdCollection& chain, float unused, int index);

    // The display style texts of atoms, "None" to "ScaledBallAndStickSingle".
    static const char* StyleName(int style);

    // The own label, else the element symbol and the index among the parent's children plus 1.
    std::string GetLabel() const final;
    // GetLabel's text without a copy of the own label: a formed label is kept in formed. For
    // the walks that compare every atom's label with a few names.
    std::string_view GetLabelText(std::string& formed) const;
    // Above the atom by its display size plus 0.1.
    Point3d GetAnnotationXYZ() const override;
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    void SetColorScheme(const std::string& name) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

protected:
    Atom();
    explicit Atom(Object* parent);
    Atom(const Atom& other);
    Atom& operator=(const Atom&) = delete;

    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;
    virtual void DisplayPolyhedron(const Color& color, unsigned id, DisplayList3D& list);

private:
    // ConditionalBondAtoms for another atom known to have no bond to this one.
    Bond* BondIfClose(Atom* other);
    // The label GetLabel forms when the atom has none of its own.
    std::string FormedLabel() const;
    Color DrawingColor() const;
};

} // namespace Halcyne
