// SelectionTool: a click selects what lies under the pointer; a drag from a selected object moves
// the selection (or, from the right edge of a selected text box, widens the box); any other drag
// draws a box or a lasso, as the process-wide select mode says, and selects what lies inside.
#pragma once

#include "control/tools/MouseTool.h"
#include "datamodel/object/OIV.h"

class SelectionTool : public MouseTool {
public:
    static constexpr int kCommandId = 11000;
    // The cursor shown while the selection moves.
    static constexpr int kMoveCursor = 213;

    explicit SelectionTool(MouseToolSite* site);

    int GetCommandId() const override { return kCommandId; }
    int GetCursor() override { return 0; }
    void Cancel(bool releaseCapture) override;
    void OnMouseMove(unsigned flags, const CPoint& point) override;
    void OnLButtonDown(unsigned flags, const CPoint& point) override;
    void OnLButtonUp(unsigned flags, const CPoint& point) override;
    void OnRButtonDown(unsigned flags, const CPoint& point) override;
    void OnChar(int code, int repeat, unsigned flags) override;
    BandFeedback GetBandFeedback() const override;

    bool IsMovingSelection() const { return m_moving != 0; }
    bool IsResizing() const { return m_resizing != 0; }

protected:
    void DrawBand(const CPoint& to);
    void EraseBand();
    // n 0 toggles the whole polygon; 1 shows it after a point was appended; 2 shows it closed.
    void DrawLasso(int n);

private:
    bool LassoMode() const { return m_lassoMode; }
    void EraseCurrentBand();

    std::vector<CPoint> m_lassoPoints;
    CRect m_band{0, 0, 0, 0};
    Halcyne::OIDArray m_hits;
    Halcyne::OIV::Array m_hitRefs;
    int m_resizing = 0;
    // The select mode read at the press, so that a gesture keeps its kind.
    bool m_lassoMode = false;
    bool m_lassoShown = false;
    bool m_lassoClosed = false;
};
