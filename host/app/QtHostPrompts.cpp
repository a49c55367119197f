// Qt dialogs for the host's prompts (see QtHostPrompts.h).
#include "host/app/QtHostPrompts.h"

#include "host/app/StructureChoiceDialog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace Lodrix {

// Puts the host's prompts to the user through Qt and hands the answers back as plain standard
// types. Both file choosers build their filter with QtFilterText and return the chosen path
// together with its FileExtension. A dismissed dialog becomes nullopt, or -1 for the structure
// choice, so callers need no Qt result codes. The only state kept between calls is the parent
// widget.
std::string FileExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "/data.v2/cell" the dot is at 5 and the
    // name starts at 9, so there is no extension. "/a/b.tar.gz" gives "gz".
    if (dot == std::string::npos || dot < name)
        return {};
    return path.substr(dot + 1);
}

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string AsciiLowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

QString QtFilterText(const FileFilter& filter)
{
    QStringList rows;
    for (const FileFilterRow& row : filter) {
        QStringList patterns = QString::fromStdString(row.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        // Qt wants the patterns separated by spaces: "Crystal" with "*.cif; *.res" becomes
        // "Crystal (*.cif *.res)". Rows are then joined with ";;".
        rows << QString::fromStdString(row.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                    QLatin1Char(')');
    }
    return rows.join(QStringLiteral(";;"));
}

void QtHostPrompts::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_parent, QStringLiteral("Lodrix"), QString::fromStdString(text));
}

std::optional<ChosenFile> QtHostPrompts::ChooseFileToOpen(const FileFilter& filter)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, QString(), QString(), QtFilterText(filter), nullptr,
                                                      QFileDialog::HideNameFilterDetails);
    if (path.isEmpty())
        return std::nullopt;
    const std::string chosen = path.toStdString();
    return ChosenFile{chosen, FileExtension(chosen)};
}

std::optional<ChosenFile> QtHostPrompts::ChooseFileToSave(const FileFilter& filter, const std::string& proposedName,
                                                          const std::string& defaultExtension)
{
    QFileDialog dialog(m_parent, QString(), QString::fromStdString(proposedName), QtFilterText(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Must be set before exec: Qt adds the suffix to a name typed without one, and the extension
    // returned below is read from that completed path.
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().front();
    const std::string chosen = path.toStdString();
    return ChosenFile{chosen, FileExtension(chosen)};
}

int QtHostPrompts::ChooseStructure(int count, Language language, const std::vector<std::string>& names)
{
    StructureChoiceDialog dialog(count, language, m_parent, names);
    // The list has a preselected item even when the dialog is closed, so its index counts only
    // after OK.
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenIndex() : -1;
}

void QtHostPrompts::OpenAddress(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace Lodrix
