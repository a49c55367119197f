// Messages and number boxes of the host's dialogs (see DialogSupport.h).
#include "host/dialogs/DialogSupport.h"

#include "host/engine/NumberText.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>

#include <climits>

namespace Lodrix {

namespace {

// Gives dialogs a common way to show messages, read typed numbers and add their buttons.
// ShowMessage sends text to one sink shared by the whole process, or to a modal warning box while
// that sink is empty. Both box readers refuse bad input through RefuseBox and so through the same
// sink.
MessageSink& CurrentSink()
{
    static MessageSink sink;
    return sink;
}

void RefuseBox(QLineEdit& box, const HostMessage& prompt, Language language)
{
    ShowMessage(box.window(), prompt, language);
    // Done after the message, which may be a modal box that takes the focus; with the text
    // selected, typing replaces it.
    box.setFocus();
    box.selectAll();
}

}  // namespace

MessageSink SetMessageSink(MessageSink sink)
{
    // The moved-from sink has no dependable content until the next line assigns it. Passing the
    // returned value back later restores the earlier sink.
    MessageSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void ShowMessage(QWidget* parent, const std::string& text)
{
    if (CurrentSink()) {
        CurrentSink()(parent, text);
        return;
    }
    QMessageBox::warning(parent, ToQt(kProgramTitle), ToQt(text));
}

HostMessage IntegerPrompt() { return {"Please enter an integer.", "请输入一个整数。"}; }

HostMessage NumberPrompt() { return {"Please enter a number.", "请输入一个数字。"}; }

std::optional<int> ReadIntegerBox(QLineEdit& box, Language language)
{
    const std::string text = box.text().toStdString();
    std::size_t used = 0;
    const long long value = ParseLeadingInteger(text, &used);
    // Nothing is consumed without digits; an overflow comes back clamped beyond the int range.
    bool whole = used > 0 && value >= INT_MIN && value <= INT_MAX;
    // Only blanks may follow the number: for "12 mm" with 2 characters consumed, the blank at 2
    // passes and the "m" at 3 refuses the text.
    for (std::size_t i = used; whole && i < text.size(); ++i)
        whole = IsWhiteSpace(text[i]);
    if (!whole) {
        RefuseBox(box, IntegerPrompt(), language);
        return std::nullopt;
    }
    // The range test above guarantees that the value fits.
    return static_cast<int>(value);
}

std::optional<double> ReadNumberBox(QLineEdit& box, Language language)
{
    double value = 0.0;
    if (!ParseFiniteNumber(box.text().toStdString(), value)) {
        RefuseBox(box, NumberPrompt(), language);
        return std::nullopt;
    }
    return value;
}

OkCancelButtons AddOkCancel(QDialog& dialog, QBoxLayout& layout, const QString& ok, const QString& cancel)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    OkCancelButtons made;
    made.ok = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    // Without a Cancel button made.cancel stays null, so callers must check it before use.
    if (!cancel.isEmpty())
        made.cancel = buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return made;
}

// Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3, so the text need not read back as
// the identical double.
QString NumberBoxText(double value) { return QString::number(value, 'g', 15); }

}  // namespace Lodrix
