// The control module: CqvxVeskApp with the format registry of every import and export, its
// start-up (formats registered in their fixed order), the registration values, the two class
// factories, and self-registration in the emulated class registry.
#pragma once

#include "formats/MoleculeIO.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProfileStore;
class ClassRegistry;

// Result codes of self-registration and of the safety check.
enum : int32_t {
    kS_OK = 0,
    kE_FAIL = static_cast<int32_t>(0x80004005u),
    kE_NOINTERFACE = static_cast<int32_t>(0x80004002u),
    kSELFREG_E_TYPELIB = static_cast<int32_t>(0x80040200u),
    kSELFREG_E_CLASS = static_cast<int32_t>(0x80040201u),
};

// Fixed values of the product.
namespace ControlRegistration {
inline constexpr const char* kControlClassId = "{6B1F0C42-93A5-4E1D-B7C8-2D40E5A19F31}";
inline constexpr const char* kControlProgId = "Quorvane.VeskCtrl.1";
inline constexpr const char* kPageClassId = "{6B1F0C43-93A5-4E1D-B7C8-2D40E5A19F31}";
inline constexpr const char* kPageProgId = "Quorvane.VeskPropPage.1";
inline constexpr const char* kTypeLibId = "{6B1F0C41-93A5-4E1D-B7C8-2D40E5A19F31}";
inline constexpr const char* kTypeLibVersion = "5.0";
inline constexpr const char* kControlTypeName = "Vesk Control";      // string 1
inline constexpr const char* kPageTypeName = "Vesk Property Page";   // string 2
inline constexpr const char* kProfileCompany = "Quorvane";
inline constexpr const char* kProfileName = "Zandoria Viewer Vesk Control 5.0";
inline constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
// Recompose on resize, can't link inside, inside-out, activate when visible, set client site
// first.
inline constexpr uint32_t kMiscStatus = 0x20191;

// The ProgID without its last two characters (the dot and the version digit).
std::string VersionIndependentProgId(const std::string& progId);
} // namespace ControlRegistration

class CqvxVeskApp {
public:
    CqvxVeskApp();
    ~CqvxVeskApp();
    CqvxVeskApp(const CqvxVeskApp&) = delete;
    CqvxVeskApp& operator=(const CqvxVeskApp&) = delete;

    // Sets the profile and registers the formats; true. Runs once; later calls answer the first
    // result.
    bool InitInstance();

    Halcyne::MoleculeIO& GetMoleculeIO() { return m_moleculeIO; }
    // The profile "Quorvane" / "Zandoria Viewer Vesk Control 5.0" (null before InitInstance).
    CProfileStore* GetProfile() { return m_profile.get(); }

private:
    Halcyne::MoleculeIO m_moleculeIO;
    std::unique_ptr<CProfileStore> m_profile;
    bool m_initialised = false;
};

// The module object of the process, started on first use.
CqvxVeskApp& GetControlApp();

// Registers a new object of each format class that exists, importers then exporters, in the
// order in which the registry is to try them.
void RegisterFormats(Halcyne::MoleculeIO& io);
// The class names registered by RegisterFormats, in order.
std::vector<std::string> RegisteredImporterNames();
std::vector<std::string> RegisteredExporterNames();

// The class factories' registry updates.
bool UpdateControlRegistry(ClassRegistry& registry, bool doRegister);
bool UpdatePageRegistry(ClassRegistry& registry, bool doRegister);
int32_t RegisterServer(ClassRegistry& registry);
int32_t UnregisterServer(ClassRegistry& registry);

// What IObjectSafety::SetInterfaceSafetyOptions answers: the control does not claim
// scripting safety, so this truth table is all that remains of it.
int32_t CheckInterfaceSafetyOptions(bool hasInterface, uint32_t optionMask, uint32_t enabledOptions);

extern "C" {
// Start-up of the module for a container that loaded the library.
int DunmereInitInstance();
int32_t DllRegisterServer();
int32_t DllUnregisterServer();
}
