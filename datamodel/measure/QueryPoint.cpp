// QueryPoint: the sphere at the point and the selection tests.
#include "datamodel/measure/QueryPoint.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom.h"

namespace Halcyne {

// Draws the point as a small sphere and answers property calls with an empty name itself, leaving
// named ones, the operator and the storage to QueryOp.
HALCYNE_IMPLEMENT_QUERY_TERM(QueryPoint, QueryOp)

namespace {

constexpr double kPointRadius = 0.1;

} // namespace

QueryPoint::QueryPoint(Object* parent, OpType op) : QueryOp(parent, op)
{
    SetDisplayStyle(1);
}

bool QueryPoint::CanCreate(const OrdCollection& selection)
{
    // The size test comes first so that index 0 exists, and the null test precedes the type
    // question.
    return selection.GetSize() == 1 && selection.GetAt(0) != nullptr && selection.GetAt(0)->IsA(Atom::classType);
}

bool QueryPoint::SuggestedValue(const OrdCollection& selection, std::string&)
{
    // Looser than CanCreate: a single selected bond passes here but is refused there.
    return selection.GetSize() == 1;
}

std::unique_ptr<Base> QueryPoint::ShallowCopy() const
{
    return std::unique_ptr<Base>(new QueryPoint(*this));
}

void QueryPoint::NormalDisplay(DisplayList3D& list)
{
    // The radius is fixed, so the sphere does not follow any atom's display size.
    list.Add(SpherePrimitive(GetXYZ(), kPointRadius, IsSelected() ? Color::Selected() : GetColor(), GetOID()));
}

ObjectProperty QueryPoint::GetPropertyAsObjectProperty(const std::string& name) const
{
    // An empty name never reaches the table in QueryOp: it gives an empty description here, an
    // empty text when read and false when set.
    return name.empty() ? ObjectProperty() : QueryOp::GetPropertyAsObjectProperty(name);
}

std::string QueryPoint::GetPropertyAsString(const std::string& name) const
{
    return name.empty() ? std::string() : QueryOp::GetPropertyAsString(name);
}

bool QueryPoint::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return !name.empty() && QueryOp::SetPropertyFromString(name, value);
}

} // namespace Halcyne
