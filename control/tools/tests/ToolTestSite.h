// A tool site without a window or renderer for the tool tests: a viewer document with its
// history, a client rectangle of chosen size, and a flat projection (10 pixels per model unit
// about the point (100, 100), y up, depth -z / 100; 2-D positions alike) under which every
// atom, bond midpoint and positioned leaf of the tree is a pick dot.
#pragma once

#include "control/core/ViewerDocument.h"
#include "control/tools/MouseTool.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Bond.h"

#include <memory>
#include <string>
#include <vector>

namespace tooltest {

// One recorded call of ToolTestSite::Execute. It owns its copy of the command, so a test can look
// at it after the tool's own command object has gone.
struct RanCommand {
    std::unique_ptr<Halcyne::Command> command;
    int merge = 0;
    int redraw = 0;
};

class ToolTestSite : public MouseToolSite {
public:
    static constexpr double kPixelsPerUnit = 10.0;
    static constexpr double kOriginX = 100.0;
    static constexpr double kOriginY = 100.0;

    // With withDocument off, tools see a site without a document, while Execute and the pick
    // functions still work on the member directly.
    Halcyne::ChemDoc* GetChemDoc() override { return withDocument ? &document.GetDoc() : nullptr; }
    int Execute(Halcyne::Command& command, int merge, int redraw) override
    {
        // The copy is taken before the command runs, and the call is recorded even if the document
        // then refuses it.
        ran.push_back({command.Copy(), merge, redraw});
        return document.Execute(command, merge != 0) ? 1 : 0;
    }
    void RequestUpdate(unsigned hint) override { updates.push_back(hint); }
    void SetDragging(bool on) override
    {
        // Only the change from dragging to not dragging ends the gesture, so a repeated
        // SetDragging(false) doesn't end it twice.
        if (dragging && !on)
            document.EndGesture();
        dragging = on;
    }
    void SetCapture(bool on) override { captured = on; }
    bool HasCapture() const override { return captured; }
    CRect GetClientRect() const override { return client; }

    bool RenderPick(const CRect& rect, Halcyne::OIDArray& hits) override
    {
        hits.clear();
        for (const auto& [oid, at] : Dots()) {
            // All four edges count as inside, so a rectangle of zero size still hits a dot that
            // lies exactly on it. The rectangle must have left <= right and top <= bottom.
            if (at.x >= rect.left && at.x <= rect.right && at.y >= rect.top && at.y <= rect.bottom)
                hits.push_back(oid);
        }
        return true;
    }
    bool RenderPickLasso(const CRect&, const std::vector<CPoint>& points, Halcyne::OIDArray& hits) override
    {
        hits.clear();
        lastLasso = points;
        // The whole list is repeated instead of each entry: with dotsPerObject = 2, objects A and
        // B are reported as A B A B, so duplicates aren't neighbours.
        for (int pass = 0; pass < dotsPerObject; ++pass) {
            for (const auto& [oid, at] : Dots()) {
                if (Inside(points, at.x, at.y))
                    hits.push_back(oid);
            }
        }
        return true;
    }
    bool ModelToScreen(Halcyne::Point3d& p) override
    {
        // The point is replaced in place. For example (1, 2, 50) becomes (110, 80, -0.5): y is
        // subtracted because pixels count downwards.
        p = Halcyne::Point3d(kOriginX + p.GetX() * kPixelsPerUnit, kOriginY - p.GetY() * kPixelsPerUnit, -p.GetZ() / 100);
        return true;
    }
    bool ScreenToModel(Halcyne::Point3d& p) override
    {
        // The exact reverse of ModelToScreen: (110, 80, -0.5) gives (1, 2, 50) again. A change to
        // one of the two needs the same change in the other.
        p = Halcyne::Point3d((p.GetX() - kOriginX) / kPixelsPerUnit, (kOriginY - p.GetY()) / kPixelsPerUnit,
                             -p.GetZ() * 100);
        return true;
    }
    bool ModelToScreen2d(Halcyne::Point3d& p) override
    {
        ModelToScreen(p);
        p.SetZ(0);
        return true;
    }
    bool ScreenToModel2d(Halcyne::Point3d& p) override
    {
        ScreenToModel(p);
        p.SetZ(0);
        return true;
    }
    float GetFontScale() override { return fontScale; }
    void SetTrackBallRadius(int radius) override { trackBallRadius = radius; }
    void ShowContextMenu(const CPoint& point) override { menus.push_back(point); }

