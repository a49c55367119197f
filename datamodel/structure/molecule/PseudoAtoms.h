// Pseudo-atoms that stand where a real atom would: Head and Tail mark the link points of a
// polymer unit ("J2" and "J1"), RGroup an unspecified substituent ("R1", "R2", ...). They take
// part in bonds, selection and drawing, but report no element chemistry: mass 0.1, no
// hydrogens, no hybridization, no stereocentre; their element symbol is their label.
#pragma once

#include "datamodel/structure/molecule/Atom3d.h"

namespace Halcyne {

// What the three kinds share; not a registered class of its own.
class PseudoAtom : public Atom3d {
public:
    std::string GetElementSymbol() const override;
    void SetElement(ElementType type) override;
    void SetElement(const std::string& symbol) override;
    float GetMass() const override;
    void SetHybridization(HybridizationType hybridization) override;
    HybridizationType GetHybridization() const override;
    HybridizationType PerceiveHybridization() const override;
    int GetValence() const override;
    Chirality GetChirality(bool recalculate) override;
    int GetNumHydrogens() const override;
    int GetHydrogens(BaseCollection& hydrogens) const override;
    int UpdateHydrogens(HydrogenSet set, bool add) override;
    void RemoveHydrogens(HydrogenSet set) override;

protected:
    PseudoAtom();
    explicit PseudoAtom(Object* parent);
    PseudoAtom(const PseudoAtom& other);

    void SetElement(const Element* element) override;
    // The pseudo-atom's drawing and then its text at the annotation point.
    void DisplayWithText(DisplayList3D& list, const std::string& text);
};

class Head : public PseudoAtom {
    HALCYNE_DECLARE_CLASS(Head)

public:
    explicit Head(Object* parent);
    std::unique_ptr<Base> ShallowCopy() const override;
    std::string GetCommonName() const override;

protected:
    Head();
    Head(const Head& other);
    void NormalDisplay(DisplayList3D& list) override;
};

class Tail : public PseudoAtom {
    HALCYNE_DECLARE_CLASS(Tail)

public:
    explicit Tail(Object* parent);
    std::unique_ptr<Base> ShallowCopy() const override;
    std::string GetCommonName() const override;

protected:
    Tail();
    Tail(const Tail& other);
    void NormalDisplay(DisplayList3D& list) override;
};

class RGroup : public PseudoAtom {
    HALCYNE_DECLARE_CLASS(RGroup)

public:
    explicit RGroup(Object* parent);
    std::unique_ptr<Base> ShallowCopy() const override;
    std::string GetCommonName() const override;

    double GetCharge() const override;
    void SetCharge(double charge) override;
    Rational GetFormalCharge() const override;
    void SetFormalCharge(const Rational& charge) override;
    void SetFormalCharge(int numerator, int denominator) override;

protected:
    RGroup();
    RGroup(const RGroup& other);
    void NormalDisplay(DisplayList3D& list) override;
};

} // namespace Halcyne
