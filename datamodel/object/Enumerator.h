// Enumerator: visits each object of a walk and may stop it. Every walker calls Initialize (and
// visits nothing when it answers false), then Enumerate per object with the visit index, and
// Finalize after the last visit, also when a visit stopped the walk.
#pragma once

#include "datamodel/object/Filter.h"

#include <memory>

namespace Halcyne {

class Object;

class Enumerator {
public:
    virtual ~Enumerator() = default;

    virtual bool Initialize() { return true; }
    // False stops the walk.
    virtual bool Enumerate(Object* object, int index) = 0;
    virtual void Finalize() {}
    // A non-null object that the filter, when there is one, accepts.
    virtual bool IsValidObject(Object* object) const;

    const Filter* GetFilter() const { return m_filter.get(); }

protected:
    // Keeps a copy of the filter; the caller keeps its own.
    explicit Enumerator(const Filter* filter = nullptr);
    Enumerator(const Enumerator& other);
    Enumerator& operator=(const Enumerator& other);

private:
    std::unique_ptr<Filter> m_filter;
};

} // namespace Halcyne
