// The periodic table's widgets and the element picker.
#include "control/styles/PeriodicTable.h"

#include "control/core/EnglishTexts.h"
#include "datamodel/structure/elements/ElementFactory.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

namespace {

// Shows a fixed-size table of coloured element buttons and, on top of it, a dialog for picking one
// element. The constructor places the buttons and gives them consecutive ids, which carry clicks
// and focus changes to the handlers and the model. OnInitDialog then colours the buttons from the
// model's elements. CChangeElementDlg reuses the table with a ChangeElementModel, turns the two
// bottom buttons into OK and Cancel, and refreshes title and OK state after each focus change or
// selection.
QString PeriodicText(const char* key)
{
    const std::string_view text = EnglishText(key);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Position and size are rounded down separately, so a far edge can fall a pixel short of its own
// conversion: y 179 and height 14 give 290 and 22, ending at 312, while 193 units convert to 313.
void PlaceInDialogUnits(QWidget* widget, const DialogRect& r)
{
    widget->setGeometry(DialogUnitsX(r.x), DialogUnitsY(r.y), DialogUnitsX(r.width), DialogUnitsY(r.height));
}

} // namespace

// A dialog unit is a quarter of the average character width across and an eighth of its
// height down; for the dialogs' 8-point face that is 1.5 by 1.625 pixels.
int DialogUnitsX(int units)
{
    // Multiplying first keeps the half pixels until the final division: 229 units give 687 / 2 =
    // 343, where 3 / 2 on its own would be 1.
    return units * 3 / 2;
}

int DialogUnitsY(int units)
{
    return units * 13 / 8;
}

// ---- the element button

CElementButton::CElementButton(int id, QWidget* parent) : CColorButton(parent), m_id(id)
{
    // Strong focus lets a button take the focus by click as well as by Tab, and the table follows
    // it through OnFocusChanged.
    setFocusPolicy(Qt::StrongFocus);
}

QColor CElementButton::TextColor() const
{
    return UsesWhiteText(GetColor()) ? Qt::white : Qt::black;
}

void CElementButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Halcyne::Color& c = GetColor();
    QRect r = rect();
    painter.fillRect(r, QColor(c.GetR(), c.GetG(), c.GetB()));
    const bool pressed = isDown();
    const QColor light(255, 255, 255), dark(128, 128, 128);
    // Swapping the light and dark pens between the top-left and bottom-right edges makes the
    // button look raised or, while pressed, sunken.
    painter.setPen(pressed ? dark : light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(pressed ? light : dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (pressed)
        r.translate(1, 1);
    if (hasFocus()) {
        QPen dotted(TextColor());
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        // drawRect covers one pixel more than the rectangle's width and height. On an unpressed
        // button 20 pixels wide the dots run from 1 to 18, inside the edge lines at 0 and 19.
        painter.drawRect(r.adjusted(1, 1, -2, -2));
    }
    painter.setPen(TextColor());
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CElementButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (auto* table = dynamic_cast<CPeriodicTable*>(window())) {
            table->OnElementDoubleClicked(m_id);
            return;
        }
    CColorButton::mouseDoubleClickEvent(event);
}

// ---- the table

CPeriodicTable::CPeriodicTable(std::unique_ptr<PeriodicTableModel> model, const std::string& title, QWidget* parent)
    : CSmartDialog(ResourceText{kTemplateId, std::string(EnglishText("periodic.caption"))}, parent),
      m_model(std::move(model)), m_title(title)
{
    using namespace PeriodicLayout;
    setWindowTitle(PeriodicText("periodic.caption"));
    // The children have absolute positions and no layout, so the window must not be resized.
    setFixedSize(DialogUnitsX(kDialogWidth), DialogUnitsY(kDialogHeight));
    QFont small = font();
    small.setPointSize(7);
    int headingCount = 0;
    const GroupHeading* headings = GroupHeadings(headingCount);
    for (int i = 0; i < headingCount; ++i) {
        auto* heading = new QLabel(QString::fromUtf8(headings[i].text), this);
        heading->setFont(small);
        heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        PlaceInDialogUnits(heading, headings[i].rect);
    }
    const Halcyne::ElementFactory* factory = Halcyne::ElementFactory::GetElementFactory();
    for (int i = 0; i < kElementCount; ++i) {
        auto* button = new CElementButton(kFirstElementId + i, this);
        button->setFont(small);
        if (factory != nullptr)
            button->setText(QString::fromStdString(factory->GetElementSymbol(static_cast<Halcyne::ElementType>(i + 1))));
        PlaceInDialogUnits(button, ElementButtonRect(i));
        // The handler captures this copy by value, because i changes as the loop goes on.
        const int id = kFirstElementId + i;
        QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnElementClicked(id); });
        // Buttons are stored in index order, which SetElementColor relies on to find them.
        m_buttons.push_back(button);
    }
    m_button1 = new QPushButton(PeriodicText("periodic.close"), this);
    PlaceInDialogUnits(m_button1, {229, 179, 50, 14});
    m_button3 = new QPushButton(PeriodicText("periodic.defaults"), this);
    PlaceInDialogUnits(m_button3, {8, 179, 69, 14});
    QObject::connect(m_button1, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(m_button3, &QPushButton::clicked, this, [this] { OnButton3(); });
    // focusChanged covers the whole application, so OnFocusChanged has to sort out other windows
    // itself. The connection is kept so the destructor can cut it.
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, this,
                                    [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CPeriodicTable::~CPeriodicTable()
{
    // The buttons going with the window move the focus; the model is gone by then.
    QObject::disconnect(m_focusWatch);
}

bool CPeriodicTable::OnInitDialog()
{
    CSmartDialog::OnInitDialog();
    ColorElementButtons();
    // A title given to the constructor replaces the caption; otherwise m_title takes the caption,
    // so it matches the window either way.
    if (!m_title.empty())
        setWindowTitle(QString::fromStdString(m_title));
    else
        m_title = windowTitle().toStdString();
    return true;
}

void CPeriodicTable::SetButtonColor(CElementButton& button, const Halcyne::Color& color)
{
    button.SetColor(color);
}

void CPeriodicTable::SetElementColor(int index, const Halcyne::Color& color)
{
    if (index >= 0 && index < static_cast<int>(m_buttons.size()))
        SetButtonColor(*m_buttons[static_cast<std::size_t>(index)], color);
}

void CPeriodicTable::TrackFocus(int id)
{
    m_model->TrackFocus(id);
}

void CPeriodicTable::ColorElementButtons()
{
    // A button for which the model has no element keeps the colour it has.
    for (int i = 0; i < PeriodicLayout::kElementCount; ++i)
        if (const Halcyne::Element* element = m_model->ElementOfButton(PeriodicLayout::kFirstElementId + i)) {
            const Halcyne::Color c = element->GetColor();
            SetElementColor(i, Halcyne::Color(c.GetR(), c.GetG(), c.GetB()));
        }
}

void CPeriodicTable::OnFocusChanged(QWidget* now)
{
    // now is null when no widget has the focus, for instance after a switch to another
    // application, so it is tested before window(). Id 0 tells the model that none of the table's
    // controls has it.
    if (now == nullptr || now->window() != this) {
        TrackFocus(0);
        return;
    }
    if (auto* button = dynamic_cast<CElementButton*>(now))
        TrackFocus(button->GetControlId());
    else if (now == m_button1)
        TrackFocus(PeriodicLayout::kCloseButton);
    else if (now == m_button3)
        TrackFocus(PeriodicLayout::kSecondButton);
    else
        TrackFocus(0);
}

// ---- the picker

CChangeElementDlg::CChangeElementDlg(QWidget* parent)
    : CPeriodicTable(std::make_unique<ChangeElementModel>(Halcyne::ElementFactory::GetElementFactory()),
                     ChangeElementModel::kTitle, parent)
{
}

ChangeElementModel& CChangeElementDlg::Picker() const
{
    // The cast holds because the constructor always supplies a ChangeElementModel; giving this
    // dialog another model type would break it.
    return static_cast<ChangeElementModel&>(const_cast<CChangeElementDlg*>(this)->GetModel());
}

bool CChangeElementDlg::OnInitDialog()
{
    // The base sets title and colours first. Its wiring remains, so only the captions change: the
    // first button still calls accept and the other OnButton3.
    CPeriodicTable::OnInitDialog();
    GetButton1()->setText("OK");
    // OK stays disabled until ShowTitle finds that the model allows it.
    GetButton1()->setEnabled(false);
    GetButton3()->setText("Cancel");
    return true;
}

void CChangeElementDlg::ShowTitle()
{
    setWindowTitle(QString::fromStdString(Picker().GetTitle()));
    GetButton1()->setEnabled(Picker().IsOkEnabled());
}

void CChangeElementDlg::TrackFocus(int id)
{
    // The model has to learn the new focus before ShowTitle reads the title and OK state from it.
    CPeriodicTable::TrackFocus(id);
    ShowTitle();
}

void CChangeElementDlg::SelectElement(int id)
{
    Picker().SelectElement(id);
    ShowTitle();
}

void CChangeElementDlg::ChooseElement(int id)
{
    // Selecting first puts the element into the model before accept ends the dialog.
    SelectElement(id);
    accept();
}

void CChangeElementDlg::OnButton3()
{
    // The model drops its choice before the dialog closes, so code reading it afterwards finds the
    // cancelled state.
    Picker().CancelChoice();
    reject();
}
