// Atom3d: the concrete atom. Holds a pointer into the element table, the partial charge, the
// hybridization and the per-atom CPK, ball and stick sizes; the formal charge, the stored
// chirality and two markers live in the object's user properties.
#pragma once

#include "datamodel/object/EventMaskLevel.h"
#include "datamodel/structure/molecule/Atom.h"

#include <cstdint>
#include <string>

namespace Halcyne {

class Atom3d : public EventMaskLevel<Atom3d, Atom> {
    HALCYNE_DECLARE_CLASS(Atom3d)

public:
    // Atom3d's own change events.
    static constexpr uint16_t kElementChangedEvent = 1;
    static constexpr uint16_t kFormalChargeChangedEvent = 2;

    Atom3d(Object* parent, const Element* element);
    Atom3d(Object* parent, ElementType type);
    Atom3d(Object* parent, const char* symbol);
    ~Atom3d() override;

    std::string GetCommonName() const override { return "Atom"; }
    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    const Element* GetElement() const override { return m_element; }
    std::string GetElementName() const override;
    ElementType GetElementType() const override;
    int GetAtomicNumber() const override;
    std::string GetElementSymbol() const override;
    float GetVDWRadius() const override;
    float GetCovalentRadius() const override;
    float GetBondingRadius() const override;
    float GetMass() const override;
    void SetElement(ElementType type) override;
    void SetElement(const std::string& symbol) override;

    double GetCharge() const override { return m_charge; }
    void SetCharge(double charge) override;
    Rational GetFormalCharge() const override;
    void SetFormalCharge(const Rational& charge) override;
    void SetFormalCharge(int numerator, int denominator) override;

    HybridizationType GetHybridization() const override
    {
        return static_cast<HybridizationType>(m_hybridization);
    }
    void SetHybridization(HybridizationType hybridization) override;
    Chirality GetChirality(bool recalculate) override;
    virtual void SetChiralityExt(Chirality chirality);

    bool IsHeteroatom() const override;
    bool IsHBondDonor() const override;
    bool IsHBondAcceptor() const override;

    // Sizes are stored as whole percents (hundredths for the stick radius) in one byte each.
    float GetCPKScale() const override { return ByteToScale(m_CPKScale); }
    void SetCPKScale(float scale) override { m_CPKScale = ScaleToByte(scale, m_CPKScale); }
    float GetBallSize() const override { return ByteToScale(m_ballSize); }
    void SetBallSize(float size) override { m_ballSize = ScaleToByte(size, m_ballSize); }
    float GetStickRadius() const override { return ByteToScale(m_stickRadius); }
    void SetStickRadius(float radius) override { m_stickRadius = ScaleToByte(radius, m_stickRadius); }
    static float GetCPKScaleDefault() { return ByteToScale(m_CPKScaleDefault); }
    static void SetCPKScaleDefault(float scale) { m_CPKScaleDefault = ScaleToByte(scale, m_CPKScaleDefault); }
    static float GetBallSizeDefault() { return ByteToScale(m_ballSizeDefault); }
    static void SetBallSizeDefault(float size) { m_ballSizeDefault = ScaleToByte(size, m_ballSizeDefault); }
    static float GetStickRadiusDefault() { return ByteToScale(m_stickRadiusDefault); }
    static void SetStickRadiusDefault(float radius)
    {
        m_stickRadiusDefault = ScaleToByte(radius, m_stickRadiusDefault);
    }

    // Valence, hydrogens and hybridization perception.
    HybridizationType PerceiveHybridization() const override;
    int GetValence() const override;
    virtual int GetValenceUsed() const;
    virtual bool IsValenceSatisfied() const;
    virtual int GetNumHydrogensToAdd() const;
    virtual int GetNumHydrogensToDelete() const;
    int GetValenceSproutVectors(Point3d::Array& vectors) const override;
    int GetNumLonePairs() const override;
    int GetNumHydrogens() const override;
    int GetHydrogens(BaseCollection& hydrogens) const override;
    int UpdateHydrogens(HydrogenSet set, bool add) override;
    void RemoveHydrogens(HydrogenSet set) override;

    // Structure building (AtomBuild.cpp). New atoms are made under this atom's parent (or the
    // given parent), which owns them.
    Atom3d* SproutAtom(const Point3d& position, const std::string& symbol, Bond::BondType type, bool updateHydrogens,
                       bool fuse);
    // Grows from the single neighbour of this atom along the bond; null unless there is one.
    Atom3d* SproutAtom(const std::string& symbol, Bond::BondType type, bool updateHydrogens, bool fuse);
    void FuseRing(OrdCollection& ring, int index);
    static void CreateChain(Object* parent, int n, OrdCollection& atoms, OrdCollection& bonds);
    static void CreateChain(Object* parent, int n, double L, const Point3d& origin, const Point3d& direction, bool flip,
                            OrdCollection& atoms, OrdCollection& bonds);
    static void CreateRing(Object* parent, int n, bool aromatic, OrdCollection& atoms, OrdCollection& bonds);
    static void CreateRing(Object* parent, int n, double L, const Point3d& centre, const Point3d& normal, bool aromatic,
                           OrdCollection& atoms, OrdCollection& bonds);
    static void GetChainCoords(double L, int n, Point3d::Array& points);
    static void GetChainCoords(double L, double chainLength, Point3d::Array& points);
    static void GetRingCoords(double L, int n, Point3d::Array& points);
    static void GetRingCoords(double L, double ringRadius, Point3d::Array& points);

protected:
    // Valence directions (AtomValence.cpp): the bond vectors of the first attached atoms, then
    // the free unit directions of the stored hybridization; vectors has room for five.
    void GetValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const;
    void GetSPValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const;
    void GetSP2ValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const;
    void GetSP3ValenceVectors(Point3d* vectors, int& count, bool excludeHydrogens) const;
    static void AssignRingCoords(double radius, double step, int n, Point3d::Array& points);

    Atom3d();
    explicit Atom3d(Object* parent);
    Atom3d(const Atom3d& other);
    Atom3d& operator=(const Atom3d&) = delete;

    virtual void SetElement(const Element* element);
    virtual Chirality CalculateChirality();
    virtual void SetChirality(Chirality chirality);


private:
    static const PropertyList<Atom3d> kProperties;

    static float ByteToScale(uint8_t value) { return static_cast<float>(value) * 0.01f; }
    // Nearest whole percent, halves to even, clamped to a byte; NaN keeps the old value.
    static uint8_t ScaleToByte(float scale, uint8_t old);
    void InitNew(const Element* element);
    // Whether the atom and four of its neighbours lie in one plane (AtomValence.cpp).
    bool IsSquarePlanarGeometry() const;
    int CollectPoints(Point3d::Array& points) const;

    // Bytes first: they fill the tail of the bond list.
    uint8_t m_hybridization = Sp3;
    uint8_t m_CPKScale;
    uint8_t m_ballSize;
    uint8_t m_stickRadius;
    float m_charge = 0.0f;
    const Element* m_element = nullptr;

    static uint8_t m_CPKScaleDefault;
    static uint8_t m_ballSizeDefault;
    static uint8_t m_stickRadiusDefault;
};

} // namespace Halcyne
