// Bond: the edge of the molecular graph. A tree node under the nearest common ancestor of its
// two ends and an entry in both ends' bond lists; made only through Bondable::MakeBond.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/EventMaskLevel.h"
#include "datamodel/object/Geometric.h"

#include <cstdint>
#include <string>

namespace Halcyne {

class Atom;
class Bondable;
class Color;
class OrdCollection;
class DisplayList3D;
class Event;
class PropertyArchive;

class Bond : public EventMaskLevel<Bond, Geometric> {
    HALCYNE_DECLARE_CLASS(Bond)

public:
    enum BondType : int32_t {
        Ionic = 0,
        Single = 1,
        PartialDouble = 2,
        Aromatic = 3,
        Double = 4,
        PartialTriple = 5,
        Triple = 6,
        Quadruple = 7,
        Pi = 10,
        Dative = 11,
        DativeDouble = 12,
        DativeTriple = 13,
        DativeQuadruple = 14,
    };
    enum WedgeType : int32_t { NoWedge = 0, Wedged = 1, Hashed = 2, Either = 3 };
    // The bond's own change event: its type changed.
    static constexpr uint16_t kTypeChangedEvent = 1;

    // A bond without ends, for the factory and for documents being read.
    Bond();
    explicit Bond(Object* parent);
    ~Bond() override;
    // An end atom that does not list the bond (a damaged document) is forgotten, with the
    // bond's registration there: a failed load may destroy that atom before the bond.
    void ForgetUnbackedLinks() override;

    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // Null unless the running TreeCopy copies the bond and both its ends.
    std::unique_ptr<Base> ShallowCopy() const override;
    // Links the copy to the copies of its ends.
    void DeepenShallowCopy() override;

    virtual Bondable* GetAtom1() const { return m_atom1; }
    virtual Bondable* GetAtom2() const { return m_atom2; }
    virtual void GetAtoms(Bondable*& atom1, Bondable*& atom2) const;
    // The point halfway between the ends, by value.
    virtual Point3d GetMidPoint() const;
    virtual double GetValenceContribution(const Bondable* atom) const;

    virtual BondType GetType() const { return m_type; }
    // Case-insensitive against the accepted texts; false and no change when none matches.
    virtual bool SetType(const std::string& text);
    virtual void SetType(BondType type);
    virtual double GetOrder() const { return m_order; }
    virtual std::string GetOrderName() const;
    virtual void SetOrder(double order);
    virtual WedgeType GetWedge() const { return m_wedge; }
    virtual void SetWedge(WedgeType wedge) { m_wedge = wedge; }

    virtual double GetLength() const;
    // Moves the second end's side (or, in a ring, the first end alone) to the given length.
    virtual void SetLength(double length);
    virtual bool FindBond(const Bondable* a, const Bondable* b) const;
    virtual bool IsTerminal() const;
    virtual bool IsInRing() const { return m_inRing; }
    virtual void SetIsInRing(bool inRing) { m_inRing = inRing; }
    virtual float GetDisplaySize() const;

    // Clipped exactly when both ends are clipped; nothing when an end is missing.
    void UpdateClipped();

    // Fusing onto this bond (BondFusing.cpp). FuseFragment lays the fragment's bond (its first
    // two atoms unless given) on this bond, turns it into the plane of the references and
    // merges the bond atoms and atoms that then overlap; the collection keeps the fragment's
    // surviving atoms. FuseRing places a ring template's atoms at the two indexes on this
    // bond's ends, away from its substituents, and merges them and any overlaps; the
    // collection loses the merged atoms.
    void FuseFragment(OrdCollection& fragment, float tolerance, Atom* fragmentFirst = nullptr,
                      Atom* fragmentSecond = nullptr, Atom* baseReference = nullptr, Atom* fragmentReference = nullptr);
    void FuseRing(OrdCollection& ring, float tolerance, int firstIndex, int secondIndex);

    // The text form and order of a type; "Unknown" and false for values outside the table.
    static const char* TypeName(BondType type);
    static bool TypeOrder(BondType type, double& order);

    // Visible when both ends are; the bond's own flag plays no part.
    bool IsVisible() const override;
    // The own label, else "R1:C - R2:N" across residues or "C1 - O2" within one.
    std::string GetLabel() const override;
    // Derived from the ends: 6 when either end has 6, else the smaller of the two.
    int GetDisplayStyle() const override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    Point3d GetXYZ() const override { return GetMidPoint(); }
    Point3d CalculateCenter() const override { return GetMidPoint(); }
    Point3d GetAnnotationXYZ() const override;

protected:
    Bond(Bondable* atom1, Bondable* atom2, BondType type);
    Bond(Object* parent, Bondable* atom1, Bondable* atom2, BondType type);
    Bond(const Bond& other);

    virtual void SetOrder(BondType type);
    virtual void DisplayLine(DisplayList3D& list, bool withoutOrder);
    virtual void DisplayStick(DisplayList3D& list, bool withoutOrder, float scale);
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;


    // Selects the bond once both ends are selected.
    static void EventUpdate(Event& event);

private:
    static const PropertyList<Bond> kProperties;

    friend class Bondable;
    // Bonds are not assigned.
    Bond& operator=(const Bond&) { return *this; }

    void RegisterEnds();
    void RegisterOn(Bondable* end);
    void UnregisterEnds();
    // Link repair after reading. Until a bond's own record is complete its ends and the
    // objects that listed it are known by identifier only; then no object but its ends keeps
    // it, and every end lists it once: at once when the end's record is complete, else when
    // the end's record ends (so that its own list order stands).
    void ClaimedBy(const Bondable* holder);
    void SetLoadedEnd(int which, Bondable* end);
    void LinkLoaded();
    static void HolderLoadBegins(const Bondable* holder);
    static void HolderLoadEnds(Bondable* holder);
    bool GetClippedPoints(Point3d& p1, Point3d& pm, Point3d& p2) const;
    Point3d GetBondOffset(const Point3d& a, const Point3d& b) const;
    const Bondable* FindBestNeighbor(const Bondable* a1, const Bondable* a2) const;
    void DisplayBondLine(DisplayList3D& list, const Point3d& a, const Point3d& m, const Point3d& b,
                         const Color& ca, const Color& cb, bool dashed) const;
    void DisplayBondStick(DisplayList3D& list, const Point3d& a, const Point3d& b, const Color& ca,
                          const Color& cb, float radius) const;
    void DisplayBondAromatic(DisplayList3D& list, float scale) const;
    void StickColors(Color& c1, Color& c2) const;

    // Small fields first: they fill the tail of the object fields. The two flags share a byte,
    // which keeps a bond at 112 bytes, not 120 (a protein holds one bond an atom).
    bool m_inRing : 1 = false;
    // False for a bond read from a stream until its ends are known.
    bool m_linked : 1 = true;
    BondType m_type = Ionic;
    WedgeType m_wedge = NoWedge;
    float m_order = 1.0f;
    Bondable* m_atom1 = nullptr;
    Bondable* m_atom2 = nullptr;
};

} // namespace Halcyne
