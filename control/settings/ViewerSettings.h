// ViewerSettings: the user's option choices as one record, and the process-wide option values
// it mirrors (sketch style, acceleration switch, picking tolerance, rotate and select modes,
// ultra-quality warning; the shared import options and the default document options). Loads
// them from and saves them to the profile section "Settings".
#pragma once

#include "datamodel/object/DataModelOptions.h"
#include "formats/ImportOptions.h"

class CProfileStore;

namespace Halcyne {
class ChemDoc;
}

// The six option values that every control of the process shares.
struct ProcessOptions {
    static int GetDefaultSketchStyle();
    static void SetDefaultSketchStyle(int style);
    // The renderer's class-wide switch.
    static int GetDisableAcceleration();
    static void SetDisableAcceleration(int on);
    static int GetPickingTolerance();
    static void SetPickingTolerance(int pixels);
    // 0 track surface, 1 track ball.
    static int GetRotateMode();
    static void SetRotateMode(int mode);
    // 0 box, 1 lasso.
    static int GetSelectMode();
    static void SetSelectMode(int mode);
    static int GetShowUltraWarning();
    static void SetShowUltraWarning(int on);
};

class ViewerSettings {
public:
    static constexpr const char* kSection = "Settings";

    ViewerSettings() = default;
    ViewerSettings(const ViewerSettings&) = default;
    ViewerSettings& operator=(const ViewerSettings&) = default;
    virtual ~ViewerSettings() = default;

    // The record from the process-wide values, with the default document options.
    void CaptureDefaults();
    // The same with the document's own options.
    void Capture(const Halcyne::ChemDoc& doc);
    // The process-wide values from the record; new documents get its options with the view
    // defaults put back (lights, matrix, stereo, view size, clipping).
    void ApplyDefaults() const;
    // The process-wide values from the record, and the document's options unchanged.
    void Apply(Halcyne::ChemDoc& doc) const;
    // The constructed record, keeping the font scale, model matrix and view size, with the
    // ultra-quality warning on.
    void RestoreDefaults();

    // Reads the stored values over the current ones and applies them process-wide. Values
    // out of their range are brought into it.
    static void LoadFromRegistry(const CProfileStore& profile);
    // Writes the process-wide values.
    static void SaveToRegistry(CProfileStore& profile);

    int m_sketchStyle = 3;
    int m_disableAcceleration = 1;
    int m_pickingTolerance = 2;
    int m_rotateMode = 0;
    int m_selectMode = 1;
    int m_showUltraWarning = 1;
    Halcyne::DataModelOptions m_dataModelOptions;
    Halcyne::ImportOptions m_importOptions;

private:
    void CaptureProcessValues();
    void ApplyProcessValues() const;
};
