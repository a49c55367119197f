// QueryAtom: the query term that restricts which elements may stand at one atom of a query: a
// list of element symbols ("C N ") or "Any", with the inherited operator saying how it applies
// ("Or": any of them, "Exclude": none). A child of its atom, drawn as three rings around it.
#pragma once

#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/QueryOp.h"

#include <string>

namespace Halcyne {

class Atom;

class QueryAtom : public QueryOp, public QueryFeature {
    HALCYNE_DECLARE_CLASS(QueryAtom)

public:
    // Opaque green, every new query atom's colour.
    static Color m_defaultColor;

    // A child of the atom at its position, display style 1, label "QueryAtom".
    QueryAtom(Atom* atom, OpType op);
    QueryAtom& operator=(const QueryAtom&) = delete;

    // Exactly one atom in the selection (other objects allowed).
    static bool CanCreate(const OrdCollection& selection);
    // One atom alone: its symbol and a blank.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    // The centre (the parent atom's position, when the parent is an atom) raised in z by the
    // distance to the atom's label point, at least 0.3.
    Point3d GetAnnotationXYZ() const override;

    virtual std::string GetList() const { return m_list; }
    // Blank or "any": "Any". Otherwise the known elements among the tokens (split at blanks and
    // commas), each symbol followed by a blank; false, list unchanged, when none is known.
    virtual bool SetList(const std::string& text);

protected:
    QueryAtom();
    QueryAtom(const QueryAtom& other) = default;

    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<QueryAtom> kProperties;

    // The ring centre and the label point it is measured to.
    void GetCentreAndLabelPoint(Point3d& centre, Point3d& labelPoint) const;

    std::string m_list;
};

} // namespace Halcyne
