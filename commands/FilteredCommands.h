// Commands over every object that passes a set of filters. CmdFiltered owns the filters and a
// mode; CmdSelectFiltered adds the passing objects to the selection (or takes them out of it),
// CmdVisibleFiltered shows or hides them; CmdSelectByRadius selects what lies within (or
// beyond) a radius of the selected positioned objects. None clears the selection first.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/object/Filter.h"

#include <memory>
#include <vector>

namespace Halcyne {
class Enumerator;
class Object;
}

class CmdFiltered : public Halcyne::Command {
public:
    explicit CmdFiltered(bool selectMode = true) : m_selectMode(selectMode) {}
    CmdFiltered(const CmdFiltered& other);
    CmdFiltered& operator=(const CmdFiltered& other);

    // Keeps a copy; the caller keeps its own.
    void AddFilter(const Halcyne::Filter& filter);
    void SetSelectMode(bool selectMode) { m_selectMode = selectMode; }
    bool GetSelectMode() const { return m_selectMode; }
    int GetNumFilters() const { return static_cast<int>(m_filters.size()); }

protected:
    // The objects below the root (root excluded) that pass every filter, in pre-order. Each
    // object is tested as the walk meets it, so that a large tree is not first copied into a
    // collection only to be filtered there.
    std::vector<Halcyne::Object*> GatherPassing(const Halcyne::ChemDoc& doc) const;
    // Visits the objects with the enumerator.
    static void VisitPassing(const std::vector<Halcyne::Object*>& objects, Halcyne::Enumerator& e);

private:
    std::vector<std::unique_ptr<Halcyne::Filter>> m_filters;
    bool m_selectMode = true;
};

class CmdSelectFiltered : public CmdFiltered {
public:
    explicit CmdSelectFiltered(bool selectMode = true, bool recursive = true)
        : CmdFiltered(selectMode), m_recursive(recursive)
    {
    }
    CmdSelectFiltered(const CmdSelectFiltered&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Selects each passing object (deep when recursive), or unselects it with its subtree.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Select"; }

private:
    bool m_recursive = true;
};

class CmdVisibleFiltered : public CmdFiltered {
public:
    explicit CmdVisibleFiltered(bool show = true) : CmdFiltered(show) {}
    CmdVisibleFiltered(const CmdVisibleFiltered&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Visibility"; }
};

class CmdSelectByRadius : public Halcyne::Command {
public:
    CmdSelectByRadius(const CmdSelectByRadius&) = default;
    CmdSelectByRadius& operator=(const CmdSelectByRadius& other);
    // "[inside|outside] <radius> [<class name>]": null for an empty text, a radius that is not
    // a number of at least 0, or a class name that is not registered.
    static std::unique_ptr<CmdSelectByRadius> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails without a selected positioned object.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Select"; }
    using Halcyne::Command::IsSuitable;
    // Something positioned is selected.
    virtual bool IsSuitable(Halcyne::ChemDoc* doc) const;

    bool GetOutside() const { return m_outside; }
    double GetRadius() const { return m_radius; }
    unsigned GetClassType() const { return m_classType; }

protected:
    CmdSelectByRadius(bool outside, double radius, unsigned classType)
        : m_radius(radius), m_outside(outside), m_classType(classType)
    {
    }

private:
    double m_radius = 0;
    bool m_outside = false;
    unsigned m_classType = 0;
};
