// ChemDoc: the document. One tree under a TreeRoot, a view matrix and the document's options.
// Writes and reads the document content, takes and restores the checkpoints behind undo and
// offers the whole-document view operations.
#pragma once

#include "core/GraphicsAttributes.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/Event.h"
#include "platform/Exceptions.h"
#include "platform/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class DisplayList3D;
class TreeRoot;

// Raised when a document comes from a newer version than this one reads.
class CSchemaException : public CArchiveException {
public:
    explicit CSchemaException(int cause);
    static const char* const kMessage;
};

// Raised by a save whose tree is nested deeper than a load accepts, before anything is written.
class CTreeDepthException : public CArchiveException {
public:
    CTreeDepthException();
    static const char* const kMessage;
};

class ChemDoc : public CObject {
    DECLARE_SERIAL(ChemDoc)

public:
    static constexpr uint32_t kVersion = 0x40001;

    ChemDoc();
    ~ChemDoc() override;
    ChemDoc& operator=(const ChemDoc&) = delete;

    static const char* GetHeader() { return "Tessaron Viewer Version: "; }
    static uint32_t GetVersion() { return kVersion; }

    TreeRoot* GetTreeRoot() const { return m_root.get(); }
    // Takes the root without copying it; the previous root goes to the caller.
    std::unique_ptr<TreeRoot> SetTreeRoot(std::unique_ptr<TreeRoot> root);
    Matrix4x4& GetMatrix() { return *m_matrix; }
    const Matrix4x4& GetMatrix() const { return *m_matrix; }
    void SetMatrix(const Matrix4x4& matrix) { *m_matrix = matrix; }

    // Writes or reads the document content. A failed read raises the archive exception (or
    // CSchemaException) and leaves the document as it was.
    void Serialize(CArchive& ar) override;
    // Reads up to and through the header text; answers the number of bytes before the text
    // (its length byte included), -1 when the data ends first or kMaxHeaderOffset bytes or more
    // come before it.
    static int FindAndReadHeader(CArchive& ar);
    static constexpr int kMaxHeaderOffset = 64 * 1024;

    std::unique_ptr<ChemDoc> CreateCheckpoint() const;
    // True, changing nothing, for null or this document; false, changing nothing, when the
    // checkpoint's tree does not copy.
    bool RestoreCheckpoint(const ChemDoc* checkpoint);
    void ReplaceChemDoc(const ChemDoc* other);
    void ReplaceTreeRoot(const TreeRoot* root);

    void Display(DisplayList3D& list, bool selectedOnly) const;
    void DisplayExtents(DisplayList3D& list, bool selectedOnly) const;
    // The mean of the extent points, with their box; the origin for all three without points.
    Point3d GetBoundingBox(Point3d& minimum, Point3d& maximum, bool selectedOnly) const;
    Point3d GetCenterOfGeometry() const;
    void Center(bool selectedOnly);
    void FitToScreen(bool selectedOnly);
    // Bakes the view matrix into every geometric object's position.
    void ApplyMatrix();
    void SetSelectCallBack(unsigned classType, bool doRegister, EventCallback callback, void* data);

    void GetOptions(DataModelOptions& options) const;
    void SetOptions(const DataModelOptions& options);
    static void GetDefaultOptions(DataModelOptions& options);
    static void SetDefaultOptions(const DataModelOptions& options);
    void GetGraphAttr(GraphicsAttributes& attributes) const;
    static GraphicsAttributes GetDefGraphAttr();
    static void SetDefGraphAttr(const GraphicsAttributes& attributes);
    LightSource GetLightSource(int i) const;
    void SetLightSource(int i, const LightSource& light);

