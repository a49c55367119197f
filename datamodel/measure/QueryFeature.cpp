// QueryFeature's registration and the query root.
#include "datamodel/measure/QueryFeature.h"

#include "datamodel/object/ClassRegistration.h"

namespace Halcyne {

// Registers the class type shared by the query terms and labels the query's root node in both of
// its public constructors.
const char* const QueryFeature::className = "XXQueryFeature";
// Reads the name above, which is a constant pointer to a literal and therefore set before this
// initialiser runs.
unsigned QueryFeature::classType = ClassNameTable::AddClass(QueryFeature::className, nullptr);

bool QueryFeature::SuggestedValue(const OrdCollection&, std::string&)
{
    return true;
}

HALCYNE_IMPLEMENT_CLASS(Query, Object)

namespace {

constexpr const char* kQueryLabel = "QueryRoot";

} // namespace

Query::Query()
{
    SetLabel(kQueryLabel);
}

Query::Query(Object* parent) : Object(parent)
{
    SetLabel(kQueryLabel);
}

std::unique_ptr<Base> Query::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Query(*this));
}

} // namespace Halcyne
