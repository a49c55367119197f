// Shared pieces of the program's tests: prompts answered from a script, a private environment
// (temporary folder and settings folder of the test's own), the stand-in control library, and a
// main window built on them.
#pragma once

#include "host/app/HostPrompts.h"
#include "host/app/MainDialog.h"
#include "host/app/ViewerControl.h"

#include <QString>
#include <QThread>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LodrixTest {

// Polls the condition every 50 ms until it holds or a minute has passed; true when it held.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Answers the main window's questions in order; every message is kept.
struct ScriptedPrompts final : Lodrix::HostPrompts {
    struct Record {
        std::vector<std::string> messages;
        std::vector<int> structureCounts;
        std::vector<std::vector<std::string>> structureNames;
        std::vector<std::string> proposedNames;
        std::vector<Lodrix::FileFilter> filters;
        std::vector<std::string> addresses;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::deque<std::optional<std::string>> openAnswers;  // nullopt: cancel
    std::deque<std::optional<std::string>> saveAnswers;
    int structureAnswer = 0;

    void ShowMessage(const std::string& text) override { record->messages.push_back(text); }
    std::optional<Lodrix::ChosenFile> ChooseFileToOpen(const Lodrix::FileFilter& filter) override
    {
        record->filters.push_back(filter);
        return Next(openAnswers);
    }
    std::optional<Lodrix::ChosenFile> ChooseFileToSave(const Lodrix::FileFilter& filter, const std::string& proposedName,
                                                       const std::string& defaultExtension) override
    {
        record->filters.push_back(filter);
        record->proposedNames.push_back(proposedName);
        std::optional<Lodrix::ChosenFile> chosen = Next(saveAnswers);
        if (chosen && chosen->extension.empty() && !defaultExtension.empty()) {
            chosen->path += "." + defaultExtension;
            chosen->extension = defaultExtension;
        }
        return chosen;
    }
    int ChooseStructure(int count, Lodrix::Language, const std::vector<std::string>& names) override
    {
        record->structureCounts.push_back(count);
        record->structureNames.push_back(names);
        return structureAnswer;
    }

    void OpenAddress(const std::string& address) override { record->addresses.push_back(address); }

private:
    static std::optional<Lodrix::ChosenFile> Next(std::deque<std::optional<std::string>>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        const std::optional<std::string> path = answers.front();
        answers.pop_front();
        if (!path)
            return std::nullopt;
        return Lodrix::ChosenFile{*path, Lodrix::FileExtension(*path)};
    }
};

// Sets TMPDIR, XDG_CONFIG_HOME and XDG_RUNTIME_DIR to folders of the test process's own; call before QApplication.
void UsePrivateEnvironment();
std::filesystem::path PrivateTempRoot();

// The stand-in control library, loaded once; the environment variable LODRIX_CONTROL_LIBRARY
// (an absolute path) loads another one instead, such as the real libdunmere.so.
Lodrix::ControlLibrary& FakeControlLibrary();
// False when LODRIX_CONTROL_LIBRARY names another library than the stand-in.
bool UsesStandInControl();

// A file of the test's own with the given text, in a fresh folder per test.
std::filesystem::path WriteFixture(const std::filesystem::path& folder, const std::string& name, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);
// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);
// Removes the stored language choice.
void ClearLanguageSetting();

// A main window with scripted prompts; `prompts` stays usable through the shared record and the
// returned pointer while the window lives.
struct ScriptedWindow {
    ScriptedPrompts* prompts = nullptr;
    std::shared_ptr<ScriptedPrompts::Record> record;
    std::unique_ptr<Lodrix::MainDialog> window;
};
ScriptedWindow MakeWindow();

inline std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// A small tmpfs mounted on a new folder and filled to the last byte, holding one file written
// before it filled; only where mounting is permitted (root). Unmounted when destroyed.
class FullDisk {
public:
    FullDisk(const std::filesystem::path& folder, const std::string& fileName, const std::string& text);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    std::filesystem::path File() const { return m_folder / m_fileName; }

private:
    std::filesystem::path m_folder;
    std::string m_fileName;
    bool m_mounted = false;
};

// Atom rows of an XYZ text's structures.
std::vector<int> XyzStructureSizes(const std::string& xyz);

}  // namespace LodrixTest
