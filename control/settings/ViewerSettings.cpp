// The process-wide option values and the stored settings record.
#include "control/settings/ViewerSettings.h"

#include "control/settings/GraphicsAttributesImage.h"
#include "control/settings/ProfileStore.h"
#include "core/GraphicsAttributes.h"
#include "datamodel/object/ChemDoc.h"
#include "platform/File.h"
#include "renderer/RenderWGL.h"

#include <algorithm>
#include <optional>
#include <string_view>

using Halcyne::ChemDoc;
using Halcyne::DataModelOptions;
using Halcyne::GraphicsAttributes;
using Halcyne::ImportOptions;

namespace {

// These back the accessors of ProcessOptions. The acceleration switch is not among them because
// CRenderWGL holds it. The tolerance starts at 4 here but at 2 in a constructed ViewerSettings, so
// RestoreDefaults followed by Apply leaves 2 in the process.
int g_sketchStyle = 3;
int g_pickingTolerance = 4;
int g_rotateMode = 0;
int g_selectMode = 1;
int g_showUltraWarning = 1;

// The largest file a reader opens, in MiB; kept only by hand in the stored settings.
constexpr const char* kInputFileLimit = "Input File Limit MB";

// The only rotate mode that loading accepts as stored; other numbers become kTrackSurface.
constexpr int kTrackBall = 1;
constexpr int kTrackSurface = 0;

// A setting stored as one integer, read over its current value.
struct IntValue {
    const char* name;
    // A pointer to member lets one loop read or write whichever field the row names, as
    // record.*value.member.
    int ViewerSettings::*member;
};
// Loading and saving both walk this table, so a new row takes part in both. The names are the
// stored keys: after a rename the old entry is no longer found and the current value stays.
constexpr IntValue kIntValues[] = {
    {"Default Sketch Style", &ViewerSettings::m_sketchStyle},
    {"Disable Acceleration", &ViewerSettings::m_disableAcceleration},
    {"Picking Tolerance", &ViewerSettings::m_pickingTolerance},
    {"Rotate Mode", &ViewerSettings::m_rotateMode},
    {"Select Mode", &ViewerSettings::m_selectMode},
    {"Show Ultra Warning", &ViewerSettings::m_showUltraWarning},
};

// A yes/no import option reached through its accessors. It is saved as 0 or 1, and a stored number
// other than 0 loads as true.
struct ImportFlag {
    const char* name;
    bool (ImportOptions::*get)() const;
    void (ImportOptions::*set)(bool);
};
constexpr ImportFlag kImportFlags[] = {
    {"Add Hydrogens", &ImportOptions::GetAddHydrogens, &ImportOptions::SetAddHydrogens},
    {"Convert 2D Molecules to 3D", &ImportOptions::GetConvert2DMoleculesTo3D, &ImportOptions::SetConvert2DMoleculesTo3D},
    {"Create Animation", &ImportOptions::GetCreateAnimation, &ImportOptions::SetCreateAnimation},
    {"Display Unit Cell", &ImportOptions::GetDisplayUnitCell, &ImportOptions::SetDisplayUnitCell},
    {"Perceive Aromaticity", &ImportOptions::GetPerceiveAromaticity, &ImportOptions::SetPerceiveAromaticity},
    {"Read Secondary Structure", &ImportOptions::GetReadSecondaryStructure, &ImportOptions::SetReadSecondaryStructure},
    {"Use Atom Charges From File", &ImportOptions::GetUseAtomChargesFromFile, &ImportOptions::SetUseAtomChargesFromFile},
};

// Like ImportFlag, but the number itself is stored and handed to the setter.
struct ImportStyle {
    const char* name;
    int (ImportOptions::*get)() const;
    void (ImportOptions::*set)(int);
};
constexpr ImportStyle kImportStyles[] = {
    {"Atom Display Style", &ImportOptions::GetAtomDisplayStyle, &ImportOptions::SetAtomDisplayStyle},
    {"Protein Display Style", &ImportOptions::GetProteinDisplayStyle, &ImportOptions::SetProteinDisplayStyle},
    {"DNA RNA Display Style", &ImportOptions::GetDnaRnaDisplayStyle, &ImportOptions::SetDnaRnaDisplayStyle},
};

// The same pairing for the document options, which live in another class and so need their own
// pointer types.
struct ModelFlag {
    const char* name;
    bool (DataModelOptions::*get)() const;
    void (DataModelOptions::*set)(bool);
};
// Named once because the table and the exception in LoadFromRegistry must use the same text.
constexpr const char* kSyncronizeViews = "Syncronize Views";
constexpr ModelFlag kModelFlags[] = {
    {"Add And Update Hydrogens", &DataModelOptions::GetAddAndUpdateHydrogens, &DataModelOptions::SetAddAndUpdateHydrogens},
    {"Automatically Clean Molecules", &DataModelOptions::GetAutomaticallyCleanMolecules,
     &DataModelOptions::SetAutomaticallyCleanMolecules},
    {"Fast Render On Move", &DataModelOptions::GetFastRenderOnMove, &DataModelOptions::SetFastRenderOnMove},
    {"Clean Selected Atoms", &DataModelOptions::GetCleanSelectedAtoms, &DataModelOptions::SetCleanSelectedAtoms},
    {"Include Intermolecular Forces", &DataModelOptions::GetIncludeIntermolecularForces,
     &DataModelOptions::SetIncludeIntermolecularForces},
    {"Perceive And Update Aromaticity", &DataModelOptions::GetPerceiveAndUpdateAromaticity,
     &DataModelOptions::SetPerceiveAndUpdateAromaticity},
    {kSyncronizeViews, &DataModelOptions::GetSyncronizeViews, &DataModelOptions::SetSyncronizeViews},
    {"Update Views", &DataModelOptions::GetUpdateViews, &DataModelOptions::SetUpdateViews},
};

constexpr const char* kGraphicsAttributes = "Graphics Attributes";

// Built on the first call and const from then on, so each restore copies the same untouched
// values.
const ViewerSettings& ConstructedSettings()
{
    static const ViewerSettings constructed;
    return constructed;
}

} // namespace

