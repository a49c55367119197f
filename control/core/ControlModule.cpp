// Module start-up, format registration and self-registration.
#include "control/core/ControlModule.h"

#include "control/core/ClassRegistry.h"
#include "control/settings/ProfileStore.h"
#include "datamodel/object/DataModelLibrary.h"
#include "formats/ExportVRML.h"
#include "formats/ImportCAR.h"
#include "formats/ImportCIF.h"
#include "formats/ImportCambridge.h"
#include "formats/ImportGRD.h"
#include "formats/ImportMOL.h"
#include "formats/ImportMerrow.h"
#include "formats/ImportPDB.h"
#include "formats/ImportSMI.h"
#include "formats/ImportSketch.h"
#include "formats/ImportPharlaneChm.h"
#include "formats/ImportTripos.h"
#include "formats/ImportXYZ.h"
#include "formats/ImportZEL.h"
#include "formats/ImportZLV.h"
#include "renderer/RenderWGL.h"

#include <dlfcn.h>

#include <functional>

using Halcyne::Importer;
using Halcyne::MoleculeIO;
namespace reg = ControlRegistration;

namespace {

// Starts the module, fills the format registry and writes or removes the control's entries in the
// class registry. Two static tables pair each format's name with a function that creates it; both
// registration and the name lists read them, so they cannot drift apart. Self-registration runs
// from the exported functions through RegisterServer or UnregisterServer to one helper each for
// the type library, the control and the property page, and the first failure decides the code
// returned.
struct FormatClass {
    const char* name;
    std::function<Importer*()> make;
};

// The formats in the order the registry tries them.
const std::vector<FormatClass>& ImporterClasses()
{
    // Built once, on the first call. A new importer's position matters, since it decides which
    // formats are tried before it.
    static const std::vector<FormatClass> classes = {
        {"ImportZLV", [] { return new Halcyne::ImportZLV; }},
        {"ImportPDB", [] { return new Halcyne::ImportPDB; }},
        {"ImportMOL", [] { return new Halcyne::ImportMOL; }},
        {"ImportCAR", [] { return new Halcyne::ImportCAR; }},
        {"ImportCambridge", [] { return new Halcyne::ImportCambridge; }},
        {"ImportMerrow", [] { return new Halcyne::ImportMerrow; }},
        {"ImportTripos", [] { return new Halcyne::ImportTripos; }},
        {"ImportZEL", [] { return new Halcyne::ImportZEL; }},
        {"ImportPharlane", [] { return new Halcyne::ImportPharlane; }},
        {"ImportPharlaneChm", [] { return new Halcyne::ImportPharlaneChm; }},
        {"ImportCIF", [] { return new Halcyne::ImportCIF; }},
        {"ImportXYZ", [] { return new Halcyne::ImportXYZ; }},
        {"ImportSketch", [] { return new Halcyne::ImportSketch; }},
        {"ImportGRD", [] { return new Halcyne::ImportGRD; }},
    };
    return classes;
}

// A separate table, because not every importer can write and some entries only write. A class in
// both tables, such as ImportZLV, gets one object as importer and another as exporter.
const std::vector<FormatClass>& ExporterClasses()
{
    static const std::vector<FormatClass> classes = {
        {"ImportZLV", [] { return new Halcyne::ImportZLV; }},
        {"ImportPDB", [] { return new Halcyne::ImportPDB; }},
        {"ImportMOL", [] { return new Halcyne::ImportMOL; }},
        {"ImportXYZ", [] { return new Halcyne::ImportXYZ; }},
        {"ImportPharlane", [] { return new Halcyne::ImportPharlane; }},
        {"ImportPharlaneChm", [] { return new Halcyne::ImportPharlaneChm; }},
        {"ExportVRML", [] { return new Halcyne::ExportVRML; }},
        {"ImportSMI", [] { return new Halcyne::ImportSMI; }},
    };
    return classes;
}

std::vector<std::string> NamesOf(const std::vector<FormatClass>& classes)
{
    std::vector<std::string> names;
    for (const FormatClass& c : classes)
        names.push_back(c.name);
    return names;
}

std::string ModulePath()
{
    Dl_info info{};
    // Asks the dynamic loader which loaded file contains DllRegisterServer, which is the file this
    // code was linked into. The bare library name serves only when that lookup fails.
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) != 0 && info.dli_fname != nullptr)
        return info.dli_fname;
    return "libdunmere.so";
}

std::string ClassKey(const std::string& classId)
{
    // Leaves out the classes root: KeyWriter and DeleteKeyTree put it in front themselves, while
    // calls to KeyExists must add it.
    return std::string("CLSID/") + classId;
}

