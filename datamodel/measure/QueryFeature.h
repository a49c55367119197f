// QueryFeature: the small second base of every pharmacophore query term (query atoms, bonds and
// points, the shape feature, the vector monitor and the features). Code that holds a term only
// through this interface can still ask the whole object's class and kind and delete it, and tree
// walks find every term by QueryFeature's one class type.
//
// Query: the top node of a pharmacophore query; it draws and stores nothing of its own.
#pragma once

#include "datamodel/object/Object.h"

#include <string>

namespace Halcyne {

class OrdCollection;

class QueryFeature {
public:
    // "XXQueryFeature"; registered without prototype or factory, so nothing is made by that name
    // and a stored hierarchy led by it loads as the nearest class that has a factory.
    static const char* const className;
    static unsigned classType;

    QueryFeature() = default;
    // A term copies nothing through this base.
    QueryFeature(const QueryFeature&) {}
    QueryFeature& operator=(const QueryFeature&) { return *this; }
    virtual ~QueryFeature() = default;

    // A term answers these for the whole object (its own name and type, its own IsA).
    virtual const char* GetClassName() const { return className; }
    virtual unsigned GetClassType() const { return classType; }
    virtual bool IsA(unsigned type) const { return type == classType; }

    // No suggestion: true, and the text stays.
    static bool SuggestedValue(const OrdCollection& selection, std::string& value);
};

class Query : public Object {
    HALCYNE_DECLARE_CLASS(Query)

public:
    // Labelled "QueryRoot".
    Query();
    explicit Query(Object* parent);
    Query& operator=(const Query&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    Query(const Query& other) = default;
};

} // namespace Halcyne

// The identity of a query term, whose two registered bases are its primary base and
// QueryFeature: IsA asks the term's own type, then QueryFeature's, then the primary base.
// Prototype, factory under the plain name and run-time class record as for every class.
#define HALCYNE_IMPLEMENT_QUERY_TERM(ClassName, BaseName)                                      \
    const char* const ClassName::className = "XX" #ClassName;                                  \
    const ::Halcyne::Base* ClassName::GetClassInstance() const { return classInstance; }       \
    const char* ClassName::GetClassName() const { return className; }                          \
    unsigned ClassName::GetClassType() const { return classType; }                             \
    bool ClassName::IsA(unsigned type) const                                                   \
    {                                                                                          \
        return type == classType || ::Halcyne::QueryFeature::IsA(type) || BaseName::IsA(type); \
    }                                                                                          \
    std::string ClassName::GetClassHierarchyName() const { return #ClassName; }                \
    void ClassName::BuildClassHierarchy(::Halcyne::ClassHierarchy& hierarchy) const            \
    {                                                                                          \
        BaseName::BuildClassHierarchy(hierarchy);                                              \
        hierarchy.AddClass(#ClassName);                                                        \
    }                                                                                          \
    HALCYNE_IMPLEMENT_PROTOTYPE(ClassName)                                                     \
    HALCYNE_IMPLEMENT_FACTORY(ClassName)                                                       \
    IMPLEMENT_RUNTIMECLASS(ClassName, BaseName, ::Halcyne::kDataModelSchema, &ClassName::CreateObject)