// ProcessOptions

int ProcessOptions::GetDefaultSketchStyle() { return g_sketchStyle; }
void ProcessOptions::SetDefaultSketchStyle(int style) { g_sketchStyle = style; }
// Passes straight through to the renderer's switch, so there is no second copy that could disagree
// with it.
int ProcessOptions::GetDisableAcceleration() { return CRenderWGL::GetDisableAcceleration(); }
void ProcessOptions::SetDisableAcceleration(int on) { CRenderWGL::SetDisableAcceleration(on); }
int ProcessOptions::GetPickingTolerance() { return g_pickingTolerance; }
void ProcessOptions::SetPickingTolerance(int pixels) { g_pickingTolerance = pixels; }
int ProcessOptions::GetRotateMode() { return g_rotateMode; }
void ProcessOptions::SetRotateMode(int mode) { g_rotateMode = mode; }
int ProcessOptions::GetSelectMode() { return g_selectMode; }
void ProcessOptions::SetSelectMode(int mode) { g_selectMode = mode; }
int ProcessOptions::GetShowUltraWarning() { return g_showUltraWarning; }
void ProcessOptions::SetShowUltraWarning(int on) { g_showUltraWarning = on; }

// ViewerSettings

void ViewerSettings::CaptureProcessValues()
{
    m_sketchStyle = ProcessOptions::GetDefaultSketchStyle();
    m_disableAcceleration = ProcessOptions::GetDisableAcceleration();
    m_pickingTolerance = ProcessOptions::GetPickingTolerance();
    m_rotateMode = ProcessOptions::GetRotateMode();
    m_selectMode = ProcessOptions::GetSelectMode();
    m_showUltraWarning = ProcessOptions::GetShowUltraWarning();
    // SetupOptions pulls the shared import options into the record; UpdateOptions in
    // ApplyProcessValues goes the other way.
    m_importOptions.SetupOptions();
}

// Mirrors CaptureProcessValues field by field. A value added to one needs its line in the other,
// or it is lost between capture and apply.
void ViewerSettings::ApplyProcessValues() const
{
    ProcessOptions::SetDefaultSketchStyle(m_sketchStyle);
    ProcessOptions::SetDisableAcceleration(m_disableAcceleration);
    ProcessOptions::SetPickingTolerance(m_pickingTolerance);
    ProcessOptions::SetRotateMode(m_rotateMode);
    ProcessOptions::SetSelectMode(m_selectMode);
    ProcessOptions::SetShowUltraWarning(m_showUltraWarning);
    m_importOptions.UpdateOptions();
}

void ViewerSettings::CaptureDefaults()
{
    CaptureProcessValues();
    m_dataModelOptions.SetupDefaultOptions();
}

void ViewerSettings::Capture(const ChemDoc& doc)
{
    CaptureProcessValues();
    m_dataModelOptions.SetupOptions(doc);
}

void ViewerSettings::ApplyDefaults() const
{
    ApplyProcessValues();
    // The view defaults go into a copy, so the record keeps its own values: one holding view size
    // 7 still holds 7 afterwards, while new documents get 18.
    DataModelOptions defaults = m_dataModelOptions;
    defaults.SetSpecialDefaultValues();
    defaults.UpdateDefaultOptions();
}

void ViewerSettings::Apply(ChemDoc& doc) const
{
    ApplyProcessValues();
    m_dataModelOptions.UpdateOptions(doc);
}

