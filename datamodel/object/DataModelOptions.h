// DataModelOptions: the display and model-building preferences of a document (lights, model
// matrix, view size and projection, stereo, line width, font scale, background, graphics quality
// and the switches for hydrogens, clean-up and aromaticity), with the limits the options
// dialog checks before it sets a value.
#pragma once

#include "core/Color.h"
#include "core/GraphicsAttributes.h"
#include "core/Matrix4x4.h"

namespace Halcyne {

// Holds one set of options as plain members, each with a default, beside the limits that a caller
// can test a value against. Checking and storing are separate steps: the setters keep whatever
// they get, so a caller that needs the limits must call the matching Validate function first. Most
// real-valued options pass through the accessors as double but are stored as float. Whole sets are
// exchanged with a document or with GraphicsAttributes by the functions in the middle of the
// class.
class ChemDoc;

class DataModelOptions {
public:
    // Sizes the light array and bounds both the index check and the copying loops, which pass
    // indices 0 to 3 on to GraphicsAttributes.
    static constexpr int kNumLights = 4;

    DataModelOptions();
    // Memberwise copying picks up a new option by itself, but the exchange with GraphicsAttributes
    // lists its items by hand and has to be extended.
    DataModelOptions(const DataModelOptions& other) = default;
    DataModelOptions& operator=(const DataModelOptions& other) = default;
    virtual ~DataModelOptions() = default;

    // Lights by index; an index outside 0 to 3 is ignored (false, a zero colour and direction).
    bool GetLightEnabled(int i) const;
    // Switching a light on or off leaves its colour and direction as they were.
    void SetLightEnabled(int i, bool enabled);
    Color GetLightingColor(int i) const;
    void SetLightingColor(int i, const Color& color);
    // A zero vector is the answer for a bad index, so a caller that normalises the direction must
    // check the index first.
    Point3d GetLightingDirection(int i) const;
    void SetLightingDirection(int i, const Point3d& direction);
    // Every light along (0, 0, 1), greys of falling brightness, only light 0 on.
    void SetDefaultLights();

    Matrix4x4 GetModelMatrix() const { return m_modelMatrix; }
    void SetModelMatrix(const Matrix4x4& m) { m_modelMatrix = m; }
    double GetFontScale() const { return m_fontScale; }
    // Narrowing to float means that a value may not read back exactly: 1.6 returns as about
    // 1.60000002, so compare with a tolerance.
    void SetFontScale(double v) { m_fontScale = static_cast<float>(v); }
    double GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(double v) { m_lineWidth = static_cast<float>(v); }
    double GetPerspectiveAngle() const { return m_perspectiveAngle; }
    void SetPerspectiveAngle(double v) { m_perspectiveAngle = static_cast<float>(v); }
    double GetStereoAngle() const { return m_stereoAngle; }
    void SetStereoAngle(double v) { m_stereoAngle = static_cast<float>(v); }
    double GetStereoSeparationFactor() const { return m_stereoSeparation; }
    void SetStereoSeparationFactor(double v) { m_stereoSeparation = static_cast<float>(v); }
    double GetStereoSkewFactor() const { return m_stereoSkew; }
    void SetStereoSkewFactor(double v) { m_stereoSkew = static_cast<float>(v); }
    double GetViewSize() const { return m_viewSize; }
    // Stores even a value that ValidateViewSize refuses, such as 0.
    void SetViewSize(double v) { m_viewSize = static_cast<float>(v); }
    // Returns a reference into this object, so it shows later changes and must not outlive the
    // object; GetModelMatrix returns a copy instead.
    const Color& GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(const Color& c) { m_background = c; }
    int GetGraphicsQuality() const { return m_quality; }
    // Only stores the number. Chains and surfaces learn of a new quality when
    // SetGraphicsAttributes runs.
    void SetGraphicsQuality(int q) { m_quality = q; }
    int GetProjectionMode() const { return m_projection; }
    void SetProjectionMode(int p) { m_projection = p; }
    bool GetAddAndUpdateHydrogens() const { return m_addHydrogens; }
    void SetAddAndUpdateHydrogens(bool b) { m_addHydrogens = b; }
    bool GetAutomaticallyCleanMolecules() const { return m_cleanMolecules; }
    void SetAutomaticallyCleanMolecules(bool b) { m_cleanMolecules = b; }
    bool GetCleanSelectedAtoms() const { return m_cleanSelected; }
    void SetCleanSelectedAtoms(bool b) { m_cleanSelected = b; }
    bool GetDepthCue() const { return m_depthCue; }
    void SetDepthCue(bool b) { m_depthCue = b; }
    bool GetFastRenderOnMove() const { return m_fastRender; }
    void SetFastRenderOnMove(bool b) { m_fastRender = b; }
    bool GetHideHydrogens() const { return m_hideHydrogens; }
    void SetHideHydrogens(bool b) { m_hideHydrogens = b; }
    bool GetIncludeIntermolecularForces() const { return m_intermolecular; }
    void SetIncludeIntermolecularForces(bool b) { m_intermolecular = b; }
    bool GetPerceiveAndUpdateAromaticity() const { return m_aromaticity; }
    void SetPerceiveAndUpdateAromaticity(bool b) { m_aromaticity = b; }
    bool GetSyncronizeViews() const { return m_syncViews; }
    void SetSyncronizeViews(bool b) { m_syncViews = b; }
    bool GetUpdateViews() const { return m_updateViews; }
    void SetUpdateViews(bool b) { m_updateViews = b; }
    bool GetUseStereo() const { return m_useStereo; }
    void SetUseStereo(bool b) { m_useStereo = b; }
    float GetZFarAdj() const { return m_zFarAdj; }
    void SetZFarAdj(float v) { m_zFarAdj = v; }
    float GetZNearAdj() const { return m_zNearAdj; }
    void SetZNearAdj(float v) { m_zNearAdj = v; }

