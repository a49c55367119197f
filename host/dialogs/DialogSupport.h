// What the host's dialogs share: the language switch for their texts, the message box every
// refusal goes through (replaceable, so tests see the text without a modal box), and the
// reading of numbers typed into edit boxes, refused with the class library's prompts.
#pragma once

#include "host/engine/HostText.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Lodrix {

// UTF-8 text of the engine as a Qt text.
inline QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The English or Chinese one of two texts.
inline QString Pick(Language language, std::string_view english, std::string_view chinese)
{
    return ToQt(language == Language::English ? english : chinese);
}

// Where the dialogs' messages go: by default a modal warning box over the parent.
using MessageSink = std::function<void(QWidget* parent, const std::string& text)>;

// Replaces the sink and returns the previous one; an empty sink restores the message box.
MessageSink SetMessageSink(MessageSink sink);

void ShowMessage(QWidget* parent, const std::string& text);
inline void ShowMessage(QWidget* parent, const HostMessage& message, Language language)
{
    ShowMessage(parent, message.In(language));
}

// "Please enter an integer." / "Please enter a number." (the class library's prompts).
HostMessage IntegerPrompt();
HostMessage NumberPrompt();

// The box's whole text (blanks around allowed) as one int or one finite number. Otherwise the
// prompt is shown, the box takes the focus with its text selected, and there is no value.
std::optional<int> ReadIntegerBox(QLineEdit& box, Language language);
std::optional<double> ReadNumberBox(QLineEdit& box, Language language);

// OK, and Cancel unless its text is empty, added at the foot of the layout and wired to the
// dialog's accept and reject.
struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;  // null without a Cancel
};
OkCancelButtons AddOkCancel(QDialog& dialog, QBoxLayout& layout, const QString& ok, const QString& cancel);

// A double as the class library's exchange shows it in a box ("%.15g"), locale free.
QString NumberBoxText(double value);

}  // namespace Lodrix
