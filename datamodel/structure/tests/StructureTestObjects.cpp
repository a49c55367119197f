// Test-only objects of the structure tests, and document round trips through memory.
#include "datamodel/structure/tests/StructureTestObjects.h"

#include "core/DisplayList3D.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdlib>
#include <fstream>

namespace Halcyne::structuretest {

// Supplies a marker that draws a fixed white dot and a frame that moves its target to a stored
// point, together with helpers that save, load, search and take apart documents. The frame's point
// travels through the property archive as a small binary block, and each move adds the target's
// label to one process-wide list. The document helpers serialize into and out of a memory file, so
// a round trip touches no disk.
HALCYNE_IMPLEMENT_CLASS(TestMarker, Geometric3d)
HALCYNE_IMPLEMENT_CLASS(TestPositionFrame, ObjectFrame)

TestMarker::TestMarker()
{
    SetDisplayStyle(1);
}

TestMarker::TestMarker(Object* parent, const Point3d& at, const std::string& label) : Geometric3d(parent)
{
    SetDisplayStyle(1);
    SetXYZ(at);
    // An empty label is not applied, so the marker keeps the one its base class gave it.
    if (!label.empty())
        SetLabel(label);
}

TestMarker::TestMarker(const TestMarker& other) = default;

std::unique_ptr<Base> TestMarker::ShallowCopy() const
{
    // Plain new is used because the copy constructor is protected and make_unique could not reach
    // it.
    return std::unique_ptr<Base>(new TestMarker(*this));
}

void TestMarker::NormalDisplay(DisplayList3D& list)
{
    list.Add(DotPrimitive(GetXYZ(), Color(255, 255, 255), 1, GetOID()));
}

TestPositionFrame::TestPositionFrame() = default;

TestPositionFrame::TestPositionFrame(const Point3d& at) : m_at(at) {}

TestPositionFrame::TestPositionFrame(const TestPositionFrame& other) = default;

std::unique_ptr<Base> TestPositionFrame::ShallowCopy() const
{
    return std::unique_ptr<Base>(new TestPositionFrame(*this));
}

std::vector<std::string>& TestPositionFrame::Log()
{
    // One list serves all frames for the whole process, so a test that compares its content has to
    // clear it through the reference first.
    static std::vector<std::string> log;
    return log;
}

void TestPositionFrame::Apply(Object* target)
{
    // The type test makes the cast below valid; a target that fails it is neither moved nor
    // logged.
    if (target == nullptr || !target->IsA(Geometric3d::classType))
        return;
    static_cast<Geometric3d*>(target)->SetXYZ(m_at);
    Log().push_back(target->GetLabel());
}

void TestPositionFrame::GetSetObjectProperties(PropertyArchive& archive)
{
    if (archive.GetMethodType() == PropertyArchive::LoadProperty) {
        if (archive.GetPropertyName() == "At") {
            // Only a block of exactly 12 bytes is read; with another length or storage kind the
            // stored point stays as it was.
            if (const auto* block = archive.GetPropertyAs<PropertyStorageArchive>(); block && block->GetLength() == 12) {
                CMemFile file(block->GetData(), 12);
                CArchive ar(&file, CArchive::load);
                ar.SetObjectSchema(10);
                ar >> m_at;
            }
        } else {
            ObjectFrame::GetSetObjectProperties(archive);
        }
        return;
    }
    // The base part goes first when storing. The count pass must add one for "At", matching the
    // one property written in the store pass.
    ObjectFrame::GetSetObjectProperties(archive);
    const std::string cls = GetClassHierarchyName();
    if (archive.GetMethodType() == PropertyArchive::StoreProperties) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.SetObjectSchema(10);
            ar << m_at;
            // Closing pushes out what the archive still buffers, which has to happen before Detach
            // takes the bytes.
            ar.Close();
        }
        archive.WritePropertyName(cls, "At", false);
        PropertyStorageArchive(file.Detach()).Serialize(cls, "At", archive);
    } else if (archive.GetMethodType() == PropertyArchive::CountProperties) {
        archive.IncrementNumberOfProperties();
    }
}

std::vector<uint8_t> SaveDocument(const ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Serialize is one non-const method for both directions, so the const has to be cast away
        // even for saving.
        const_cast<ChemDoc&>(doc).Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

std::unique_ptr<ChemDoc> LoadDocument(const std::vector<uint8_t>& bytes)
{
    auto doc = std::make_unique<ChemDoc>();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    doc->Serialize(ar);
    return doc;
}

void WritePropertyStreamSeed(const std::string& name, const std::vector<uint8_t>& document)
{
    const char* folder = std::getenv("HALCYNE_WRITE_FUZZ_SEEDS");
    if (folder == nullptr)
        return;
    // Binary mode keeps newline bytes in the document unchanged. The folder must already exist, as
    // ofstream creates none.
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out.put(4);
    out.write(reinterpret_cast<const char*>(document.data()), static_cast<std::streamsize>(document.size()));
}

Object* FindLabelled(Object* top, const std::string& label)
{
    return top != nullptr ? top->FindDescendent(label) : nullptr;
}

void DestroyNode(TreeNode* node)
{
    // Detaching first keeps the parent from holding a pointer to the node that the unique_ptr
    // deletes on return.
    node->SetParent(nullptr);
    std::unique_ptr<TreeNode> owned(node);
}

} // namespace Halcyne::structuretest
