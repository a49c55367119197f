// The numeric edit: rounding, format, the checks on typed and pasted text and the reading of
// changed text.
#include "control/dialogs/NumericEdit.h"

#include "core/StringUtils.h"
#include "platform/NumberText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <cmath>
#include <cstdint>
#include <memory>

// Keeps the text of a line edit and a double in step. A number set by code is rounded, stored and
// written out by RewriteText; the resulting text change comes back through OnTextChanged, as a
// typed one does, which reads the value again and notes whether a point or a minus is present.
// Typed and pasted text is first screened by AcceptsInsertion, which relies on those two notes.
// The free functions for rounding and formatting define what the edit stores and shows.
double RoundToDecimals(double value, int decimals)
{
    if (decimals < 1 || !std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double half = 0.5 / scale;
    // Adding half a step and then cutting rounds away from zero: 1.26 at 1 decimal becomes (1.26 +
    // 0.05) * 10 = 13.1, cut to 13, giving 1.3; -1.26 gives -1.3.
    const double scaled = (value >= 0 ? value + half : value - half) * scale;
    // Only a scaled value that fits in 32 bits is rounded; the rest stays (3e9 at 4 decimals).
    constexpr double kIntLimit = 2147483648.0;
    // The lower bound lies one further out because the cast cuts towards zero: -2147483648.5 still
    // becomes -2147483648. A cast from outside the range would be undefined.
    if (!(scaled > -kIntLimit - 1.0 && scaled < kIntLimit))
        return value;
    const double rounded = static_cast<int32_t>(scaled) / scale;
    const double step = 1.0 / scale;
    const double difference = value - rounded;
    return difference >= -step && difference <= step ? rounded : value;
}

std::string FormatDecimals(double value, int decimals)
{
    if (decimals >= 1)
        return FormatText("%.*f", decimals, value);
    const double whole = std::trunc(value);
    constexpr double kIntLimit = 2147483648.0;
    if (whole > -kIntLimit - 1.0 && whole < kIntLimit)
        return FormatText("%d", static_cast<int>(whole));
    // Beyond int the same digits, rather than a wrapped number.
    return FormatText("%.0f", whole);
}

CNumericEdit::CNumericEdit(double value, int decimals, bool negativeAllowed, QWidget* parent)
    : QLineEdit(parent),
      m_decimals(decimals),
      m_negativeAllowed(negativeAllowed || value < 0),
      m_value(std::isfinite(value) ? value : 0.0)
{
    // Dropped text would be inserted by the base class without passing AcceptsInsertion.
    setAcceptDrops(false);
    // Connected before the first Reformat, so the value is read back from the text: 2.7 at 0
    // decimals shows "2" and the value becomes 2.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    // The window exists from construction, so the first format is due at once.
    Reformat();
}

void CNumericEdit::SetValue(double value)
{
    if (!std::isfinite(value))
        return;
    const double rounded = RoundToDecimals(value, m_decimals);
    // An unchanged value leaves the text as typed: "1.5" at 2 decimals stays "1.5" until Reformat
    // makes it "1.50".
    if (rounded == m_value)
        return;
    m_value = rounded;
    RewriteText();
}

void CNumericEdit::SetDecimals(int decimals)
{
    if (decimals == m_decimals || decimals < 0)
        return;
    m_decimals = decimals;
    // The rewrite is read back by OnTextChanged, so fewer decimals also shorten the value: 1.26
    // taken to 1 decimal becomes 1.3, and going back to 2 shows "1.30".
    RewriteText();
}

void CNumericEdit::RewriteText()
{
    // While this is set, a SetWindowText reached from a textChanged handler writes its text
    // directly instead of starting another rewrite.
    m_ownUpdate = true;
    setText(QString::fromStdString(GetValueText()));
    m_ownUpdate = false;
}

void CNumericEdit::SetWindowText(const std::string& text)
{
    if (m_ownUpdate) {
        setText(QString::fromStdString(text));
        return;
    }
    double value = 0.0;
    if (text.empty() || Halcyne::StringUtils::StringToReal(text.c_str(), value))
        SetValue(value);
}

void CNumericEdit::OnTextChanged()
{
    m_text = text().toStdString();
    if (m_text.empty()) {
        m_value = 0.0;
        m_hasDecimalPoint = false;
        m_hasMinus = false;
        return;
    }
    m_hasDecimalPoint = m_text.find('.') != std::string::npos;
    m_hasMinus = m_text.front() == '-';
    double value = 0.0;
    // Text that cannot be read as a finite number keeps the previous value, though the two flags
    // above already follow the new text.
    if (Halcyne::StringUtils::StringToReal(m_text.c_str(), value) && std::isfinite(value))
        m_value = value;
}

bool CNumericEdit::AcceptsCharacter(char c, int position, bool hasDecimalPoint, bool hasMinus) const
{
    // Where char is signed, bytes of a non-ASCII UTF-8 character would be negative and pass the
    // test for control characters below.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || byte < 0x20 || byte == 0x7F)
        return true;
    if (c == '.')
        return m_decimals >= 1 && !hasDecimalPoint;
    if (c == '-')
        return m_negativeAllowed && position == 0 && !hasMinus;
    if (c == '+')
        return position == 0 && !hasMinus;
    return false;
}

bool CNumericEdit::AcceptsInsertion(const std::string& text) const
{
    const bool replacing = hasSelectedText();
    const int start = replacing ? selectionStart() : cursorPosition();
    bool hasDecimalPoint = m_hasDecimalPoint;
    bool hasMinus = m_hasMinus;
    if (replacing) {
        // A sign at the selection's start and a point inside it are about to be replaced.
        const QString selected = selectedText();
        hasMinus = hasMinus && !selected.startsWith(QLatin1Char('-'));
        hasDecimalPoint = hasDecimalPoint && !selected.contains(QLatin1Char('.'));
    }
    // Each character is judged at the position it would take: "1-2" at the start fails because the
    // minus would land at position 1, and "1.2.3" fails at its second point.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!AcceptsCharacter(c, start + static_cast<int>(i), hasDecimalPoint, hasMinus))
            return false;
        // A point or sign of the inserted text counts for the characters after it.
        hasDecimalPoint = hasDecimalPoint || c == '.';
        hasMinus = hasMinus || c == '-';
    }
    return true;
}

void CNumericEdit::Paste()
{
    if (isReadOnly())
        return;
    QString text = QGuiApplication::clipboard()->text();
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    // insert() replaces the selection or goes in at the cursor, the same place AcceptsInsertion
    // measured from.
    if (!text.isEmpty() && AcceptsInsertion(text.toStdString()))
        insert(text);
}

void CNumericEdit::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, which would insert the clipboard unchecked.
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys whose text is empty or not printable, such as arrows and Backspace, go on to the base
    // class; a refused character is swallowed here.
    if (!typed.isEmpty() && typed.front().isPrint() && !AcceptsInsertion(typed.toStdString())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CNumericEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's Paste goes through the same check as the keyboard's.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        // The standard action is already connected to the line edit's own paste; left connected,
        // it would insert the text unchecked as well.
        QObject::disconnect(action, &QAction::triggered, this, nullptr);
        QObject::connect(action, &QAction::triggered, this, [this] { Paste(); });
    }
    menu->exec(event->globalPos());
}

void CNumericEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection buffer: checked like any paste.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        const QString text = clipboard->text(QClipboard::Selection);
        if (!isReadOnly() && !text.isEmpty() && AcceptsInsertion(text.toStdString()))
            insert(text);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
