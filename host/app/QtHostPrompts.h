// The host's prompts as Qt dialogs: message boxes captioned with the program's name, the file
// dialogs with the host's filters, and the structure-choice dialog.
#pragma once

#include "host/app/HostPrompts.h"

#include <QString>

class QWidget;

namespace Lodrix {

class QtHostPrompts final : public HostPrompts {
public:
    explicit QtHostPrompts(QWidget* parent) : m_parent(parent) {}

    void ShowMessage(const std::string& text) override;
    std::optional<ChosenFile> ChooseFileToOpen(const FileFilter& filter) override;
    std::optional<ChosenFile> ChooseFileToSave(const FileFilter& filter, const std::string& proposedName,
                                               const std::string& defaultExtension) override;
    int ChooseStructure(int count, Language language, const std::vector<std::string>& names) override;
    void OpenAddress(const std::string& address) override;

private:
    QWidget* m_parent;
};

// A filter as QFileDialog takes it: the host's descriptions, and its patterns in parentheses that
// the dialog keeps out of sight.
QString QtFilterText(const FileFilter& filter);

}  // namespace Lodrix
