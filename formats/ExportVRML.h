// ExportVRML: writes what the viewer shows as a VRML 1.0 world (wrl). Every object of the tree
// fills a fresh display list; its primitives become coordinate lists with indexed line, point
// and face sets, and shared sphere and cylinder shapes placed by transforms. Materials are named
// by colour and defined once per file. Writer only.
#pragma once

#include "formats/Importer.h"

namespace Halcyne {

class Color;
class DisplayList3D;
class Matrix4x4;

class ExportVRML : public Importer {
public:
    ExportVRML() = default;
    ExportVRML(const ExportVRML&) = default;
    ExportVRML& operator=(const ExportVRML&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "wrl"; }
    std::string GetFileType() const override { return "wrl"; }
    std::string GetFilterString() const override { return "VRML World Files (*.wrl) |*.wrl|"; }
    bool Test(CArchive&) override { return false; }
    // The world of everything below root, with the matrix and background set last.
    bool Export(CArchive& ar, Object* root) override;
    // Takes the document's view matrix and background first.
    bool ExportChemDoc(CArchive& ar, ChemDoc& doc) override;
    bool IsFileGraphicFormat() const override { return true; }
    bool IsExporter() const override { return true; }

    static void SetMatrix(const Matrix4x4& matrix);
    static void SetBkColor(const Color& color);
    static Color GetBkColor();
    static Matrix4x4 GetMatrix();
    // Forgets the colour whose material was written last (it survives from export to export).
    static void ForgetLastColor();

protected:
    // Writes the whole file from the list.
    virtual void Render(const DisplayList3D& list);

private:
    CArchive* m_ar = nullptr;
};

} // namespace Halcyne
