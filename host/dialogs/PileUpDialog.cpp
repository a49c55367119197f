// The pile-up count dialog (see PileUpDialog.h).
#include "host/dialogs/PileUpDialog.h"

#include "host/dialogs/DialogSupport.h"
#include "host/engine/SpaceGroupExpansion.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Lodrix {

// Asks for three cell counts and keeps itself open until they are valid or the user cancels. The
// OK button is connected to QDialog::accept, which is virtual, so a click runs the checks in the
// override here. Callers read Counts and Cancelled after the dialog ends.
PileUpDialog::PileUpDialog(QWidget* parent, Language language, CellCounts counts)
    : QDialog(parent), m_language(language), m_counts(counts)
{
    setWindowTitle(Pick(language, "Please input the number of cells", "请输入堆积的数目"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Pick(language, "Number of cells at each direction", "扩展晶胞的数目"), this);
    auto* form = new QFormLayout(group);
    const int values[3] = {counts.na, counts.nb, counts.nc};
    const char* english[3] = {"a", "b", "c"};
    const char* chinese[3] = {"a方向", "b方向", "c方向"};
    for (int axis = 0; axis < 3; ++axis) {
        m_boxes[axis] = new QLineEdit(QString::number(values[axis]), group);
        form->addRow(Pick(language, english[axis], chinese[axis]), m_boxes[axis]);
    }
    layout->addWidget(group);

    AddOkCancel(*this, *layout, Pick(language, "OK", "确定"), Pick(language, "Cancel", "取消"));
}

void PileUpDialog::accept()
{
    int values[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        const std::optional<int> value = ReadIntegerBox(*m_boxes[axis], m_language);
        // ReadIntegerBox has already shown its prompt and focused the box; returning without the
        // base accept keeps the dialog open.
        if (!value)
            return;
        // A zero would make the engine convert instead of piling up.
        if (*value < 1) {
            ShowMessage(this, PileUpCountsMessage(), m_language);
            m_boxes[axis]->setFocus();
            m_boxes[axis]->selectAll();
            return;
        }
        values[axis] = *value;
    }
    // Stored only once all three boxes pass: typing 2, 3 and 0 leaves the earlier counts
    // unchanged.
    m_counts = {values[0], values[1], values[2]};
    m_cancelled = false;
    QDialog::accept();
}

void PileUpDialog::reject()
{
    // Needed when a dialog accepted once is shown again, as accept has cleared the flag.
    m_cancelled = true;
    QDialog::reject();
}

}  // namespace Lodrix
