// ControlSite: what the container gives the control in place of its ambient properties and its
// own dispatch. The defaults are the answers of a plain container: run mode, no container
// folder, messages answered with OK unseen, no events listened to, the picture size asked of
// the user in the save-image dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

// Message-box buttons, icons and answers, with the values containers know.
namespace MessageBoxFlags {
inline constexpr uint32_t kOk = 0x0;
inline constexpr uint32_t kYesNo = 0x4;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconExclamation = 0x30;
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;
} // namespace MessageBoxFlags

// The caption of the control's message boxes.
inline constexpr const char* kMessageCaption = "Viewer";

// Events of the control's event interface.
inline constexpr int32_t kDispidReadyStateChange = -609;

class ControlSite {
public:
    virtual ~ControlSite() = default;

    // True in run mode, false in design mode.
    virtual bool UserMode() const { return true; }
    virtual void Invalidate() {}
    virtual void SetModified() {}
    virtual void RecreateWindow() {}
    // The container's folder, for the retry of a relative file name; nothing when there is no
    // container to ask.
    virtual std::optional<std::string> ContainerFolder() const { return std::nullopt; }
    // Shows the text; answers the button pressed.
    virtual int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t flags)
    {
        (void)text;
        (void)caption;
        return (flags & MessageBoxFlags::kYesNo) != 0 ? MessageBoxFlags::kIdYes : MessageBoxFlags::kIdOk;
    }
    // False leaves the size as it is.
    virtual bool ClientSize(int32_t& width, int32_t& height) const
    {
        (void)width;
        (void)height;
        return false;
    }
    virtual void FireEvent(int32_t dispid) { (void)dispid; }
    // The size of a picture to save, in pixels, starting from the control's size; false
    // cancels. The plain answer opens the save-image dialog over the parent; a value out of
    // range is told through MessageBox.
    virtual bool ChooseImageSize(int32_t& width, int32_t& height, QWidget* parent);
};