// Every write of one registration, stopping at the first failure.
class KeyWriter {
public:
    explicit KeyWriter(ClassRegistry& registry) : m_registry(registry) {}
    KeyWriter& Set(const std::string& subkey, const char* name, const std::string& text)
    {
        // After a failure the remaining calls in the chain do nothing, so Ok reports whether all
        // of them succeeded. Values written before the failure stay; nothing is rolled back.
        if (m_ok) {
            CRegistryKey key(m_registry);
            // The key object lives for one write only, and a refused Create skips SetValue.
            m_ok = key.Create(reg::kClassesRoot, subkey) && key.SetValue(name, text);
        }
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    ClassRegistry& m_registry;
    bool m_ok = true;
};

// Judges success by the class key being gone afterwards, not by the deletion's result code, so
// removing a class that was never registered also succeeds. The ProgID key does not affect the
// answer.
bool UnregisterClass(ClassRegistry& registry, const char* classId, const char* progId)
{
    CRegistryKey::DeleteKeyTree(registry, reg::kClassesRoot, ClassKey(classId));
    if (progId != nullptr)
        CRegistryKey::DeleteKeyTree(registry, reg::kClassesRoot, progId);
    return !registry.KeyExists(std::string(reg::kClassesRoot) + "/" + ClassKey(classId));
}

bool RegisterTypeLibrary(ClassRegistry& registry)
{
    // The version is a level of its own below the library id, so several versions can stand side
    // by side.
    const std::string key = std::string("TypeLib/") + reg::kTypeLibId + "/" + reg::kTypeLibVersion;
    return KeyWriter(registry)
        .Set(key, nullptr, std::string(reg::kControlTypeName) + " " + reg::kTypeLibVersion + " Type Library")
        .Set(key + "/0/linux", nullptr, ModulePath())
        .Set(key + "/FLAGS", nullptr, "0")
        .Ok();
}

bool UnregisterTypeLibrary(ClassRegistry& registry)
{
    const std::string library = std::string("TypeLib/") + reg::kTypeLibId;
    CRegistryKey::DeleteKeyTree(registry, reg::kClassesRoot, library + "/" + reg::kTypeLibVersion);
    // Other versions may still be registered under the same id, so the id's key goes only when no
    // subkey is left.
    if (registry.SubKeys(std::string(reg::kClassesRoot) + "/" + library).empty())
        CRegistryKey::DeleteKeyTree(registry, reg::kClassesRoot, library);
    return true;
}

} // namespace

std::string ControlRegistration::VersionIndependentProgId(const std::string& progId)
{
    // Drops the last two characters, which suits a dot and a one-digit version: "Name.Control.1"
    // becomes "Name.Control". Anything of two characters or fewer gives an empty string.
    return progId.size() >= 2 ? progId.substr(0, progId.size() - 2) : std::string();
}

// CqvxVeskApp

CqvxVeskApp::CqvxVeskApp() = default;
CqvxVeskApp::~CqvxVeskApp() = default;

bool CqvxVeskApp::InitInstance()
{
    // Later calls return here. Without this check each call of GetControlApp would register all
    // formats again.
    if (m_initialised)
        return true;
    m_initialised = true;
    m_profile = std::make_unique<CProfileStore>(reg::kProfileCompany, reg::kProfileName);
    // The core and import libraries need no attaching here; the data model's call is kept.
    Halcyne::AttachDataModelDLL();
    CRenderWGL::SetDisableAcceleration(1);
    RegisterFormats(m_moleculeIO);
    return true;
}

CqvxVeskApp& GetControlApp()
{
    // Created on first use and initialised before it is returned, so callers never see an
    // application without its formats and profile.
    static CqvxVeskApp app;
    app.InitInstance();
    return app;
}

// Makes new format objects on each call and hands them over in table order. Calling it twice on
// the same registry would add every format twice.
void RegisterFormats(MoleculeIO& io)
{
    for (const FormatClass& c : ImporterClasses())
        io.RegisterImporter(c.make());
    for (const FormatClass& c : ExporterClasses())
        io.RegisterExporter(c.make());
}

// Reads only the table, so asking for the names creates no importer.
std::vector<std::string> RegisteredImporterNames()
{
    return NamesOf(ImporterClasses());
}

std::vector<std::string> RegisteredExporterNames()
{
    return NamesOf(ExporterClasses());
}

