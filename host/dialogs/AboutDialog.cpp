// The About box (see AboutDialog.h). Clicks count only strictly inside the address label: a
// click on its border does nothing.
#include "host/dialogs/AboutDialog.h"

#include "host/dialogs/DialogSupport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace Lodrix {

// Builds the About box and makes an ordinary label behave as a mail link. The constructor installs
// the dialog as the label's event filter; from then on eventFilter changes the cursor over the
// address and calls OpenMailLink on a plain left press. The address shown and the one opened both
// come from MailAddress, so they cannot differ.
AboutDialog::AboutDialog(QWidget* parent, Language language) : QDialog(parent)
{
    setWindowTitle(Pick(language, "About Lodrix", "关于Lodrix"));
    auto* layout = new QVBoxLayout(this);

    auto* version = new QLabel(ToQt(kProgramTitle), this);
    version->setObjectName("version");
    QFont big = version->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    version->setFont(big);
    layout->addWidget(version);

    auto* credit1 = new QLabel(Pick(language, "Crystal structures, symmetry and point groups.",
                                    "晶体结构、对称操作与点群分析。"), this);
    credit1->setObjectName("credit1");
    auto* credit2 = new QLabel(Pick(language, "Structure files are read and written by the viewer control.",
                                    "结构文件由分子浏览控件读写。"), this);
    credit2->setObjectName("credit2");
    layout->addWidget(credit1);
    layout->addWidget(credit2);

    auto* contactRow = new QHBoxLayout;
    auto* contact = new QLabel(Pick(language, "If you have any question, email to ", "任何问题，请联系："), this);
    contact->setObjectName("contact");
    m_address = new QLabel(MailAddress(), this);
    m_address->setObjectName("address");
    QPalette linkPalette = m_address->palette();
    // QLabel draws its text in the WindowText colour, so the link colour is copied into that role.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    m_address->setPalette(linkPalette);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    m_address->setMouseTracking(true);
    m_address->installEventFilter(this);
    contactRow->addWidget(contact);
    contactRow->addWidget(m_address);
    contactRow->addStretch();
    layout->addLayout(contactRow);

    // The empty Cancel text leaves OK as the only button.
    AddOkCancel(*this, *layout, Pick(language, "OK", "确定"), QString());
}

QString AboutDialog::MailAddress() { return QStringLiteral("lodrix@example.org"); }

bool AboutDialog::OpenMailLink() { return QDesktopServices::openUrl(QUrl("mailto:" + MailAddress())); }

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_address && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the label that received the event, so it can be compared
        // with the label's own rect.
        const QPoint p = mouse->position().toPoint();
        const QRect r = m_address->rect();
        // QRect's right and bottom are the last pixels inside: for a label of 100 by 20, x from 1
        // to 98 and y from 1 to 18 count.
        const bool inside = p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
        if (event->type() == QEvent::MouseMove) {
            if (inside)
                m_address->setCursor(Qt::PointingHandCursor);
            else
                m_address->unsetCursor();
        } else if (inside && mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton &&
                   mouse->modifiers() == Qt::NoModifier) {
            // Reached only when the left button was just pressed, no other button is down and no
            // modifier key is held.
            OpenMailLink();
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace Lodrix
