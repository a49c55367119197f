// Shared pieces of the 2-D annotation tests: drawing an annotation into a fresh list and a
// stored round trip of one free-standing object.
#pragma once

#include "core/DisplayList3D.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/tests/StructureStore.h"

#include <memory>
#include <vector>

namespace Halcyne::annotation2dtest {

inline std::unique_ptr<DisplayList3D> Drawn(Object* annotation)
{
    auto list = std::make_unique<DisplayList3D>();
    annotation->Display(*list);
    return list;
}

// Takes the annotation out of its parent (a record whose parent writes it again would be the
// same object twice) and answers the owner.
template <class T>
std::unique_ptr<T> Detach(T* annotation)
{
    annotation->SetParent(nullptr);
    return std::unique_ptr<T>(annotation);
}

// Stores, loads and stores again; the loaded copy, and whether the two writes are identical.
template <class T>
std::unique_ptr<T> RoundTrip(T& annotation, bool& identical)
{
    const std::vector<uint8_t> bytes = structtest::StoreObject(annotation, annotation.GetOID());
    std::unique_ptr<T> loaded = structtest::LoadAs<T>(bytes);
    identical = loaded != nullptr && structtest::StoreObject(*loaded, annotation.GetOID()) == bytes;
    return loaded;
}

} // namespace Halcyne::annotation2dtest
