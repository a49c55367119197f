// VolumeReference (a counted holder of one grid, shared by the objects that show it) and
// VolumeWrapper (each object's handle on a reference: copying shares the grid, setting a grid
// through a shared handle gives the handle a private one).
#pragma once

#include "core/NComponentVolume.h"
#include "datamodel/object/Object.h"

namespace Halcyne {

template <class C>
class PropertyList;
class PropertyArchive;

class VolumeReference : public Object {
    HALCYNE_DECLARE_CLASS(VolumeReference)

public:
    VolumeReference();
    ~VolumeReference() override;
    VolumeReference& operator=(const VolumeReference&) = delete;

    void AddReference() { ++m_count; }
    // Never deletes: the holder that lets go last does.
    void RemoveReference() { --m_count; }
    bool IsShared() const { return m_count > 1; }
    int GetReferenceCount() const { return m_count; }

    const NComponentVolume<float>& GetVolume() const { return m_volume; }
    NComponentVolume<float>& GetVolume() { return m_volume; }
    void SetVolume(const NComponentVolume<float>& volume) { m_volume = volume; }

    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // Drops the count that loading held for the objects still to take the reference.
    void FinishLoading(unsigned schema) override;

private:
    friend class VolumeWrapper;
    static const PropertyList<VolumeReference> kProperties;

    int m_count = 0;
    NComponentVolume<float> m_volume;
    // Whether the wrappers' count owns the reference (made by a wrapper or claimed from a load).
    bool m_countOwned = false;
    bool m_loaderHold = false;
};

class VolumeWrapper {
public:
    VolumeWrapper();
    explicit VolumeWrapper(const NComponentVolume<float>& volume);
    VolumeWrapper(const VolumeWrapper& other);
    VolumeWrapper& operator=(const NComponentVolume<float>& volume);
    VolumeWrapper& operator=(const VolumeWrapper& other);
    virtual ~VolumeWrapper();

    void CopyVolume(const VolumeReference* reference);
    void CreateVolume();
    void CreateVolume(const NComponentVolume<float>& volume);
    void DeleteVolume();

    // The process-wide empty grid when there is no reference.
    const NComponentVolume<float>& GetVolume() const;
    VolumeReference* GetVolumeReference() const { return m_reference; }
    // In place when the reference is this wrapper's alone, else into a new private reference.
    void SetVolume(const NComponentVolume<float>& volume);
    void SetVolumeReference(const VolumeReference* reference) { CopyVolume(reference); }
    // Takes a reference read from a document: the first taker claims it from the archive.
    // A reference that no count owns and that cannot be claimed is not taken.
    void TakeLoaded(VolumeReference* reference, PropertyArchive& archive);

    // Storing writes the grid (or the empty grid). Loading always reads one grid: into the
    // reference when it is this wrapper's alone, otherwise into a grid that is dropped.
    void Serialize(CArchive& ar);

    // The grid that stands in for a wrapper without reference.
    static const NComponentVolume<float>& EmptyVolume();

private:
    VolumeReference* m_reference = nullptr;
};

} // namespace Halcyne
