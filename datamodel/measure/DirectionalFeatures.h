// The directional pharmacophore features: AcceptorFeature (a hydrogen-bond acceptor atom),
// DonorFeature (a donor hydrogen) and RingAromaticFeature (an aromatic ring, through a plane
// monitor fitted to it). Each owns two point features, a tail and a head, keeps the head at its
// length from the tail and draws an arrow between them. While the anchor (atom or plane
// monitor) exists, tail and head follow it and the points are fixed; without it the points are
// movable and the head point is pulled back onto the line from the tail, at the length.
//
// References to the points and the anchor are kept as identifiers and resolved, with their
// class checked, on every use: a deleted or foreign object reads as none.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryFeature.h"

#include <array>
#include <cstdint>

namespace Halcyne {

class Atom;
class PlaneMonitor;
class PointFeature;

// What the three classes share; each registers, names and stores itself.
class DirectionalFeature : public GeometryMonitor, public QueryFeature {
public:
    // Lengths further from zero than this (or not finite) are refused by "Length".
    static constexpr double kMaxLength = 1e6;

    DirectionalFeature& operator=(const DirectionalFeature&) = delete;

    virtual double GetLength() const { return m_length; }
    // Any value; marks the feature for recalculation.
    virtual void SetLength(double length);

    void DeepenShallowCopy() override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The head location, recalculated first when stale.
    Point3d GetXYZ() const override;
    // The position follows from the anchor or the points.
    void SetXYZ(const Point3d&) override {}
    // 0.4 above the head.
    Point3d GetAnnotationXYZ() const override;

protected:
    enum class Reference { Tail = 0, Head = 1, Anchor = 2 };

    DirectionalFeature(double length);
    DirectionalFeature(Object* parent, double length);
    DirectionalFeature(const DirectionalFeature& other) = default;

    // The anchor when it exists and is of the class's kind.
    virtual Object* ResolveAnchor() const = 0;
    // Whether the anchored rule applies to this anchor.
    virtual bool AnchorPlaces(const Object& anchor) const;
    // Head and tail from the anchor.
    virtual void PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail) = 0;
    // Acceptor and donor also follow the atoms bonded to their atom.
    virtual bool WatchesNeighbours() const { return true; }

    // Watches tail, head and anchor (null ones skipped) and, for atoms, their neighbours.
    void RegisterPoints(PointFeature* tail, PointFeature* head, Object* anchor);
    // What a constructor gives the feature and its points.
    struct Identity {
        const char* label;
        Color color;
        const char* headType;
        const char* tailType;
    };
    // Makes two new point features under the feature, labelled with the suffixes and typed.
    void MakePoints(const char* headSuffix, const char* headType, const char* tailSuffix, const char* tailType,
                    PointFeature*& head, PointFeature*& tail);
    // Label and colour, two new points placed from the atom (when there is one), all watched.
    void BuildOnAtom(Atom* atom, const Identity& identity);
    // Label, the given points adopted and typed (null ones skipped), colour, all watched; the
    // length becomes the points' distance when asked.
    void BuildFromPoints(PointFeature* tail, PointFeature* head, const Identity& identity, bool lengthFromPoints);

    PointFeature* ResolvePoint(uint32_t oid) const;
    PointFeature* TailPoint() const { return ResolvePoint(m_tailPoint); }
    PointFeature* HeadPoint() const { return ResolvePoint(m_headPoint); }
    Object* AnchorObject() const;
    Point3d HeadLocation() const;
    Point3d TailLocation() const;

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    // A shaft over the first 70 % and a cone over the rest; nothing when not finite.
    void NormalDisplay(DisplayList3D& list) override;

    // Loading: a reference read from the document, kept until the document is in place.
    void TakeLoadedReference(Reference which, Base* reference);
    // Marks a loaded feature for resolving its references once the document is in place.
    void EndLoadedObject(PropertyArchive& archive);
    // The class-library form after the geometry monitor's part; readFields: whether loading
    // reads the locations, references and length.
    void SerializeFields(CArchive& ar, bool readFields);

    double m_length;
    uint32_t m_tailPoint = 0;
    uint32_t m_headPoint = 0;
    uint32_t m_anchor = 0;
    Point3d m_headLocation;
    Point3d m_tailLocation;

private:
    // Identifiers of the references a load read (prefilled with the current ones).
    std::array<uint32_t, 3> m_loaded{};
    bool m_loadPending = false;
};

class AcceptorFeature : public DirectionalFeature {
    HALCYNE_DECLARE_CLASS(AcceptorFeature)

public:
    // Which direction the head takes.
    enum class Orientation : int32_t { Projection = 0, FirstLonePair = 1, SecondLonePair = 2, ThirdLonePair = 3 };

