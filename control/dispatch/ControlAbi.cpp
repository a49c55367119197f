// The C entry points of the viewer control library for containers that load it at run time:
// a control made for a container-supplied site, its widget, and its dispatch table.
#include "control/api/ViewerControlAbi.h"

#include "control/core/ControlModule.h"
#include "control/core/ControlSite.h"
#include "control/core/VeskControl.h"
#include "control/dispatch/DispatchTable.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

// What an entry point answers when the control failed in an unexpected way (E_FAIL).
constexpr int32_t kAbiFailed = static_cast<int32_t>(0x80004005u);
constexpr int32_t kUsualViewWidth = 800;
constexpr int32_t kUsualViewHeight = 600;

// The container's C site behind the control's site interface; every missing function gives
// the plain container's answer.
class CSiteAdapter : public ControlSite {
public:
    explicit CSiteAdapter(const DunmereSite& site) : m_site(site) {}

    bool UserMode() const override { return m_site.userMode == nullptr || m_site.userMode(m_site.context) != 0; }
    void Invalidate() override
    {
        if (m_site.invalidate != nullptr)
            m_site.invalidate(m_site.context);
    }
    void SetModified() override
    {
        if (m_site.setModified != nullptr)
            m_site.setModified(m_site.context);
    }
    void RecreateWindow() override
    {
        if (m_site.recreateWindow != nullptr)
            m_site.recreateWindow(m_site.context);
    }
    std::optional<std::string> ContainerFolder() const override
    {
        if (m_site.containerFolder == nullptr)
            return std::nullopt;
        const char* folder = m_site.containerFolder(m_site.context);
        return std::string(folder != nullptr ? folder : "");
    }
    int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override
    {
        if (m_site.messageBox == nullptr)
            return ControlSite::MessageBox(text, caption, flags);
        return m_site.messageBox(m_site.context, text.c_str(), caption.c_str(), flags);
    }
    bool ClientSize(int32_t& width, int32_t& height) const override
    {
        if (m_site.clientSize == nullptr)
            return false;
        m_site.clientSize(m_site.context, &width, &height);
        return true;
    }
    void FireEvent(int32_t dispid) override
    {
        if (m_site.fireEvent != nullptr)
            m_site.fireEvent(m_site.context, dispid);
    }

private:
    DunmereSite m_site;
};

Variant FromAbi(const DunmereVariant& v)
{
    switch (v.kind) {
    case kDunmereBool: return Variant::FromBool(v.boolValue != 0);
    case kDunmereInt32: return Variant::FromInt(v.intValue);
    case kDunmereFloat: return Variant::FromFloat(v.floatValue);
    case kDunmereDouble: return Variant::FromDouble(v.doubleValue);
    case kDunmereString: return Variant::FromString(v.text != nullptr ? v.text : "");
    case kDunmereColor: return Variant::FromColor(v.colorValue);
    default: return Variant();
    }
}

} // namespace

struct DunmereControl {
    std::unique_ptr<ControlSite> site;
    std::unique_ptr<CqvxVeskCtrl> control;
    std::string lastText; // the string of the last result, kept for the container
};

namespace {

void ToAbi(DunmereControl& holder, const Variant& v, DunmereVariant& out)
{
    out = DunmereVariant{};
    switch (v.kind) {
    case Variant::Kind::Empty: out.kind = kDunmereEmpty; break;
    case Variant::Kind::Bool: out.kind = kDunmereBool; out.boolValue = v.boolValue ? 1 : 0; break;
    case Variant::Kind::Int32: out.kind = kDunmereInt32; out.intValue = v.intValue; break;
    case Variant::Kind::Float: out.kind = kDunmereFloat; out.floatValue = v.floatValue; break;
    case Variant::Kind::Double: out.kind = kDunmereDouble; out.doubleValue = v.doubleValue; break;
    case Variant::Kind::Color: out.kind = kDunmereColor; out.colorValue = v.colorValue; break;
    case Variant::Kind::String:
        holder.lastText = v.text;
        out.kind = kDunmereString;
        out.text = holder.lastText.c_str();
        break;
    }
}

} // namespace

extern "C" DunmereControl* DunmereCreateControl(const DunmereSite* site, void* parentWidget)
{
    // The container owns the one application object; without it no widget can be made.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    try {
        GetControlApp();
        auto holder = std::make_unique<DunmereControl>();
        holder->site = std::make_unique<CSiteAdapter>(site != nullptr ? *site : DunmereSite{});
        holder->control = std::make_unique<CqvxVeskCtrl>(static_cast<QWidget*>(parentWidget));
        holder->control->SetSite(holder->site.get());
        // Without a size from the container (a hidden control that only converts files) the
        // control is as large as a usual view, so that pictures of it are of a useful size.
        int32_t width = kUsualViewWidth;
        int32_t height = kUsualViewHeight;
        holder->control->GetSite().ClientSize(width, height);
        if (width <= 0 || height <= 0) {
            width = kUsualViewWidth;
            height = kUsualViewHeight;
        }
        holder->control->resize(width, height);
        holder->control->OnResetState();
        // A view that cannot be made (no OpenGL) leaves a control that still reads and
        // writes structure files; its ready state stays below complete.
        holder->control->OnCreate();
        return holder.release();
    } catch (...) {
        return nullptr;
    }
}

extern "C" void DunmereDestroyControl(DunmereControl* control)
{
    std::unique_ptr<DunmereControl> owned(control);
    if (owned != nullptr)
        owned->control.reset(); // before the site it talks to
}

extern "C" void* DunmereControlWidget(DunmereControl* control)
{
    return control != nullptr ? static_cast<QWidget*>(control->control.get()) : nullptr;
}

extern "C" int32_t DunmereGetIDsOfNames(DunmereControl* control, const char* name, int32_t* dispid)
{
    if (control == nullptr || name == nullptr || dispid == nullptr)
        return kDunmereUnknownName;
    return GetIDsOfNames(name, *dispid);
}

extern "C" int32_t DunmereInvoke(DunmereControl* control, int32_t dispid, int32_t kind, const DunmereVariant* args,
                                 int32_t argCount, DunmereVariant* result)
{
    if (control == nullptr || argCount < 0 || (argCount > 0 && args == nullptr))
        return kDunmereBadParamCount;
    try {
        std::vector<Variant> converted;
        converted.reserve(static_cast<std::size_t>(argCount));
        for (int32_t i = 0; i < argCount; ++i)
            converted.push_back(FromAbi(args[i]));
        Variant answer;
        const int32_t code = Invoke(*control->control, dispid, static_cast<InvokeKind>(kind), converted, answer);
        if (result != nullptr)
            ToAbi(*control, answer, *result);
        return code;
    } catch (...) {
        return kAbiFailed;
    }
}
