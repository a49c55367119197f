// Shared volume grids: the counted reference, its stored form, and the wrappers that hold it.
#include "datamodel/surface/VolumeReference.h"

#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "platform/Archive.h"

#include <memory>

namespace Halcyne {

// Lets several objects share one grid through a count kept in the reference, while the deleting is
// left to the holders. A wrapper takes a reference in CreateVolume, CopyVolume or TakeLoaded and
// lets go in DeleteVolume, which deletes it once no other holder is counted and the count owns it.
// Loading adds one more count at the end of the object's properties, and FinishLoading gives it
// back. The ownership flag separates references that wrappers may delete from those that something
// else still owns.
HALCYNE_IMPLEMENT_CLASS(VolumeReference, Object)

const PropertyList<VolumeReference> VolumeReference::kProperties{NameMatch::IgnoreCase, {
    prop::Block("Shared Volume", [](const VolumeReference& r, CArchive& ar) { const_cast<NComponentVolume<float>&>(r.m_volume).Serialize(ar); },
          [](VolumeReference& r, CArchive& ar) { r.m_volume.Serialize(ar); }),
}};

VolumeReference::VolumeReference() : Object(nullptr) {}

VolumeReference::~VolumeReference() = default;

void VolumeReference::Serialize(CArchive& ar)
{
    Object::Serialize(ar);
    m_volume.Serialize(ar);
}

void VolumeReference::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading() && !m_loaderHold) {
        // Held until loading ends, so that an object reading its own grid cannot free the
        // reference before the others of the document have taken it.
        m_loaderHold = true;
        AddReference();
        archive.FinishObject(this);
    }
}

void VolumeReference::FinishLoading(unsigned schema)
{
    Object::FinishLoading(schema);
    // Without a hold there is no count to give back, so a repeated call changes nothing.
    if (!m_loaderHold)
        return;
    m_loaderHold = false;
    RemoveReference();
    // With one wrapper the count goes from 2 to 1 and the reference stays. If every taker has let
    // go meanwhile it goes from 1 to 0 and the object deletes itself, so nothing may touch a
    // member after this.
    if (m_count <= 0 && m_countOwned)
        std::unique_ptr<VolumeReference> last(this); // no holder is left
}

// VolumeWrapper

const NComponentVolume<float>& VolumeWrapper::EmptyVolume()
{
    static const NComponentVolume<float> kEmpty;
    return kEmpty;
}

VolumeWrapper::VolumeWrapper()
{
    CreateVolume();
}

VolumeWrapper::VolumeWrapper(const NComponentVolume<float>& volume)
{
    CreateVolume(volume);
}

VolumeWrapper::VolumeWrapper(const VolumeWrapper& other)
{
    CopyVolume(other.m_reference);
}

VolumeWrapper::~VolumeWrapper()
{
    DeleteVolume();
}

VolumeWrapper& VolumeWrapper::operator=(const NComponentVolume<float>& volume)
{
    CreateVolume(volume);
    return *this;
}

VolumeWrapper& VolumeWrapper::operator=(const VolumeWrapper& other)
{
    if (&other != this)
        CopyVolume(other.m_reference);
    return *this;
}

void VolumeWrapper::CopyVolume(const VolumeReference* reference)
{
    // Letting go first would delete the grid when this wrapper is its one holder. Two nulls do not
    // stop here, because a null reference must still end in a new empty grid.
    if (reference == m_reference && reference != nullptr)
        return;
    DeleteVolume();
    if (reference == nullptr) {
        CreateVolume();
        return;
    }
    m_reference = const_cast<VolumeReference*>(reference);
    m_reference->AddReference();
}

void VolumeWrapper::CreateVolume()
{
    DeleteVolume();
    auto reference = std::make_unique<VolumeReference>();
    reference->m_countOwned = true;
    reference->AddReference();
    m_reference = reference.release();
}

void VolumeWrapper::CreateVolume(const NComponentVolume<float>& volume)
{
    CreateVolume();
    m_reference->SetVolume(volume);
}

void VolumeWrapper::DeleteVolume()
{
    VolumeReference* reference = m_reference;
    // Cleared before the reference is dropped, so the wrapper is not left pointing at a deleted
    // object.
    m_reference = nullptr;
    if (reference == nullptr)
        return;
    // At a count of 1 the reference is deleted without being decremented. One that the count does
    // not own is only decremented, whatever the count.
    if (reference->IsShared() || !reference->m_countOwned) {
        reference->RemoveReference();
        return;
    }
    std::unique_ptr<VolumeReference> last(reference);
}

const NComponentVolume<float>& VolumeWrapper::GetVolume() const
{
    return m_reference != nullptr ? m_reference->GetVolume() : EmptyVolume();
}

void VolumeWrapper::SetVolume(const NComponentVolume<float>& volume)
{
    if (m_reference != nullptr && !m_reference->IsShared() && m_reference->m_countOwned)
        m_reference->SetVolume(volume);
    else
        CreateVolume(volume);
}

void VolumeWrapper::TakeLoaded(VolumeReference* reference, PropertyArchive& archive)
{
    if (reference == nullptr || reference == m_reference)
        return;
    if (std::unique_ptr<VolumeReference> claimed = archive.ClaimLoaded(reference)) {
        claimed->m_countOwned = true;
        claimed.release(); // the wrappers' count owns it from here on
    }
    // Later takers cannot claim the reference again, but they pass here because the first one set
    // the flag. Returning before DeleteVolume leaves the wrapper's present grid in place when the
    // reference is refused.
    if (!reference->m_countOwned)
        return;
    DeleteVolume();
    m_reference = reference;
    m_reference->AddReference();
}

void VolumeWrapper::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const_cast<NComponentVolume<float>&>(GetVolume()).Serialize(ar);
        return;
    }
    if (m_reference != nullptr && (m_reference->IsShared() || !m_reference->m_countOwned)) {
        NComponentVolume<float> dropped; // keeps the stream in step
        dropped.Serialize(ar);
        return;
    }
    // Read into a local first, so that an exception from the stream leaves the wrapper with its
    // former grid.
    NComponentVolume<float> volume;
    volume.Serialize(ar);
    CreateVolume(volume);
}

} // namespace Halcyne
