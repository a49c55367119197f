// Helpers the geometric-monitor tests share: point comparison, atoms at given places and the
// children of one class.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halcyne::geomtest {

inline void ExpectPointNear(const Point3d& p, const Point3d& q, double tolerance = 1e-5)
{
    EXPECT_NEAR(p.GetX(), q.GetX(), tolerance);
    EXPECT_NEAR(p.GetY(), q.GetY(), tolerance);
    EXPECT_NEAR(p.GetZ(), q.GetZ(), tolerance);
}

// One carbon at each point, under the holder.
inline OrdCollection AtomsAt(Object* holder, const std::vector<Point3d>& points)
{
    OrdCollection atoms;
    for (const Point3d& p : points)
        atoms.Add(StructureTest::AddAtom(holder, "C", p));
    return atoms;
}

template <class T>
std::vector<T*> ChildrenOf(const Object* parent)
{
    std::vector<T*> found;
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
        if (parent->GetChild(i)->IsA(T::classType))
            found.push_back(static_cast<T*>(parent->GetChild(i)));
    }
    return found;
}

} // namespace Halcyne::geomtest
