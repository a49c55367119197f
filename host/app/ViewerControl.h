// The viewer control as the host reaches it: a small interface with the two dispatch methods the
// host calls, and the control library loaded at run time by its absolute path, whose C entry
// points (control/api/ViewerControlAbi.h) are found with dlsym. The host links no part of the
// control; the same code loads the real library beside the program and a test's stand-in.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;
struct DunmereControl;
struct DunmereSite;

namespace Lodrix {

class ViewerControl {
public:
    virtual ~ViewerControl() = default;
    // Replaces the control's document with the structures of the file; true when the control
    // reports that it did.
    virtual bool LoadNewFile(const std::string& path) = 0;
    // Writes the whole document in the format named by the type word; true when the control
    // reports that it did (the caller still checks the file).
    virtual bool SaveToFile(const std::string& path, const std::string& type) = 0;
};

// What the control may ask of its container while the host drives it.
struct ControlSiteHandlers {
    std::function<void(const std::string& text)> showMessage;
};

class ControlLibrary {
public:
    // Null with the reason in `error` when the path is not absolute, the library cannot be
    // loaded or it lacks the entry points that make and drive a control.
    static std::unique_ptr<ControlLibrary> Open(const std::string& absolutePath, std::string* error);
    ~ControlLibrary();
    ControlLibrary(const ControlLibrary&) = delete;
    ControlLibrary& operator=(const ControlLibrary&) = delete;

    // Self-registration and start-up of the library: "DllRegisterServer", then
    // "DunmereInitInstance", each only when the library exports it.
    void RegisterAndStart();

    // A hidden control whose view, if any, is a child of `parent`. Null when the library makes
    // none. The library must outlive it.
    std::unique_ptr<ViewerControl> CreateControl(QWidget* parent, ControlSiteHandlers handlers);

    struct EntryPoints;

private:
    ControlLibrary(void* handle, std::unique_ptr<EntryPoints> entries);

    void* m_handle = nullptr;
    std::unique_ptr<EntryPoints> m_entries;
};

// "libdunmere.so" in the folder of the running program.
std::string ControlLibraryBesideProgram();

}  // namespace Lodrix
