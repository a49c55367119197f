// The About box and the credits dialog.
#include "control/options/AboutBox.h"

#include "control/options/UiText.h"

#include "platform/NumberText.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The product picture: three bonded atoms on a dark blue tile.
QPixmap ProductPicture()
{
    // The 64-pixel size matters to the dialog: together with its margins it makes the picture
    // cover the gesture's hot square.
    QPixmap picture(64, 64);
    picture.fill(QColor(20, 40, 110));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 220, 220), 4));
    // The bonds are drawn before the atoms, so the discs cover the line ends.
    painter.drawLine(18, 44, 32, 20);
    painter.drawLine(32, 20, 46, 44);
    // Without this the 4-pixel bond pen would also outline the discs.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 60, 50));
    painter.drawEllipse(QPoint(32, 20), 9, 9);
    painter.setBrush(QColor(200, 200, 200));
    painter.drawEllipse(QPoint(18, 44), 8, 8);
    painter.drawEllipse(QPoint(46, 44), 8, 8);
    return picture;
}

} // namespace

// The stamp comes from the header's fixed constants, so rebuilding does not change the text.
std::string AboutDateText()
{
    return FormatText("%s   %s", kBuildDate, kBuildTime);
}

CCreditsDialog::CCreditsDialog(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(UiText(("about.credits.caption")));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(UiText(("about.credits.text")), this);
    text->setObjectName("credits");
    text->setWordWrap(true);
    // The label takes no mouse events, so a click on the text reaches mousePressEvent below and
    // closes the dialog.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text);
    setMinimumWidth(320);
}

void CCreditsDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        accept();
        return;
    }
    CDialog::mousePressEvent(event);
}

// Builds the layout with empty version, date and spare labels. Their texts are public members that
// OnInitDialog copies in, so a caller sets them between construction and DoModal.
CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(UiText(("about.caption")));
    auto* layout = new QGridLayout(this);
    // The left and top margins put the picture at (40, 40), reaching to 104 both ways, so it
    // covers the hot square that starts at (44, 44). Changing them moves the picture away from the
    // square.
    layout->setContentsMargins(40, 40, 16, 12);
    auto* picture = new QLabel(this);
    picture->setObjectName("picture309");
    picture->setPixmap(ProductPicture());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents); // the gesture's square lies on it
    layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    m_version = new QLabel(this);
    m_version->setObjectName("static305");
    m_date = new QLabel(this);
    m_date->setObjectName("static306");
    auto* notice = new QLabel(UiText(("about.notice")) + "\n" + UiText(("about.notice2")), this);
    notice->setObjectName("notice");
    layout->addWidget(m_version, 0, 1);
    layout->addWidget(m_date, 1, 1);
    layout->addWidget(notice, 2, 1);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_spare = new QLabel(this);
    m_spare->setObjectName("static307");
    m_spare->setFixedSize(24, 12);
    layout->addWidget(m_spare, 3, 0);
    layout->addWidget(ok, 3, 1, Qt::AlignRight);
    // The default opener; SetCreditsOpener replaces it. It captures this, which is fine while the
    // dialog itself holds it.
    m_openCredits = [this] {
        CCreditsDialog credits(this);
        credits.DoModal();
    };
}

bool CAboutDlg::OnInitDialog()
{
    m_version->setText(QString::fromStdString(m_versionText));
    m_date->setText(QString::fromStdString(m_dateText));
    m_spare->setText(QString::fromStdString(m_spareText));
    return true;
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // childAt skips widgets that are transparent for mouse events, so a press on the picture
    // starts the gesture, while one on the other labels does not.
    if (event->button() == Qt::LeftButton && childAt(p) == nullptr) { // not on a child control
        m_gesture.LeftButtonDown();
        // The grab brings the left release here even when the pointer has left the dialog, so the
        // held flag is cleared.
        grabMouse();
    } else if (event->button() == Qt::RightButton) {
        const Qt::KeyboardModifiers keys = event->modifiers();
        if (m_gesture.RightButtonDown(CPoint(p.x(), p.y()), keys.testFlag(Qt::ControlModifier),
                                      keys.testFlag(Qt::ShiftModifier)) &&
            m_openCredits)
            m_openCredits();
    }
    CDialog::mousePressEvent(event);
}

void CAboutDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a press that began the gesture took the grab, so only then is it given back.
    if (event->button() == Qt::LeftButton && m_gesture.IsLeftHeld()) {
        m_gesture.LeftButtonUp();
        releaseMouse();
    }
    CDialog::mouseReleaseEvent(event);
}

void ShowAboutBox()
{
    CAboutDlg about;
    about.m_versionText = std::string(EnglishText("about.version"));
    about.m_dateText = AboutDateText();
    about.DoModal();
}
