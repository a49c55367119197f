// The monitor commands: each creates one kind of monitor on the selected objects (or on the
// whole tree), names it after its kind and the number of such monitors, and clears the
// selection. CmdMonitor keeps the objects as references that survive checkpoint restores,
// taken from the selection at construction or at the first run, so a replay monitors the
// same objects.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"

#include <memory>
#include <string>

namespace Halcyne {
class BaseCollection;
class Monitor;
class OrdCollection;
class TreeRoot;
}

class CmdMonitor : public Halcyne::Command {
public:
    // Fails, changing nothing, when the objects do not fit the kind.
    bool Do(Halcyne::ChemDoc* doc) override;

    // A new monitor in the document's tree, or null when the objects do not fit.
    virtual Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const = 0;
    // Clears the selection.
    virtual void UpdateMonitor(Halcyne::ChemDoc& doc, Halcyne::Monitor& monitor) const;
    // The base name followed by the number of objects of the class below the root ("%s%d").
    virtual std::string GenerateMonitorName(const Halcyne::TreeRoot* root, unsigned classType,
                                            const std::string& baseName) const;

    const Halcyne::OIV::Array& GetObjectList() const { return m_objects; }

protected:
    CmdMonitor() = default;
    CmdMonitor(const CmdMonitor&) = default;
    CmdMonitor& operator=(const CmdMonitor& other);

    // The selection (every selected object) as the object list.
    void ExtractObjects(const Halcyne::TreeRoot& root);
    // The listed objects that resolve and are not clipped, in list order; an empty list is
    // filled from the selection first.
    void GetObjects(const Halcyne::TreeRoot& root, Halcyne::BaseCollection& out);
    void SetObjects(const Halcyne::BaseCollection& objects);
    // Gives the monitor its generated "Name".
    void NameMonitor(const Halcyne::ChemDoc& doc, Halcyne::Monitor& monitor, const char* baseName) const;

private:
    Halcyne::OIV::Array m_objects;
};

// The kinds measured on the selected objects themselves; a document given to the constructor
// fixes the objects at once.
class CmdAngleMonitor : public CmdMonitor {
public:
    CmdAngleMonitor() = default;
    explicit CmdAngleMonitor(const Halcyne::ChemDoc* doc);
    CmdAngleMonitor(const CmdAngleMonitor&) = default;
    static std::unique_ptr<CmdAngleMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Angle Monitor"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
};

class CmdDistanceMonitor : public CmdMonitor {
public:
    CmdDistanceMonitor() = default;
    explicit CmdDistanceMonitor(const Halcyne::ChemDoc* doc);
    CmdDistanceMonitor(const CmdDistanceMonitor&) = default;
    static std::unique_ptr<CmdDistanceMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Distance Monitor"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
};

class CmdDihedralMonitor : public CmdMonitor {
public:
    CmdDihedralMonitor() = default;
    explicit CmdDihedralMonitor(const Halcyne::ChemDoc* doc);
    CmdDihedralMonitor(const CmdDihedralMonitor&) = default;
    static std::unique_ptr<CmdDihedralMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Dihedral Monitor"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
};

class CmdTorsionMonitor : public CmdDihedralMonitor {
public:
    CmdTorsionMonitor() = default;
    explicit CmdTorsionMonitor(const Halcyne::ChemDoc* doc) : CmdDihedralMonitor(doc) {}
    CmdTorsionMonitor(const CmdTorsionMonitor&) = default;
    static std::unique_ptr<CmdTorsionMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Torsion Monitor"; }
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
};

class CmdCentroidMonitor : public CmdMonitor {
public:
    CmdCentroidMonitor() = default;
    explicit CmdCentroidMonitor(const Halcyne::ChemDoc* doc);
    CmdCentroidMonitor(const CmdCentroidMonitor&) = default;
    static std::unique_ptr<CmdCentroidMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Centroid Monitor"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
};

// The kinds over atoms: on the selected atoms when there are two or more, otherwise on the
// whole tree.
class CmdBumpMonitor : public CmdMonitor {
public:
    CmdBumpMonitor() = default;
    CmdBumpMonitor(const CmdBumpMonitor&) = default;
    static std::unique_ptr<CmdBumpMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    const char* GetName() const override { return "Bump Monitor"; }
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    using CmdMonitor::IsSuitable;
    // The tree holds an atom.
    bool IsSuitable(Halcyne::ChemDoc* doc) const;
};

class CmdStructureMonitor : public CmdMonitor {
public:
    CmdStructureMonitor() = default;
    CmdStructureMonitor(const CmdStructureMonitor&) = default;
    static std::unique_ptr<CmdStructureMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    const char* GetName() const override { return "Structure Monitor"; }
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    using CmdMonitor::IsSuitable;
    bool IsSuitable(Halcyne::ChemDoc* doc) const;
};

class CmdHBondMonitor : public CmdMonitor {
public:
    explicit CmdHBondMonitor(bool displayInternal = false) : m_displayInternal(displayInternal) {}
    CmdHBondMonitor(const CmdHBondMonitor&) = default;
    static std::unique_ptr<CmdHBondMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "HBond Monitor"; }
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    using CmdMonitor::IsSuitable;
    virtual bool IsSuitable(Halcyne::ChemDoc* doc) const;
    virtual bool GetDisplayInternalHBonds() const { return m_displayInternal; }
    virtual void SetDisplayInternalHBonds(bool on) { m_displayInternal = on; }

private:
    bool m_displayInternal = false;
};

// One monitor per molecule of the selected atoms (in the atoms' order); only the last is
// named. Without selected atoms, one for the whole tree.
class CmdChiralityMonitor : public CmdMonitor {
public:
    CmdChiralityMonitor() = default;
    CmdChiralityMonitor(const CmdChiralityMonitor&) = default;
    static std::unique_ptr<CmdChiralityMonitor> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Chirality Monitor"; }
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    using CmdMonitor::IsSuitable;
    virtual bool IsSuitable(Halcyne::ChemDoc* doc) const;
};
