// Test-only objects for the animation, trajectory and conformation tests: a placed marker that
// draws one pickable dot, an object frame that stores a position, and document round trips.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/structure/dynamics/ObjectFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne::structuretest {

// A placed object drawn as one dot at its position (display style 1).
class TestMarker : public Geometric3d {
    HALCYNE_DECLARE_CLASS(TestMarker)

public:
    TestMarker();
    explicit TestMarker(Object* parent, const Point3d& at = Point3d(0, 0, 0), const std::string& label = {});
    std::unique_ptr<Base> ShallowCopy() const override;

protected:
    TestMarker(const TestMarker& other);
    void NormalDisplay(DisplayList3D& list) override;
};

// Stores a position and moves a placed object there; every application is logged.
class TestPositionFrame : public ObjectFrame {
    HALCYNE_DECLARE_CLASS(TestPositionFrame)

public:
    TestPositionFrame();
    explicit TestPositionFrame(const Point3d& at);
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void Apply(Object* target) override;

    const Point3d& GetStored() const { return m_at; }
    // The labels of the targets, in the order of application.
    static std::vector<std::string>& Log();

protected:
    TestPositionFrame(const TestPositionFrame& other);

private:
    Point3d m_at;
};

std::vector<uint8_t> SaveDocument(const ChemDoc& doc);
std::unique_ptr<ChemDoc> LoadDocument(const std::vector<uint8_t>& bytes);
// With HALCYNE_WRITE_FUZZ_SEEDS set to the property-stream corpus folder, writes a saved
// document there as a seed (reader byte 4, then the document); otherwise does nothing.
void WritePropertyStreamSeed(const std::string& name, const std::vector<uint8_t>& document);

// The first descendant of the node with that label, in pre-order, or null.
Object* FindLabelled(Object* top, const std::string& label);

// The first descendant with that label when it is a T, else null.
template <typename T>
T* FindLabelledAs(Object* top, const std::string& label)
{
    Object* found = FindLabelled(top, label);
    return found != nullptr && found->IsA(T::classType) ? static_cast<T*>(found) : nullptr;
}

// Destroys a node owned by its parent: it leaves the parent first.
void DestroyNode(TreeNode* node);

} // namespace Halcyne::structuretest
