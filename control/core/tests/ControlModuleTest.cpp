// Module start-up and self-registration: formats in their order, the emulated class registry
// written twice and removed with its whole tree, the safety truth table and the page factory.
#include "control/core/ClassRegistry.h"
#include "control/core/ControlModule.h"
#include "control/core/PropertyPage.h"
#include "control/core/tests/TestApplication.h"
#include "formats/Importer.h"

#include <gtest/gtest.h>

#include <QDir>

namespace reg = ControlRegistration;

namespace {

// Held as a std::string so that key paths can be joined to it with +.
const std::string kRoot = reg::kClassesRoot;

// Reads a value by its key below kRoot; a null name asks for the key's default value. The result
// of GetValue is not checked: text starts as a marker, so a lookup that leaves it alone shows up
// as a readable mismatch.
std::string Value(const ClassRegistry& registry, const std::string& key, const char* name = nullptr)
{
    std::string text = "<missing>";
    registry.GetValue(kRoot + "/" + key, name != nullptr ? name : ClassRegistry::kDefaultValueName, text);
    return text;
}

TEST(ControlModule, VersionIndependentProgIdDropsTheVersion)
{
    // The last dot and what follows it are cut. A name without a dot, such as "x", gives an empty
    // text and not the name itself.
    EXPECT_EQ(reg::VersionIndependentProgId("Quorvane.VeskCtrl.1"), "Quorvane.VeskCtrl");
    EXPECT_EQ(reg::VersionIndependentProgId(reg::kControlProgId), "Quorvane.VeskCtrl");
    EXPECT_EQ(reg::VersionIndependentProgId("x"), "");
}

TEST(ControlModule, RegisteringTwiceSucceedsAndUnregisteringRemovesTheTree)
{
    // Made before the registry, whose file lies inside this folder, so the test does not write to
    // the user's own settings.
    controltest::TemporarySettings folder;
    ClassRegistry registry;
    EXPECT_EQ(RegisterServer(registry), kS_OK);
    EXPECT_EQ(RegisterServer(registry), kS_OK);
    // A third registration, through the entry point that takes no registry; the checks below read
    // its outcome through the local one.
    EXPECT_EQ(DllRegisterServer(), kS_OK);

    EXPECT_EQ(Value(registry, "Quorvane.VeskCtrl/CLSID"), reg::kControlClassId);
    EXPECT_EQ(Value(registry, "Quorvane.VeskCtrl/CurVer"), reg::kControlProgId);
    // Relative to kRoot, as Value() adds the root itself. KeyExists takes the full path, so the
    // root is put in front there.
    const std::string control = std::string("CLSID/") + reg::kControlClassId;
    EXPECT_EQ(Value(registry, control), reg::kControlTypeName);
    // The number is kept as decimal text: 0x20000 is 131072 and 0x191 is 401, together 131473.
    EXPECT_EQ(Value(registry, control + "/MiscStatus/1"), "131473"); // 0x20191
    EXPECT_EQ(Value(registry, control + "/InprocServer32", "ThreadingModel"), "Apartment");
    // The full path depends on where the library was built, so only its name is looked for.
    EXPECT_NE(Value(registry, control + "/InprocServer32").find("libdunmere"), std::string::npos);
    EXPECT_EQ(Value(registry, control + "/TypeLib"), reg::kTypeLibId);
    EXPECT_EQ(Value(registry, control + "/Version"), "5.0");
    EXPECT_EQ(Value(registry, std::string(reg::kControlProgId) + "/CLSID"), reg::kControlClassId);
    EXPECT_EQ(Value(registry, std::string("CLSID/") + reg::kPageClassId), reg::kPageTypeName);
    EXPECT_TRUE(registry.KeyExists(kRoot + "/TypeLib/" + reg::kTypeLibId + "/5.0"));

    // Something that a user put below the key goes with the tree.
    registry.SetValue(kRoot + "/Quorvane.VeskCtrl/Extra/Deeper", "note", "x");
    EXPECT_EQ(UnregisterServer(registry), kS_OK);
    EXPECT_FALSE(registry.KeyExists(kRoot + "/Quorvane.VeskCtrl"));
    EXPECT_FALSE(registry.KeyExists(kRoot + "/" + reg::kControlProgId));
    EXPECT_FALSE(registry.KeyExists(kRoot + "/" + control));
    EXPECT_FALSE(registry.KeyExists(kRoot + "/CLSID/" + reg::kPageClassId));
    EXPECT_FALSE(registry.KeyExists(kRoot + "/TypeLib/" + reg::kTypeLibId));
    // Unregistering what is not there still succeeds.
    EXPECT_EQ(DllUnregisterServer(), kS_OK);
}

// A registry that cannot be written: a folder stands where its file would be.
TEST(ControlModule, AnUnwritableRegistryReportsTheTypeLibraryCode)
{
    controltest::TemporarySettings folder;
    // mkpath makes a folder with the very name of the registry file, and does so before anything
    // is written, so the file cannot be created.
    ASSERT_TRUE(QDir().mkpath(folder.Path() + "/Quorvane/Classes.conf"));
    ClassRegistry registry;
    EXPECT_EQ(RegisterServer(registry), kSELFREG_E_TYPELIB);
    EXPECT_EQ(DllRegisterServer(), kSELFREG_E_TYPELIB);
}

TEST(ControlModule, DeleteKeyTreeOfAMissingKey)
{
    controltest::TemporarySettings folder;
    ClassRegistry registry;
    // Deleting a missing key reports an error here, yet unregistering missing keys succeeds, so
    // that caller must not pass this code on as a failure.
    EXPECT_EQ(CRegistryKey::DeleteKeyTree(registry, kRoot, "Nothing/Here"), kErrorFileNotFound);
    CRegistryKey key(registry);
    // A key that was neither created nor opened refuses the write.
    EXPECT_FALSE(key.SetValue(nullptr, "closed"));
    ASSERT_TRUE(key.Create(kRoot, "A/B"));
    EXPECT_TRUE(key.SetValue(nullptr, "b"));
    // The write refused earlier leaves no lasting error behind once a later one succeeds.
    EXPECT_EQ(key.GetResult(), kErrorSuccess);
    // Only "A" is named, so its child B has to go with it, even though key is still open on A/B.
    EXPECT_EQ(CRegistryKey::DeleteKeyTree(registry, kRoot, "A"), kErrorSuccess);
    EXPECT_FALSE(registry.KeyExists(kRoot + "/A/B"));
}

TEST(ControlModule, SafetyOptionsTruthTable)
{
    // mask picks the bits the caller asks about and enabled gives the wanted state of each.
    struct Case {
        bool hasInterface;
        uint32_t mask, enabled;
        int32_t result;
    };
    // The rows fit one rule: mask may hold only bits 1 and 2, and each bit in it must also be set
    // in enabled. So mask 2 with enabled 3 passes, as the extra bit is ignored; 3 with 1 fails
    // because bit 2 is asked to be off; 4 and 7 fail for the unknown bit. Without the interface,
    // even the pair 3 and 3 is refused.
    const Case cases[] = {
        {true, 3, 3, kS_OK},   {true, 1, 1, kS_OK},   {true, 2, 3, kS_OK},          {true, 0, 0, kS_OK},
        {true, 4, 4, kE_FAIL}, {true, 1, 0, kE_FAIL}, {true, 3, 1, kE_FAIL},        {true, 7, 7, kE_FAIL},
        {false, 3, 3, kE_NOINTERFACE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckInterfaceSafetyOptions(c.hasInterface, c.mask, c.enabled), c.result) << c.mask << " " << c.enabled;
}

TEST(ControlModule, FormatsAreRegisteredInOrderEachAsItsOwnObject)
{
    // Whole vectors are compared, so a format added, dropped or moved has to be changed here as
    // well.
    EXPECT_EQ(RegisteredImporterNames(),
              (std::vector<std::string>{"ImportZLV", "ImportPDB", "ImportMOL", "ImportCAR", "ImportCambridge",
                                        "ImportMerrow", "ImportTripos", "ImportZEL", "ImportPharlane",
                                        "ImportPharlaneChm", "ImportCIF", "ImportXYZ",
                                        "ImportSketch", "ImportGRD"}));
    // Several names, such as ImportZLV, stand in both lists; the loop below checks that reader and
    // writer are still separate objects.
    EXPECT_EQ(RegisteredExporterNames(), (std::vector<std::string>{"ImportZLV", "ImportPDB", "ImportMOL", "ImportXYZ",
                                                                   "ImportPharlane", "ImportPharlaneChm",
                                                                   "ExportVRML", "ImportSMI"}));
    Halcyne::MoleculeIO io;
    RegisterFormats(io);
    for (const char* type : {"zlv", "pdb", "mol", "xyz"}) {
        Halcyne::Importer* reader = io.FindImporter(type);
        Halcyne::Importer* writer = io.FindExporter(type);
        // Both pointers are checked first, because a single null would also pass the inequality
        // test.
        ASSERT_NE(reader, nullptr) << type;
        ASSERT_NE(writer, nullptr) << type;
        EXPECT_NE(reader, writer) << type;
    }
    EXPECT_TRUE(io.IsSupportedExportType("xyz"));
    EXPECT_TRUE(io.IsSupportedImportType("car"));
    EXPECT_TRUE(io.IsSupportedImportType("cif"));
    // cif and grd have an entry only in the importer list, so they can be read but not written.
    EXPECT_FALSE(io.IsSupportedExportType("cif"));
    EXPECT_TRUE(io.IsSupportedExportType("sdf"));
    EXPECT_TRUE(io.IsSupportedImportType("mol2"));
    EXPECT_FALSE(io.IsSupportedExportType("grd"));
    EXPECT_TRUE(io.IsSupportedImportType("skc"));

    controltest::TemporarySettings folder;
    CqvxVeskApp& app = GetControlApp();
    // RegisterFormats was called only on the local io, so the application must have filled its own
    // MoleculeIO.
    EXPECT_NE(app.GetMoleculeIO().FindImporter("zlv"), nullptr);
    EXPECT_NE(app.GetProfile(), nullptr);
    // Success is 1 here, while the registration calls report it as kS_OK.
    EXPECT_EQ(DunmereInitInstance(), 1);
}

TEST(ControlModule, ThePropertyPageIsEmpty)
{
    std::unique_ptr<CqvxVeskPropPage> page = CreatePropertyPage(reg::kPageClassId);
    // Must stop the test on null, since the page is dereferenced next.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetControlCount(), 0);
    EXPECT_EQ(page->GetTemplateId(), 200);
    EXPECT_EQ(page->GetCaptionId(), 200);
    // With no controls to read from, Apply only has to return.
    page->Apply();
    // A registered class that is not a page gives null, not an empty page.
    EXPECT_EQ(CreatePropertyPage(reg::kControlClassId), nullptr);
}

} // namespace
