// The list of the symmetry elements an analysis found: one row per element (type, name and its
// vector's x, y, z), and Copy, which puts the selected row on the clipboard as text.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/SymmetryElementList.h"

#include <QDialog>

#include <string>
#include <vector>

class QTreeWidget;

namespace Lodrix {

class SymmetryElementsDialog : public QDialog {
    Q_OBJECT
public:
    SymmetryElementsDialog(QWidget* parent, Language language, const std::string& groupName,
                           std::vector<PointGroup::SymmetryElementEntry> entries);

    QTreeWidget* List() const { return m_list; }

    // The clipboard text of the selected row; 60 blanks when no row is selected.
    std::string RowText() const;
    void OnCopy();

private:
    std::vector<PointGroup::SymmetryElementEntry> m_entries;
    QTreeWidget* m_list = nullptr;
};

}  // namespace Lodrix
