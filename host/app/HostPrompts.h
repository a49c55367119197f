// What the main dialog asks of the user and the desktop: messages, the open and save dialogs, the
// structure choice and the help document. The program shows Qt dialogs (QtHostPrompts); tests answer from a script.
#pragma once

#include "host/app/MainCommands.h"
#include "host/engine/HostText.h"

#include <optional>
#include <string>
#include <vector>

namespace Lodrix {

struct ChosenFile {
    std::string path;
    std::string extension;  // the text after the name's last '.', as typed; empty without one
};

// The extension of a path's file name, as a file dialog reports it.
std::string FileExtension(const std::string& path);
// ASCII letters folded to lower case, as extensions are compared on import.
std::string AsciiLowerCase(std::string text);

class HostPrompts {
public:
    virtual ~HostPrompts() = default;
    // A message with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Nullopt when cancelled.
    virtual std::optional<ChosenFile> ChooseFileToOpen(const FileFilter& filter) = 0;
    // Asks before overwriting; a name typed without an extension gets the default one, if any.
    // Nullopt when cancelled.
    virtual std::optional<ChosenFile> ChooseFileToSave(const FileFilter& filter, const std::string& proposedName,
                                                       const std::string& defaultExtension = {}) = 0;
    // The index from 0 of the structure to take, -1 when the dialog was closed without a choice.
    // `names` holds each structure's name (a CIF block's data_ name) or is empty.
    virtual int ChooseStructure(int count, Language language, const std::vector<std::string>& names) = 0;
    // Opens a web address in the user's browser.
    virtual void OpenAddress(const std::string& address) = 0;
};

}  // namespace Lodrix
