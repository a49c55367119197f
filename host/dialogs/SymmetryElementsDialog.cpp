// The symmetry-elements list (see SymmetryElementsDialog.h).
#include "host/dialogs/SymmetryElementsDialog.h"

#include "host/dialogs/DialogSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Lodrix {

// Takes its own copy of the entries and fills the list once; no row changes afterwards.
SymmetryElementsDialog::SymmetryElementsDialog(QWidget* parent, Language language, const std::string& groupName,
                                               std::vector<PointGroup::SymmetryElementEntry> entries)
    : QDialog(parent), m_entries(std::move(entries))
{
    const bool chinese = language == Language::Chinese;
    setWindowTitle(ToQt(PointGroup::ElementListCaption(groupName, chinese)));
    auto* layout = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The headers come from this table while the rows below fill a fixed five cells, so the table
    // and ElementRowTexts must stay in step.
    m_list->setColumnCount(static_cast<int>(PointGroup::kElementListColumns.size()));
    QStringList headers;
    for (const PointGroup::ElementListColumn& column : PointGroup::kElementListColumns)
        headers << Pick(language, column.english, column.chinese);
    m_list->setHeaderLabels(headers);
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    for (std::size_t c = 0; c < PointGroup::kElementListColumns.size(); ++c)
        m_list->setColumnWidth(static_cast<int>(c), PointGroup::kElementListColumns[c].width);
    for (const PointGroup::SymmetryElementEntry& entry : m_entries) {
        const std::array<std::string, 5> cells = PointGroup::ElementRowTexts(entry, chinese);
        // Giving the tree as parent appends the item and hands its ownership to the tree, so rows
        // keep the order of the entries.
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < 5; ++c) {
            item->setText(c, ToQt(cells[static_cast<std::size_t>(c)]));
            item->setTextAlignment(c, Qt::AlignCenter);
        }
    }
    m_list->setMinimumSize(540, 300);
    layout->addWidget(m_list);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(ToQt(PointGroup::ElementListCloseText(chinese)), this);
    auto* copy = new QPushButton(ToQt(PointGroup::ElementListCopyText(chinese)), this);
    // Copy would otherwise take Enter when focused; with this off, Enter goes to Close.
    copy->setAutoDefault(false);
    close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(copy);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, &SymmetryElementsDialog::OnCopy);
}

// Takes the cells back from the list rather than from m_entries, so the copied words and numbers
// are in the language and form shown on screen.
std::string SymmetryElementsDialog::RowText() const
{
    std::array<std::string, 5> cells;
    // The selected row; the current row alone (which focus gives the first row) does not count.
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // With nothing selected the pointer is null and the five cells stay empty strings, which still
    // go through the same formatting call. Single selection mode makes the first selected item the
    // only one.
    if (const QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.front())
        for (int c = 0; c < 5; ++c)
            cells[static_cast<std::size_t>(c)] = item->text(c).toStdString();
    return PointGroup::ElementRowClipboardText(cells);
}

// The clipboard's content is replaced even when no row is selected, since RowText then gives a
// text of blanks.
void SymmetryElementsDialog::OnCopy()
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(ToQt(RowText()));
}

}  // namespace Lodrix
