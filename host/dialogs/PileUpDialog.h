// The pile-up count dialog: the number of cells along a, b and c before a pile-up. OK takes
// the three boxes only when each holds a whole number of at least 1.
#pragma once

#include "host/engine/CoordinateEngine.h"
#include "host/engine/HostText.h"

#include <QDialog>

class QLineEdit;

namespace Lodrix {

class PileUpDialog : public QDialog {
    Q_OBJECT
public:
    PileUpDialog(QWidget* parent, Language language, CellCounts counts);

    // The counts as given, and after OK as typed.
    CellCounts Counts() const { return m_counts; }
    bool Cancelled() const { return m_cancelled; }

    QLineEdit* CountBox(int axis) const { return m_boxes[axis]; }  // 0 a, 1 b, 2 c

    void accept() override;
    void reject() override;

private:
    Language m_language;
    CellCounts m_counts;
    bool m_cancelled = true;
    QLineEdit* m_boxes[3] = {};
};

}  // namespace Lodrix