    // The commands of a name that ran.
    int CountRan(const std::string& name) const
    {
        int n = 0;
        for (const RanCommand& r : ran)
            n += name == r.command->GetName();
        return n;
    }
    int HistoryCount() const { return document.GetUndoList().GetCount(); }

    CViewerDocument document;
    bool withDocument = true;
    // The projection doesn't depend on this size: its origin stays at (100, 100), which is not the
    // middle of the rectangle.
    CRect client{0, 0, 400, 300};
    bool dragging = false;
    bool captured = false;
    float fontScale = 1.0f;
    // Stays -1 until a tool sets a radius, so a test can tell that none was set.
    int trackBallRadius = -1;
    std::vector<RanCommand> ran;
    std::vector<unsigned> updates;
    std::vector<CPoint> menus;
    std::vector<CPoint> lastLasso;
    // How often a box or lasso reports each object inside it, as a renderer does once per pick dot.
    int dotsPerObject = 1;

private:
    struct Pixel {
        double x;
        double y;
    };
    // Atoms and other geometric objects at their position, bonds at their middle.
    std::vector<std::pair<uint32_t, Pixel>> Dots()
    {
        std::vector<std::pair<uint32_t, Pixel>> dots;
        // Walks the tree with a stack of its own and is run anew for each pick, so moved or
        // deleted objects show at once. The last child is visited first, so hits come in neither
        // tree nor depth order.
        std::vector<Halcyne::Object*> pending{document.GetDoc().GetTreeRoot()};
        while (!pending.empty()) {
            Halcyne::Object* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->GetNumChildren(); ++i)
                pending.push_back(node->GetChild(i));
            Halcyne::Point3d at;
            // A bond's place is computed from its two atoms, both of which must exist.
            if (node->IsA(Halcyne::Bond::classType)) {
                const auto* bond = static_cast<const Halcyne::Bond*>(node);
                const Halcyne::Point3d a = bond->GetAtom1()->GetXYZ();
                const Halcyne::Point3d b = bond->GetAtom2()->GetXYZ();
                at = Halcyne::Point3d((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2, (a.GetZ() + b.GetZ()) / 2);
            } else if (node->IsA(Halcyne::Geometric::classType) && node->GetNumChildren() == 0) {
                at = static_cast<const Halcyne::Geometric*>(node)->GetXYZ();
            } else if (node->IsA(Halcyne::Geometric2d::classType)) {
                const Halcyne::Point2d xy = static_cast<const Halcyne::Geometric2d*>(node)->GetXY();
                at = Halcyne::Point3d(xy.GetX(), xy.GetY(), 0);
                ModelToScreen2d(at);
                dots.push_back({node->GetOID(), {at.GetX(), at.GetY()}});
                // This position is already in pixels; going on to the projection below would apply
                // it twice.
                continue;
            } else {
                // A container gives no dot of its own, but its children are already on the stack.
                continue;
            }
            ModelToScreen(at);
            dots.push_back({node->GetOID(), {at.GetX(), at.GetY()}});
        }
        return dots;
    }
    static bool Inside(const std::vector<CPoint>& polygon, double x, double y)
    {
        bool inside = false;
        // Even-odd rule: each edge crossed to the right of the point flips the answer. j starts at
        // the last corner, which closes the polygon; with no corners the loop doesn't run and the
        // answer is false.
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const CPoint& a = polygon[i];
            const CPoint& b = polygon[j];
            // The strict comparison on both ends skips horizontal edges, so the division is never
            // by zero, and counts a shared corner once. With corners (0, 0), (100, 0), (0, 100)
            // and the point (20, 20), the slanted edge is met at x = 80 and flips the answer to
            // inside.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
};

} // namespace tooltest
