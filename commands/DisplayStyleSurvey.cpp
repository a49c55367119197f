// DisplayStyleSurvey: the one walk and its answers.
#include "commands/DisplayStyleSurvey.h"

#include "datamodel/object/Object.h"
#include "datamodel/object/TreeRoot.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using Halcyne::Object;
using Halcyne::OrdCollection;

namespace {

// Sorts the objects of a tree by the kinds asked for in a single pre-order walk. The constructor
// does all the gathering: it merges the kinds, walks with its own stack of frames instead of
// recursion, and files each object under the kinds whose bits are set in its mask. The accessors
// then only look a kind up through Find and hand back what was filed. The references they return
// point into the survey, so they must not outlive it.
constexpr std::size_t kMaxKinds = 32; // one bit each

// A node on the walk's stack: its next child, its place in tree order and the kinds whose
// parents list already holds it.
struct SurveyFrame {
    const Object* node;
    int next;
    std::size_t order;
    uint32_t parentOf;
};

} // namespace

DisplayStyleSurvey::DisplayStyleSurvey(const Halcyne::TreeRoot* root, std::vector<Kind> kinds) : m_root(root)
{
    for (const Kind& kind : kinds) {
        // A kind asked twice is gathered once, with both asks' extras.
        const auto same = std::find_if(m_gathered.begin(), m_gathered.end(),
                                       [&](const auto& g) { return g->kind.classType == kind.classType; });
        if (same != m_gathered.end()) {
            (*same)->kind.extra |= kind.extra;
            continue;
        }
        auto gathered = std::make_unique<Gathered>();
        gathered->kind = kind;
        m_gathered.push_back(std::move(gathered));
    }
    if (root == nullptr || m_gathered.empty())
        return;
    // The kinds of each class, asked of its first object only.
    std::vector<std::pair<unsigned, uint32_t>> kindsOfClass;
    const auto kindsOf = [&](const Object* o) {
        const unsigned type = o->GetClassType();
        for (const auto& [known, mask] : kindsOfClass)
            if (known == type)
                return mask;
        // Bit k stands for m_gathered[k], so an object can count for several kinds at once:
        // matching kinds 0 and 2 gives 1 | 4 = 5. The bound on k keeps the shift within the 32
        // bits of the mask.
        uint32_t mask = 0;
        for (std::size_t k = 0; k < m_gathered.size() && k < kMaxKinds; ++k)
            if (o->IsA(m_gathered[k]->kind.classType))
                mask |= uint32_t(1) << k;
        // A zero mask is stored too, so a class that matches no kind is not tested again.
        kindsOfClass.emplace_back(type, mask);
        return mask;
    };
    // Parents are met at their first child of a kind, so their tree order is kept for sorting.
    std::vector<std::vector<std::pair<std::size_t, const Object*>>> parents(m_gathered.size());
    // The root only supplies the first frame, with order 0; the objects below it are numbered from
    // 1 as they are met.
    std::vector<SurveyFrame> stack{{root, 0, 0, 0}};
    std::size_t order = 0;
    while (!stack.empty()) {
        SurveyFrame& frame = stack.back();
        if (frame.next >= frame.node->GetNumChildren()) {
            stack.pop_back();
            continue;
        }
        const Object* o = frame.node->GetChild(frame.next++);
        if (o == nullptr)
            continue;
        ++order;
        const bool selected = o->IsSelected();
        // Inside a selected subtree only the topmost object counts, because those below have a
        // selected parent.
        const bool topSelected = selected && !frame.node->IsSelected();
        m_anySelected = m_anySelected || topSelected;
        const uint32_t mask = kindsOf(o);
        if (mask != 0) {
            // The qualified call takes TreeNode's own answer even where the object's class
            // overrides IsVisible.
            const bool visible = o->TreeNode::IsVisible();
            for (std::size_t k = 0; k < m_gathered.size() && k < kMaxKinds; ++k) {
                if ((mask & (uint32_t(1) << k)) == 0)
                    continue;
                Gathered& g = *m_gathered[k];
                if (g.first == nullptr)
                    g.first = o;
                if (visible) {
                    g.anyVisible = true;
                    g.visible.Add(o);
                    if (selected) {
                        g.anySelectedVisible = true;
                        g.selectedVisible.Add(o);
                    }
                }
                if ((g.kind.extra & kAll) != 0)
                    g.all.Add(o);
                if ((g.kind.extra & kTopSelected) != 0 && topSelected)
                    g.topSelected.Add(o);
                // With one frame on the stack the parent is the root, which is not listed. The bit
                // in parentOf lets a parent in once per kind, however many such children it has.
                if ((g.kind.extra & kParents) != 0 && stack.size() > 1 && (frame.parentOf & (uint32_t(1) << k)) == 0) {
                    frame.parentOf |= uint32_t(1) << k;
                    parents[k].emplace_back(frame.order, frame.node);
                }
            }
        }
        // This push must stay the last step of the pass: it can move the stack's storage, which
        // leaves the frame reference dangling.
        if (o->GetNumChildren() > 0)
            stack.push_back({o, 0, order, 0});
    }
    for (std::size_t k = 0; k < m_gathered.size(); ++k) {
        // Say A (order 1) holds B (order 2), B holds a match, and a later child of A matches too.
        // B is recorded first, and sorting by order puts A back in front.
        std::sort(parents[k].begin(), parents[k].end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [place, parent] : parents[k])
            m_gathered[k]->parents.push_back(parent);
    }
}

const DisplayStyleSurvey::Gathered* DisplayStyleSurvey::Find(unsigned classType) const
{
    for (const auto& g : m_gathered)
        if (g->kind.classType == classType)
            return g.get();
    return nullptr;
}

bool DisplayStyleSurvey::IsAnyVisible(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr && g->anyVisible;
}

bool DisplayStyleSurvey::IsAnySelectedVisible(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr && g->anySelectedVisible;
}

const OrdCollection& DisplayStyleSurvey::GetApplicable(unsigned classType) const
{
    const Gathered* g = Find(classType);
    if (g == nullptr)
        return m_none;
    // The choice hangs on a selection anywhere in the tree, not on one of this kind. If only
    // objects of other kinds are selected, the result is empty rather than all the visible ones.
    return m_anySelected ? g->selectedVisible : g->visible;
}

const Object* DisplayStyleSurvey::GetFirst(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr ? g->first : nullptr;
}

const OrdCollection& DisplayStyleSurvey::GetAll(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr ? g->all : m_none;
}

const OrdCollection& DisplayStyleSurvey::GetTopSelected(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr ? g->topSelected : m_none;
}

const std::vector<const Object*>& DisplayStyleSurvey::GetParents(unsigned classType) const
{
    const Gathered* g = Find(classType);
    return g != nullptr ? g->parents : m_noParents;
}
