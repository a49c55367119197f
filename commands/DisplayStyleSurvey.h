// DisplayStyleSurvey: what the display-style commands ask of a document's tree (is anything
// selected, which objects of a kind are visible, selected or applicable, the first one, the
// parents of the kind), gathered for several kinds in one walk. The display-style sheet asks
// six kinds on documents of millions of atoms; a walk per question made that take seconds.
// A survey holds plain pointers: it answers for the tree as it was and is dropped before the
// tree changes.
#pragma once

#include "datamodel/object/OrdCollection.h"

#include <memory>
#include <vector>

namespace Halcyne {
class Object;
class TreeRoot;
} // namespace Halcyne

class DisplayStyleSurvey {
public:
    // What is gathered of a kind beyond its flags, first object and applicable objects.
    enum Extra : unsigned {
        kNoExtra = 0,
        kAll = 1,         // every object of the kind, whatever its flags
        kTopSelected = 2, // the selected ones whose parent is not selected
        kParents = 4,     // the objects with a child of the kind
    };
    struct Kind {
        unsigned classType = 0;
        unsigned extra = kNoExtra;
    };

    // Walks the tree below the root once (the root itself is not surveyed). A class type listed
    // more than once is gathered once with every extra asked; at most 32 kinds.
    DisplayStyleSurvey(const Halcyne::TreeRoot* root, std::vector<Kind> kinds);
    DisplayStyleSurvey(const DisplayStyleSurvey&) = delete;
    DisplayStyleSurvey& operator=(const DisplayStyleSurvey&) = delete;

    const Halcyne::TreeRoot* GetRoot() const { return m_root; }
    // TreeRoot::IsAnySelected: a selected object whose parent is not selected.
    bool IsAnySelected() const { return m_anySelected; }
    // The questions below are for a kind the survey was made with; any other has no objects.
    bool IsAnyVisible(unsigned classType) const;
    // A visible object of the kind is selected.
    bool IsAnySelectedVisible(unsigned classType) const;
    // TreeRoot::GetApplicableObjects: the selected visible objects while anything is selected,
    // else the visible ones, in tree order.
    const Halcyne::OrdCollection& GetApplicable(unsigned classType) const;
    // The first object of the kind in tree order, visible or not; null without one.
    const Halcyne::Object* GetFirst(unsigned classType) const;
    // The gathered extras, in tree order.
    const Halcyne::OrdCollection& GetAll(unsigned classType) const;
    const Halcyne::OrdCollection& GetTopSelected(unsigned classType) const;
    const std::vector<const Halcyne::Object*>& GetParents(unsigned classType) const;

private:
    struct Gathered {
        Kind kind;
        bool anyVisible = false;
        bool anySelectedVisible = false;
        const Halcyne::Object* first = nullptr;
        Halcyne::OrdCollection visible;
        Halcyne::OrdCollection selectedVisible;
        Halcyne::OrdCollection all;
        Halcyne::OrdCollection topSelected;
        std::vector<const Halcyne::Object*> parents;
    };
    const Gathered* Find(unsigned classType) const;

    const Halcyne::TreeRoot* m_root;
    bool m_anySelected = false;
    std::vector<std::unique_ptr<Gathered>> m_gathered;
    Halcyne::OrdCollection m_none;
    std::vector<const Halcyne::Object*> m_noParents;
};