void ViewerSettings::RestoreDefaults()
{
    // These three must be read before the assignment below replaces the whole record, the document
    // options included.
    const double fontScale = m_dataModelOptions.GetFontScale();
    const Halcyne::Matrix4x4 matrix = m_dataModelOptions.GetModelMatrix();
    const double viewSize = m_dataModelOptions.GetViewSize();
    *this = ConstructedSettings();
    m_dataModelOptions.SetFontScale(fontScale);
    m_dataModelOptions.SetModelMatrix(matrix);
    m_dataModelOptions.SetViewSize(viewSize);
    // The constructed value is 1 already; setting it here keeps the warning on even if that
    // initialiser changes.
    m_showUltraWarning = 1;
}

void ViewerSettings::LoadFromRegistry(const CProfileStore& profile)
{
    // Loading works on a local record filled from the current process values. A missing entry
    // therefore keeps what the process has now, not the constructed value, and no option changes
    // process-wide before ApplyDefaults.
    ViewerSettings record;
    record.CaptureDefaults();
    for (const IntValue& value : kIntValues)
        record.*value.member = profile.GetProfileInt(kSection, value.name, record.*value.member);
    // The tools take these as given, so they are brought into their ranges here.
    record.m_pickingTolerance = std::clamp(record.m_pickingTolerance, DataModelOptions::GetMinimumPickingTolerance(),
                                           DataModelOptions::GetMaximumPickingTolerance());
    if (record.m_rotateMode != kTrackBall)
        record.m_rotateMode = kTrackSurface;

    ImportOptions& import = record.m_importOptions;
    // The current value goes in as the default, so a missing entry sets the flag to what it was.
    for (const ImportFlag& flag : kImportFlags)
        (import.*flag.set)(profile.GetProfileInt(kSection, flag.name, (import.*flag.get)() ? 1 : 0) != 0);
    for (const ImportStyle& style : kImportStyles)
        (import.*style.set)(profile.GetProfileInt(kSection, style.name, (import.*style.get)()));

    DataModelOptions& options = record.m_dataModelOptions;
    for (const ModelFlag& flag : kModelFlags) {
        // Read before the setter runs, since it serves both as the default and as the value to put
        // back below.
        const bool before = (options.*flag.get)();
        (options.*flag.set)(profile.GetProfileInt(kSection, flag.name, before ? 1 : 0) != 0);
        // Comparing through string_view compares the characters; two plain pointers would compare
        // addresses.
        if (std::string_view(flag.name) == kSyncronizeViews)
            (options.*flag.set)(before); // stored, never read back
    }

    std::vector<uint8_t> image;
    // Runs after the flag loop, so where the image covers an option that also has a flag, the
    // image is applied last.
    if (profile.GetProfileBinary(kSection, kGraphicsAttributes, image)) {
        // An image that does not unpack is passed over as a whole, and the settings read before it
        // still count.
        if (const std::optional<GraphicsAttributes> attributes = UnpackGraphicsAttributes(image)) {
            // SetGraphicsAttributes brings in the image's stereo switch and view size as well, so
            // the current ones are held here and put back after it.
            const bool stereo = options.GetUseStereo();
            const double viewSize = options.GetViewSize();
            options.SetGraphicsAttributes(*attributes);
            options.SetUseStereo(stereo);
            options.SetViewSize(viewSize);
        }
    }
    record.ApplyDefaults();

    const int limit = profile.GetProfileInt(kSection, kInputFileLimit, 0);
    // A missing, zero or negative limit selects the default. The widening comes before the shift:
    // 300 becomes 314572800 bytes, and 8192 becomes 8 GiB, which would not fit in 32 bits.
    CFile::SetInputLimit(limit > 0 ? static_cast<uint64_t>(limit) << 20 : CFile::kDefaultInputLimit);
}

void ViewerSettings::SaveToRegistry(CProfileStore& profile)
{
    // Saves what the process holds, not a caller's record, so edits to a record must be applied
    // before they can be stored.
    ViewerSettings record;
    record.CaptureDefaults();
    for (const IntValue& value : kIntValues)
        profile.WriteProfileInt(kSection, value.name, record.*value.member);
    const ImportOptions& import = record.m_importOptions;
    for (const ImportFlag& flag : kImportFlags)
        profile.WriteProfileInt(kSection, flag.name, (import.*flag.get)() ? 1 : 0);
    for (const ImportStyle& style : kImportStyles)
        profile.WriteProfileInt(kSection, style.name, (import.*style.get)());
    DataModelOptions& options = record.m_dataModelOptions;
    // Covers "Syncronize Views" too, although loading puts the earlier value back.
    for (const ModelFlag& flag : kModelFlags)
        profile.WriteProfileInt(kSection, flag.name, (options.*flag.get)() ? 1 : 0);

    // Comes after the flags are written and before the image is taken, so the image carries the
    // view defaults: a default view size of 3 is stored as 18.
    options.SetSpecialDefaultValues();
    GraphicsAttributes attributes;
    options.GetGraphicsAttributes(attributes);
    profile.WriteProfileBinary(kSection, kGraphicsAttributes, PackGraphicsAttributes(attributes));
    // One sync after the last write covers all the entries.
    profile.Flush();
}
