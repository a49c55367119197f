// QueryBond: the query term that restricts which bond types may stand at one bond of a query: a
// list of bond-type words ("Single double "). A geometry monitor on the bond's two atoms, child
// of the bond, standing at its midpoint and drawn as three rings around the bond axis.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryFeature.h"

#include <string>

namespace Halcyne {

class Atom;
class Bond;

class QueryBond : public GeometryMonitor, public QueryFeature {
    HALCYNE_DECLARE_CLASS(QueryBond)

public:
    // Each is a child of the (first) bond, display style 1, watching two items first to second.
    // The bond's two atoms; empty list; no label.
    explicit QueryBond(Bond* bond);
    // The two objects; the list as given.
    QueryBond(Bond* bond, Geometric* item0, Geometric* item1, const std::string& list);
    // The second bond's atoms; the list as given; label "QueryBond".
    QueryBond(Bond* parent, Bond* bond, const std::string& list);
    QueryBond& operator=(const QueryBond&) = delete;

    // Exactly one bond in the selection (other objects allowed).
    static bool CanCreate(const OrdCollection& selection);
    // One object of any kind: "Single double".
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The midpoint of the two atoms; the own position while the items are not two atoms.
    Point3d GetXYZ() const override { return GetMidPoint(); }
    // The midpoint raised in z by the joining bond's display size plus 0.1 (by 0.1 alone when
    // no bond joins the items).
    Point3d GetAnnotationXYZ() const override;

    virtual Point3d GetMidPoint() const;
    virtual std::string GetList() const { return m_list; }
    // Words "Single", "double", "Aromatic", "Triple", "Any" in any case, split at blanks and
    // commas, kept as written with a blank after each; false, list unchanged, for an empty text
    // or any other word.
    virtual bool SetList(const std::string& text);

protected:
    QueryBond() = default;
    QueryBond(const QueryBond& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<QueryBond> kProperties;

    // Both items when the monitor watches exactly two atoms.
    bool GetAtomItems(const Atom*& a, const Atom*& b) const;

    std::string m_list;
};

} // namespace Halcyne
