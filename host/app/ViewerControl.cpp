// Loading the control library and calling its dispatch table (see ViewerControl.h).
#include "host/app/ViewerControl.h"

#include "control/api/ViewerControlAbi.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace Lodrix {

namespace {

// Loads a control library at run time, resolves its C entry points into one table, and wraps each
// control in an object that turns C++ calls into dispatch calls. Open comes first;
// RegisterAndStart and CreateControl work through the table it filled. Requests travel out through
// the invoke entry, and the control's messages come back through the site's callbacks to the
// host's handlers. Wrappers refer to the library's table and call its code even in their
// destructor, so the ControlLibrary must outlast them.
constexpr int32_t kLoadNewFileId = 68;
constexpr int32_t kSaveToFileId = 70;
constexpr const char* kControlLibraryName = "libdunmere.so";

using CreateControlFn = DunmereControl* (*)(const DunmereSite*, void*);
using DestroyControlFn = void (*)(DunmereControl*);
using ControlWidgetFn = void* (*)(DunmereControl*);
using InvokeFn = int32_t (*)(DunmereControl*, int32_t, int32_t, const DunmereVariant*, int32_t, DunmereVariant*);
using RegisterServerFn = int32_t (*)();
using InitInstanceFn = int (*)();

// A missing symbol comes back as null, and Open decides which ones may be missing. The cast is
// unchecked, so Fn must match the signature the library exports.
template <typename Fn>
Fn Lookup(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// The variant borrows the string's buffer rather than copying it, so the string must stay alive
// and unchanged until the dispatch call returns.
DunmereVariant TextArgument(const std::string& text)
{
    DunmereVariant v{};
    v.kind = kDunmereString;
    v.text = text.c_str();
    return v;
}

}  // namespace

// These addresses point into the loaded library and are valid only until its handle is closed.
struct ControlLibrary::EntryPoints {
    CreateControlFn create = nullptr;
    DestroyControlFn destroy = nullptr;
    ControlWidgetFn widget = nullptr;  // optional
    InvokeFn invoke = nullptr;
    RegisterServerFn registerServer = nullptr;  // optional
    InitInstanceFn initInstance = nullptr;      // optional
};

namespace {

// The host's wrapper of one control; the site lives as long as the control.
class CViewerControl40 final : public ViewerControl {
public:
    CViewerControl40(const ControlLibrary::EntryPoints& entries, ControlSiteHandlers handlers)
        : m_entries(entries), m_handlers(std::move(handlers))
    {
        // The message callback casts this pointer back to the wrapper, so the object must not
        // move; CreateControl builds it on the heap and hands on only the owning pointer.
        m_site.context = this;
        m_site.userMode = [](void*) -> int32_t { return 1; };
        // A lambda without captures converts to a plain function pointer, which is why the wrapper
        // has to arrive through context. The caption and flags are ignored, and the answer is the
        // same when no handler is set.
        m_site.messageBox = [](void* context, const char* text, const char*, uint32_t) -> int32_t {
            auto* self = static_cast<CViewerControl40*>(context);
            if (self->m_handlers.showMessage && text != nullptr)
                self->m_handlers.showMessage(text);
            return 1;  // IDOK
        };
    }

    ~CViewerControl40() override
    {
        // The control is null when Create failed. The destructor body runs before the members go,
        // so the site and handlers still exist while the control is being destroyed.
        if (m_control != nullptr)
            m_entries.destroy(m_control);
    }

    bool Create(QWidget* parent)
    {
        m_control = m_entries.create(&m_site, parent);
        if (m_control == nullptr)
            return false;
        if (m_entries.widget != nullptr)
            if (auto* view = static_cast<QWidget*>(m_entries.widget(m_control)))
                view->hide();
        return true;
    }

    bool LoadNewFile(const std::string& path) override
    {
        const DunmereVariant args[] = {TextArgument(path)};
        return Call(kLoadNewFileId, args, 1);
    }

