// The control's drop target and PasteData, the one road of pasted and dropped blocks.
#include "control/transfer/DropTarget.h"

#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "platform/File.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// Gathers the paths of the local files among the URLs. Null data, no URLs and only remote
// addresses all give an empty list, so callers need just one test; one local file beside a web
// address gives one path.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

} // namespace

bool CqvxVeskCtrl::PasteData(CFile& file, ClipboardFormat format)
{
    // PasteBlock decides which command to run; this runner only passes it to Execute and turns a
    // nonzero result into success.
    return PasteBlock([this](Halcyne::Command& command) { return Execute(command, 0, 1) != 0; },
                      GetControlApp().GetMoleculeIO(), file, format);
}

ClipboardFormat GetAvailableFormat(const QMimeData* data)
{
    if (data == nullptr)
        return ClipboardFormat::None;
    // The array's order decides, not the order in the data: when both MDLCT and MDLSK are offered,
    // MolText is returned.
    for (ClipboardFormat format : kClipboardFormats) {
        if (data->hasFormat(QString::fromStdString(ClipboardFormatMime(format))))
            return format;
    }
    return ClipboardFormat::None;
}

Qt::DropAction ViewerDropTarget::OnDragEnter(const QMimeData* data) const
{
    // Looks only at what is offered, not at its content, so a damaged block is accepted here and
    // refused by OnDrop.
    if (GetAvailableFormat(data) != ClipboardFormat::None || !LocalFiles(data).empty())
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

bool ViewerDropTarget::OnDrop(const QMimeData* data)
{
    const ClipboardFormat format = GetAvailableFormat(data);
    // Files are considered only when no clipboard format is offered; a block that fails to paste
    // does not fall back to them.
    if (format == ClipboardFormat::None) {
        const std::vector<std::string> paths = LocalFiles(data);
        if (paths.empty())
            return false;
        return m_control->OnDropFiles(paths);
    }
    const QByteArray bytes = data->data(QString::fromStdString(ClipboardFormatMime(format)));
    CMemFile file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return m_control->PasteData(file, format);
}

bool ViewerDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action = OnDragEnter(drag->mimeData());
        if (action == Qt::IgnoreAction) {
            drag->ignore();
        } else {
            // Copy is set explicitly because the source may propose a move, after which it could
            // delete its own data.
            drag->setDropAction(action);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (OnDrop(drop->mimeData())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        // True keeps the event from the watched object, even when the drop was refused.
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
