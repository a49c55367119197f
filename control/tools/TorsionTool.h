// TorsionTool: a drag that starts on a bond turns the atoms on one side of the bond about its
// axis (without Shift the smaller side, with Shift the larger), as one history entry, while a
// dihedral monitor of the bond shows the angle. A bond in a ring starts nothing.
#pragma once

#include "control/tools/MouseTool.h"
#include "datamodel/object/OIV.h"

namespace Halcyne {
class Atom;
class Bond;
class Bondable;
class DihedralMonitor;
class Object;
} // namespace Halcyne

class TorsionTool : public MouseTool {
public:
    static constexpr int kCommandId = 11006;
    // Degrees per smaller client dimension of travel.
    static constexpr double kDegreesPerExtent = 700.0;

    explicit TorsionTool(MouseToolSite* site);

    int GetCommandId() const override { return kCommandId; }
    void Cancel(bool releaseCapture) override;
    void OnMouseMove(unsigned flags, const CPoint& point) override;
    bool OnMouseWheel(unsigned flags, int delta, const CPoint& point) override;
    void OnLButtonDown(unsigned flags, const CPoint& point) override;
    void OnLButtonUp(unsigned flags, const CPoint& point) override;

    // The bond's dihedral monitor that is no rotatable-bond marker, else a new one under the
    // parent (entering the document directly, outside the history).
    virtual Halcyne::DihedralMonitor* FindOrCreateTorsionMonitor(Halcyne::Object* parent, Halcyne::Bond* bond);
    // The atoms reached from start through bonds without entering other or the atoms bonded to
    // it (start included); answers how many were added. Walks with a stack of its own.
    virtual int CollectSide(Halcyne::OrdCollection& out, Halcyne::Bondable* start, Halcyne::Bondable* other);

    bool IsTorsionUnderWay() const { return m_monitorOid != 0; }
    uint32_t GetMonitorOid() const { return m_monitorOid; }

protected:
    // The command's arguments for a move to P; false when nothing turns.
    struct TorsionStep {
        Halcyne::Point3d axis;
        Halcyne::Point3d origin;
        Halcyne::OIV::Array atoms;
        double angle = 0;
    };
    void StartTorsion(unsigned flags, const CPoint& point);
    bool ComputeTorsion(unsigned flags, const CPoint& point, TorsionStep& step);

private:
    Halcyne::Bond* TakenBond() const;
    // Deletes the monitor the tool made when it is still there.
    void DropCreatedMonitor();
    void Reset();

    bool m_monitorExisted = false;
    uint32_t m_monitorOid = 0;
    uint32_t m_bondOid = 0;
    Halcyne::OrdCollection m_side2;
    Halcyne::OrdCollection m_side1;
};
