// The host's About box: title and version, two credit lines and a contact line whose address
// opens the user's mail program with a "mailto:" link.
#pragma once

#include "host/engine/HostText.h"

#include <QDialog>

class QLabel;

namespace Lodrix {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, Language language);

    static QString MailAddress();
    // Opens "mailto:" + MailAddress() through the desktop; false when nothing could open it.
    static bool OpenMailLink();

    QLabel* AddressLabel() const { return m_address; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_address = nullptr;
};

}  // namespace Lodrix
