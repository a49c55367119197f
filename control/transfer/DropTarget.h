// ViewerDropTarget: the control's drop target. A drag is accepted when it offers one of the
// control's clipboard formats (the first in order of preference is pasted) or local files
// (imported as dropped files); remote addresses and plain text are refused, so the cursor shows
// that they cannot be dropped. It watches the control's window for Qt's drag events; the
// control's view hands its own drag events here too.
#pragma once

#include "control/transfer/PasteBlock.h"

#include <QObject>

class CqvxVeskCtrl;
class QMimeData;

// The first of the control's formats, in order of preference, that the data offers; None for
// null data or when it offers none of them.
ClipboardFormat GetAvailableFormat(const QMimeData* data);

class ViewerDropTarget : public QObject {
public:
    explicit ViewerDropTarget(CqvxVeskCtrl& control) : m_control(&control) {}

    // Copy when the data can be dropped, else no action.
    Qt::DropAction OnDragEnter(const QMimeData* data) const;
    Qt::DropAction OnDragOver(const QMimeData* data) const { return OnDragEnter(data); }
    // True when the data was pasted or at least one dropped file was imported.
    bool OnDrop(const QMimeData* data);

    // Answers Qt's drag enter, move and drop events of the watched window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CqvxVeskCtrl* m_control; // not owned: the control owns the target
};