    bool GetAutoClean() const { return m_options.GetAutomaticallyCleanMolecules(); }
    void SetAutoClean(bool b) { m_options.SetAutomaticallyCleanMolecules(b); }
    bool GetCleanSelectedAtoms() const { return m_options.GetCleanSelectedAtoms(); }
    void SetCleanSelectedAtoms(bool b) { m_options.SetCleanSelectedAtoms(b); }
    bool GetDepthCue() const { return m_options.GetDepthCue(); }
    void SetDepthCue(bool b) { m_options.SetDepthCue(b); }
    bool GetFastRender() const { return m_options.GetFastRenderOnMove(); }
    void SetFastRender(bool b) { m_options.SetFastRenderOnMove(b); }
    bool GetHideHydrogens() const { return m_options.GetHideHydrogens(); }
    void SetHideHydrogens(bool b) { m_options.SetHideHydrogens(b); }
    bool GetIncludeIntermolecularForces() const { return m_options.GetIncludeIntermolecularForces(); }
    void SetIncludeIntermolecularForces(bool b) { m_options.SetIncludeIntermolecularForces(b); }
    bool GetPerceiveAromaticity() const { return m_options.GetPerceiveAndUpdateAromaticity(); }
    void SetPerceiveAromaticity(bool b) { m_options.SetPerceiveAndUpdateAromaticity(b); }
    bool GetUpdateHydrogens() const { return m_options.GetAddAndUpdateHydrogens(); }
    void SetUpdateHydrogens(bool b) { m_options.SetAddAndUpdateHydrogens(b); }
    bool GetStereo() const { return m_options.GetUseStereo(); }
    void SetStereo(bool b) { m_options.SetUseStereo(b); }
    bool GetUpdateView() const { return m_options.GetUpdateViews(); }
    void SetUpdateView(bool b) { m_options.SetUpdateViews(b); }
    static bool GetSyncronizedViews() { return DefaultOptions().GetSyncronizeViews(); }
    static void SetSyncronizedViews(bool b) { DefaultOptions().SetSyncronizeViews(b); }
    Color GetBkColor() const { return m_options.GetBackgroundColor(); }
    void SetBkColor(const Color& c) { m_options.SetBackgroundColor(c); }
    int GetGraphQuality() const { return m_options.GetGraphicsQuality(); }
    void SetGraphQuality(int q) { m_options.SetGraphicsQuality(q); }
    int GetProjection() const { return m_options.GetProjectionMode(); }
    void SetProjection(int p) { m_options.SetProjectionMode(p); }
    float GetViewSize() const { return static_cast<float>(m_options.GetViewSize()); }
    void SetViewSize(double v) { m_options.SetViewSize(v); }
    float GetStereoAngle() const { return static_cast<float>(m_options.GetStereoAngle()); }
    void SetStereoAngle(double v) { m_options.SetStereoAngle(v); }
    float GetStereoSeparationFactor() const { return static_cast<float>(m_options.GetStereoSeparationFactor()); }
    void SetStereoSeparationFactor(float v) { m_options.SetStereoSeparationFactor(v); }
    float GetStereoSkewFactor() const { return static_cast<float>(m_options.GetStereoSkewFactor()); }
    void SetStereoSkewFactor(float v) { m_options.SetStereoSkewFactor(v); }
    float GetLineWidth() const { return static_cast<float>(m_options.GetLineWidth()); }
    void SetLineWidth(double v) { m_options.SetLineWidth(v); }
    float GetFontScale() const { return static_cast<float>(m_options.GetFontScale()); }
    void SetFontScale(double v) { m_options.SetFontScale(v); }
    float GetPerspectiveAngle() const { return static_cast<float>(m_options.GetPerspectiveAngle()); }
    void SetPerspectiveAngle(double v) { m_options.SetPerspectiveAngle(v); }
    float GetZFarAdj() const { return m_options.GetZFarAdj(); }
    void SetZFarAdj(float v) { m_options.SetZFarAdj(v); }
    float GetZNearAdj() const { return m_options.GetZNearAdj(); }
    void SetZNearAdj(float v) { m_options.SetZNearAdj(v); }

    // The process-wide options that seed every new document.
    static DataModelOptions& DefaultOptions();

protected:
    ChemDoc(const ChemDoc& other);

private:
    // What a read produced, taken over only when the whole content was read.
    struct ViewBlock {
        float viewSize = 0;
        int32_t projection = 0;
        int32_t quality = 0;
        Color background;
        bool depthCue = false;
        bool stereo = false;
        bool hasStereo = false;
    };

    void Store(CArchive& ar);
    void Load(CArchive& ar);
    // The root record of a property stream, which must be a TreeRoot.
    static std::unique_ptr<TreeRoot> ReadTreeRoot(CArchive& ar);
    // The root of the class library's object graph of old documents.
    static std::unique_ptr<TreeRoot> ReadOldTreeRoot(CArchive& ar);
    static ViewBlock ReadViewBlock(CArchive& ar, bool withStereo);
    void ApplyViewBlock(const ViewBlock& view);
    void PreProcess(CArchive& ar);
    void PostProcess(CArchive& ar);
    // The pick dots of every object's extents, in the view's frame.
    void ForEachExtentPoint(bool selectedOnly, const std::function<void(const Point3d&)>& visit) const;

    std::unique_ptr<TreeRoot> m_root;
    std::unique_ptr<Matrix4x4> m_matrix;
    DataModelOptions m_options;
};

} // namespace Halcyne