bool UpdateControlRegistry(ClassRegistry& registry, bool doRegister)
{
    // The same name is derived for adding and removing, so both work on the same key.
    const std::string independent = reg::VersionIndependentProgId(reg::kControlProgId);
    if (!doRegister) {
        // The answer comes from the class key alone; the result of this deletion is dropped.
        CRegistryKey::DeleteKeyTree(registry, reg::kClassesRoot, independent);
        return UnregisterClass(registry, reg::kControlClassId, reg::kControlProgId);
    }
    // The version-independent ProgID; its key writes are not reported on their own.
    KeyWriter(registry)
        .Set(independent, nullptr, reg::kControlTypeName)
        .Set(independent + "/CLSID", nullptr, reg::kControlClassId)
        .Set(independent + "/CurVer", nullptr, reg::kControlProgId);
    // The standard entries of a control class.
    const std::string key = ClassKey(reg::kControlClassId);
    // Looked up once, because both the server entry and the toolbox bitmap entry contain it.
    const std::string module = ModulePath();
    // A second writer starts with a clean state, so a failure among the version-independent
    // entries neither stops these nor changes the answer. The class key names the ProgID and the
    // ProgID key names the class, so a lookup works from either side.
    return KeyWriter(registry)
        .Set(key, nullptr, reg::kControlTypeName)
        .Set(key + "/ProgID", nullptr, reg::kControlProgId)
        .Set(key + "/InprocServer32", nullptr, module)
        .Set(key + "/InprocServer32", "ThreadingModel", "Apartment")
        .Set(key + "/Control", nullptr, "")
        .Set(key + "/ToolboxBitmap32", nullptr, module + ", 1")
        .Set(key + "/MiscStatus", nullptr, "0")
        .Set(key + "/MiscStatus/1", nullptr, std::to_string(reg::kMiscStatus))
        .Set(key + "/TypeLib", nullptr, reg::kTypeLibId)
        .Set(key + "/Version", nullptr, reg::kTypeLibVersion)
        .Set(reg::kControlProgId, nullptr, reg::kControlTypeName)
        .Set(std::string(reg::kControlProgId) + "/CLSID", nullptr, reg::kControlClassId)
        .Ok();
}

bool UpdatePageRegistry(ClassRegistry& registry, bool doRegister)
{
    // The page has no ProgID, so only its class key is removed.
    if (!doRegister)
        return UnregisterClass(registry, reg::kPageClassId, nullptr);
    const std::string key = ClassKey(reg::kPageClassId);
    // A property page needs just its name, the module that serves it and the threading model; the
    // control's remaining entries do not apply.
    return KeyWriter(registry)
        .Set(key, nullptr, reg::kPageTypeName)
        .Set(key + "/InprocServer32", nullptr, ModulePath())
        .Set(key + "/InprocServer32", "ThreadingModel", "Apartment")
        .Ok();
}

int32_t RegisterServer(ClassRegistry& registry)
{
    // The type library comes first; if it fails, no class entry is attempted.
    if (!RegisterTypeLibrary(registry))
        return kSELFREG_E_TYPELIB;
    // The page is tried only after the control has succeeded. Either failure gives the same code,
    // so the caller cannot tell the two apart.
    if (!UpdateControlRegistry(registry, true) || !UpdatePageRegistry(registry, true))
        return kSELFREG_E_CLASS;
    return kS_OK;
}

int32_t UnregisterServer(ClassRegistry& registry)
{
    if (!UnregisterTypeLibrary(registry))
        return kSELFREG_E_TYPELIB;
    // If the control's class key cannot be removed, the page's entries are left in place as well.
    if (!UpdateControlRegistry(registry, false) || !UpdatePageRegistry(registry, false))
        return kSELFREG_E_CLASS;
    return kS_OK;
}

// A missing interface is answered before the options are looked at. After that the mask may hold
// only the two known bits, and each bit in it must also be enabled: mask 1 with options 3
// succeeds, mask 2 with options 1 fails, and mask 4 fails whatever the options. An empty mask
// succeeds.
int32_t CheckInterfaceSafetyOptions(bool hasInterface, uint32_t optionMask, uint32_t enabledOptions)
{
    constexpr uint32_t kSafeForUntrustedCaller = 1;
    constexpr uint32_t kSafeForUntrustedData = 2;
    constexpr uint32_t kKnownOptions = kSafeForUntrustedCaller | kSafeForUntrustedData;
    if (!hasInterface)
        return kE_NOINTERFACE;
    if (optionMask < 4 && (optionMask & enabledOptions) == optionMask && (optionMask & ~kKnownOptions) == 0)
        return kS_OK;
    return kE_FAIL;
}

extern "C" int DunmereInitInstance()
{
    // GetControlApp has already initialised the application, so this second call returns at once;
    // the bool becomes 1 or 0 for C callers.
    return GetControlApp().InitInstance() ? 1 : 0;
}

// ModulePath uses this function's address to find the module's file, so moving it into another
// library would change the path that gets registered.
extern "C" int32_t DllRegisterServer()
{
    ClassRegistry registry;
    return RegisterServer(registry);
}

extern "C" int32_t DllUnregisterServer()
{
    // Opens the same user settings that registration wrote to, so it finds those entries again.
    ClassRegistry registry;
    return UnregisterServer(registry);
}