    static const Color AcceptorColor;

    // On the atom: two new points placed from it. A null atom leaves the feature free.
    AcceptorFeature(Object* parent, Atom* atom);
    // From two points, which it adopts; the length is their distance.
    AcceptorFeature(Object* parent, PointFeature* tail, PointFeature* head);

    // One atom that accepts hydrogen bonds.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual Atom* GetAcceptorAtom() const;
    virtual Point3d GetHead() const { return HeadLocation(); }
    virtual Point3d GetTail() const { return TailLocation(); }
    virtual PointFeature* GetHeadPoint() const { return HeadPoint(); }
    virtual PointFeature* GetTailPoint() const { return TailPoint(); }
    virtual Orientation GetOrientation() const { return m_orientation; }
    // Any value; marks the feature for recalculation.
    virtual void SetOrientation(Orientation orientation);

    // Tail on the atom, head at the length along the projection or the chosen lone pair; an
    // orientation the atom has no lone pair for falls back to the projection.
    void GetHeadAndTailLocations(const Atom* atom, Point3d& head, Point3d& tail);

protected:
    AcceptorFeature();
    AcceptorFeature(const AcceptorFeature& other) = default;

    virtual void RegisterObjects(PointFeature* tail, PointFeature* head, Atom* atom);

    Object* ResolveAnchor() const override;
    // Only an atom with a bonded atom places the arrow.
    bool AnchorPlaces(const Object& anchor) const override;
    void PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail) override;

private:
    static const PropertyList<AcceptorFeature> kProperties;

    Orientation m_orientation = Orientation::Projection;
};

class DonorFeature : public DirectionalFeature {
    HALCYNE_DECLARE_CLASS(DonorFeature)

public:
    static const Color DonorColor;

    // On the donor hydrogen: two new points placed from it. A null atom leaves the feature free.
    DonorFeature(Object* parent, Atom* atom);
    // From two points, which it adopts; the length is their distance.
    DonorFeature(Object* parent, PointFeature* tail, PointFeature* head);

    // One hydrogen that donates.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    virtual Atom* GetDonorAtom() const;
    virtual Point3d GetHead() const { return HeadLocation(); }
    virtual Point3d GetTail() const { return TailLocation(); }
    virtual PointFeature* GetHeadPoint() const { return HeadPoint(); }
    virtual PointFeature* GetTailPoint() const { return TailPoint(); }

    // Tail on the atom, head at the length away from its neighbours.
    void GetHeadAndTailLocations(const Atom* atom, Point3d& head, Point3d& tail) const;

protected:
    DonorFeature();
    DonorFeature(const DonorFeature& other) = default;

    virtual void RegisterObjects(PointFeature* tail, PointFeature* head, Atom* atom);

    Object* ResolveAnchor() const override;
    void PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail) override;

private:
    static const PropertyList<DonorFeature> kProperties;
};

class RingAromaticFeature : public DirectionalFeature {
    HALCYNE_DECLARE_CLASS(RingAromaticFeature)

public:
    static const Color RingAromaticColor;

    // On the ring: a plane monitor of the atoms and two new points, as children.
    RingAromaticFeature(Object* parent, const OrdCollection& atoms);
    // From two points, which it adopts; the length stays 3.0.
    RingAromaticFeature(Object* parent, PointFeature* centroid, PointFeature* normal);

    // Two objects or more, and every atom among them an sp2 ring atom.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Serialize(CArchive& ar) override;

    virtual PlaneMonitor* GetRingAromaticPlane() const;
    virtual Point3d GetNormal() const { return HeadLocation(); }
    virtual Point3d GetCentroid() const { return TailLocation(); }
    virtual PointFeature* GetNormalPoint() const { return HeadPoint(); }
    virtual PointFeature* GetCentroidPoint() const { return TailPoint(); }

    // Centroid on the plane's centre, normal end at the length along the plane's normal.
    void GetNormalAndCentroidLocations(PlaneMonitor* plane, Point3d& normal, Point3d& centroid) const;

protected:
    RingAromaticFeature();
    RingAromaticFeature(const RingAromaticFeature& other) = default;

    virtual void RegisterObjects(PointFeature* centroid, PointFeature* normal, PlaneMonitor* plane);

    Object* ResolveAnchor() const override;
    void PlaceFromAnchor(Object& anchor, Point3d& head, Point3d& tail) override;
    bool WatchesNeighbours() const override { return false; }

private:
    static const PropertyList<RingAromaticFeature> kProperties;
};

} // namespace Halcyne