    // Restores the view-related options: lights, hide hydrogens, model matrix, stereo, view size
    // and clipping adjustments.
    void SetSpecialDefaultValues();

    // Setup functions fill this object, and Update functions write it out; the Default pair does
    // the same with the defaults instead of one document.
    void SetupOptions(const ChemDoc& doc);
    void UpdateOptions(ChemDoc& doc) const;
    void SetupDefaultOptions();
    void UpdateDefaultOptions() const;

    void GetGraphicsAttributes(GraphicsAttributes& attributes) const;
    // Also hands the graphics quality to the drawing of chains and surfaces.
    void SetGraphicsAttributes(const GraphicsAttributes& attributes);

    static int GetMaximumNumberOfLights() { return kNumLights; }
    static double GetMinimumLineWidth() { return 1.0; }
    static double GetMaximumLineWidth() { return 10.0; }
    static double GetMinimumPerspectiveAngle() { return 15.0; }
    static double GetMaximumPerspectiveAngle() { return 120.0; }
    // The range is symmetric about zero, so an angle of either sign is accepted.
    static double GetMinimumStereoAngle() { return -30.0; }
    static double GetMaximumStereoAngle() { return 30.0; }
    static double GetMinimumStereoSeparationFactor() { return 0.0; }
    // Leaves finite values practically unlimited, yet still turns away infinity.
    static double GetMaximumStereoSeparationFactor() { return 1e11; }
    static double GetMinimumStereoSkewFactor() { return 0.0; }
    static double GetMaximumStereoSkewFactor() { return 1e11; }
    // Above zero, so that zero and negative sizes fail validation.
    static double GetMinimumViewSize() { return 0.001; }
    static double GetMaximumViewSize() { return 1000.0; }
    static float GetMinimumZFarAdj() { return 0.0f; }
    static float GetMaximumZFarAdj() { return 100.0f; }
    static float GetMinimumZNearAdj() { return 0.0f; }
    static float GetMaximumZNearAdj() { return 100.0f; }
    // Only the limits and the check are kept here; the tolerance itself is not a member of this
    // class.
    static int GetMinimumPickingTolerance() { return 1; }
    static int GetMaximumPickingTolerance() { return 20; }

    // Both ends count as valid: 1.0 and 10.0 pass, while 0.99 and 10.01 fail.
    static bool ValidateLineWidth(double v) { return Within(v, GetMinimumLineWidth(), GetMaximumLineWidth()); }
    static bool ValidatePerspectiveAngle(double v)
    {
        return Within(v, GetMinimumPerspectiveAngle(), GetMaximumPerspectiveAngle());
    }
    static bool ValidateStereoAngle(double v) { return Within(v, GetMinimumStereoAngle(), GetMaximumStereoAngle()); }
    static bool ValidateStereoSeparationFactor(double v)
    {
        return Within(v, GetMinimumStereoSeparationFactor(), GetMaximumStereoSeparationFactor());
    }
    static bool ValidateStereoSkewFactor(double v)
    {
        return Within(v, GetMinimumStereoSkewFactor(), GetMaximumStereoSkewFactor());
    }
    static bool ValidateViewSize(double v) { return Within(v, GetMinimumViewSize(), GetMaximumViewSize()); }
    // Widening float to double is exact, so 100.0f still equals the upper limit and passes.
    static bool ValidateZFarAdj(float v) { return Within(v, GetMinimumZFarAdj(), GetMaximumZFarAdj()); }
    static bool ValidateZNearAdj(float v) { return Within(v, GetMinimumZNearAdj(), GetMaximumZNearAdj()); }
    // Compares as integers, without going through Within.
    static bool ValidatePickingTolerance(int v)
    {
        return v >= GetMinimumPickingTolerance() && v <= GetMaximumPickingTolerance();
    }

private:
    // NaN lies within no limits.
    static bool Within(double v, double low, double high) { return v >= low && v <= high; }
    // Must be tested before any use of m_lights: -1 and 4 are refused, 0 and 3 accepted.
    static bool IsLight(int i) { return i >= 0 && i < kNumLights; }
    void InitializeOptions();

    // The one member without an initialiser here; the constructor fills it through
    // SetDefaultLights.
    LightSource m_lights[kNumLights];
    Matrix4x4 m_modelMatrix{Matrix4x4::IdentityMatrix};
    float m_fontScale = 1.0f;
    // Keep defaults within the limits above, as 1.6 is within 1 to 10; nothing checks them at
    // construction.
    float m_lineWidth = 1.6f;
    float m_perspectiveAngle = 45.0f;
    float m_stereoAngle = 3.5f;
    float m_stereoSeparation = 1.0f;
    float m_stereoSkew = 1.0f;
    // SetSpecialDefaultValues restores this same number from its own literal.
    float m_viewSize = 18.0f;
    Color m_background = Color::Black();
    int m_quality = 1;
    int m_projection = 0;
    bool m_addHydrogens = false;
    bool m_cleanMolecules = false;
    bool m_cleanSelected = true;
    bool m_depthCue = false;
    bool m_fastRender = true;
    bool m_hideHydrogens = false;
    bool m_intermolecular = true;
    bool m_aromaticity = false;
    bool m_syncViews = false;
    bool m_updateViews = true;
    bool m_useStereo = false;
    // Zero is both the default and the lowest value that validation accepts, as for m_zNearAdj.
    float m_zFarAdj = 0.0f;
    float m_zNearAdj = 0.0f;
};

} // namespace Halcyne