    bool SaveToFile(const std::string& path, const std::string& type) override
    {
        // The order is part of the call: path first, then type.
        const DunmereVariant args[] = {TextArgument(path), TextArgument(type)};
        return Call(kSaveToFileId, args, 2);
    }

private:
    // The dispatch call must succeed and the member's own SCODE, when it gives one, be 0.
    bool Call(int32_t dispid, const DunmereVariant* args, int32_t count)
    {
        DunmereVariant result{};
        if (m_entries.invoke(m_control, dispid, kDunmereMethod, args, count, &result) != kDunmereOk)
            return false;
        // The two result kinds read in opposite ways: an integer 0 is success and 1 a failure,
        // while a bool is success when non-zero. An empty result means the member reported
        // nothing, so the successful dispatch decides.
        switch (result.kind) {
        case kDunmereEmpty: return true;
        case kDunmereInt32: return result.intValue == 0;
        case kDunmereBool: return result.boolValue != 0;
        default: return false;
        }
    }

    const ControlLibrary::EntryPoints& m_entries;
    ControlSiteHandlers m_handlers;
    DunmereSite m_site{};
    DunmereControl* m_control = nullptr;
};

}  // namespace

ControlLibrary::ControlLibrary(void* handle, std::unique_ptr<EntryPoints> entries)
    : m_handle(handle), m_entries(std::move(entries))
{
}

ControlLibrary::~ControlLibrary()
{
    // Unloading makes every address in the table invalid, including the destroy entry that a
    // wrapper calls.
    if (m_handle != nullptr)
        dlclose(m_handle);
}

std::unique_ptr<ControlLibrary> ControlLibrary::Open(const std::string& absolutePath, std::string* error)
{
    // Lets each failure return in one statement; callers that don't want the reason may pass null.
    // On success the error string is left untouched.
    auto fail = [error](std::string why) -> std::unique_ptr<ControlLibrary> {
        if (error != nullptr)
            *error = std::move(why);
        return nullptr;
    };
    // A bare or relative name would let the library search path pick what gets loaded.
    if (absolutePath.empty() || absolutePath.front() != '/')
        return fail("not an absolute path: " + absolutePath);
    // RTLD_NOW makes unresolved functions fail here rather than at their first call, and
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read before any other dl call, since dlerror reports only the latest failure and clears
        // it.
        const char* why = dlerror();
        return fail(why != nullptr ? why : "cannot load " + absolutePath);
    }
    auto entries = std::make_unique<EntryPoints>();
    entries->create = Lookup<CreateControlFn>(handle, DUNMERE_CREATE_CONTROL);
    entries->destroy = Lookup<DestroyControlFn>(handle, DUNMERE_DESTROY_CONTROL);
    entries->widget = Lookup<ControlWidgetFn>(handle, DUNMERE_CONTROL_WIDGET);
    entries->invoke = Lookup<InvokeFn>(handle, DUNMERE_INVOKE);
    entries->registerServer = Lookup<RegisterServerFn>(handle, DUNMERE_REGISTER_SERVER);
    entries->initInstance = Lookup<InitInstanceFn>(handle, DUNMERE_INIT_INSTANCE);
    if (entries->create == nullptr || entries->destroy == nullptr || entries->invoke == nullptr) {
        // No ControlLibrary owns the handle yet, so it has to be closed by hand.
        dlclose(handle);
        return fail(absolutePath + " lacks the control's entry points");
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<ControlLibrary>(new ControlLibrary(handle, std::move(entries)));
}

void ControlLibrary::RegisterAndStart()
{
    if (m_entries->registerServer != nullptr)
        m_entries->registerServer();
    if (m_entries->initInstance != nullptr)
        m_entries->initInstance();
}

std::unique_ptr<ViewerControl> ControlLibrary::CreateControl(QWidget* parent, ControlSiteHandlers handlers)
{
    auto control = std::make_unique<CViewerControl40>(*m_entries, std::move(handlers));
    if (!control->Create(parent))
        return nullptr;
    return control;
}

std::string ControlLibraryBesideProgram()
{
    // The program may be started through a link (an installed bin/lodrix): the library lies beside
    // the file the link names, which the kernel tells through /proc/self/exe.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // With /usr/bin/lodrix linking to /opt/lodrix/lodrix, the result is /opt/lodrix/libdunmere.so.
    // If the link cannot be read, Qt's idea of the program folder is used instead.
    if (!error && self.is_absolute())
        return (self.parent_path() / kControlLibraryName).string();
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kControlLibraryName))
        .toStdString();
}

}  // namespace Lodrix
