// A container site for the control's tests: records every message and event, answers the
// message boxes with a chosen button, and offers a container folder when one is set.
#pragma once

#include "control/core/ControlSite.h"

#include <QTemporaryDir>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace controltest {

class RecordingSite : public ControlSite {
public:
    bool UserMode() const override { return userMode; }
    std::optional<std::string> ContainerFolder() const override { return folder; }
    int32_t MessageBox(const std::string& text, const std::string&, uint32_t flags) override
    {
        messages.push_back(text);
        return (flags & MessageBoxFlags::kYesNo) != 0 ? answer : MessageBoxFlags::kIdOk;
    }
    void FireEvent(int32_t dispid) override { events.push_back(dispid); }
    void RecreateWindow() override { ++recreations; }
    // Without a chosen size the control's size is taken as it is.
    bool ChooseImageSize(int32_t& width, int32_t& height, QWidget*) override
    {
        if (!imageSize.has_value())
            return true;
        width = imageSize->first;
        height = imageSize->second;
        return imageSize->first > 0;
    }

    bool userMode = true;
    std::optional<std::string> folder;
    int32_t answer = MessageBoxFlags::kIdYes;
    std::optional<std::pair<int32_t, int32_t>> imageSize;
    std::vector<std::string> messages;
    std::vector<int32_t> events;
    int recreations = 0;
};

// Writes text to a file of the folder and answers its path.
inline std::string WriteTextFile(const QTemporaryDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Three carbons and an oxygen, bonded by distance.
inline constexpr const char* kSmallXyz = "4\nsmall\nC 0.0 0.0 0.0\nC 1.5 0.0 0.0\nC -1.5 0.0 0.0\nO 0.0 1.4 0.0\n";

} // namespace controltest
