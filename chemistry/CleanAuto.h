// CleanAuto: keeps the molecules under one object clean while they are edited. It listens to
// the object's change events, marking the geometry dirty (an atom moved) or the atom set stale
// (anything structural), and Clean relaxes the visible molecules for 100 cycles with change
// notification off.
#pragma once

#include "chemistry/Clean3d.h"

#include <cstdint>

namespace Halcyne {

class Event;

class CleanAuto : public CleanAtoms {
public:
    CleanAuto() = default;
    ~CleanAuto() override;

    // False when the watched object is gone or nothing changed since the last run.
    bool Clean() override;
    // Watches the object (moving the registration from the one watched before).
    void SetApplyTo(Object* object) override;

    bool IsDirty() const { return m_dirty; }
    bool NeedsRebuild() const { return m_rebuild; }

protected:
    void SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed) override;
    static void EventCallBack(Event& event);

private:
    void Watch(Object* object, bool on);

    uint32_t m_watched = 0; // OID, 0 for none
    bool m_rebuild = false;
    bool m_dirty = false;
};

} // namespace Halcyne
