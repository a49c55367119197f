// QueryPoint: a logic node that is also a query term marking one point of a query, drawn as a
// small sphere. It comes into documents only by name (a loaded document, the factory).
#pragma once

#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/QueryOp.h"

namespace Halcyne {

class QueryPoint : public QueryOp, public QueryFeature {
    HALCYNE_DECLARE_CLASS(QueryPoint)

public:
    // A child of the parent with that operator, display style 1.
    QueryPoint(Object* parent, OpType op);
    QueryPoint& operator=(const QueryPoint&) = delete;

    // A selection of exactly one atom.
    static bool CanCreate(const OrdCollection& selection);
    // True for a selection of exactly one object; the text never changes.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);

    std::unique_ptr<Base> ShallowCopy() const override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    // Labels stand at the point itself.
    Point3d GetAnnotationXYZ() const override { return GetXYZ(); }

protected:
    QueryPoint() = default;
    QueryPoint(const QueryPoint& other) = default;

    void NormalDisplay(DisplayList3D& list) override;
};

} // namespace Halcyne
