// ExportPOVRay: writes what the viewer shows as a POV-Ray scene (pov). Every object of the tree
// fills a fresh display list, and its primitives become POV-Ray objects inside one union placed
// by the view matrix, with a camera, three lights and the background. The view comes from
// class-wide settings that callers set before an export. Writer only.
#pragma once

#include "formats/Importer.h"

#include <chrono>

namespace Halcyne {

class Color;
class DisplayList3D;
class Matrix4x4;

class ExportPOVRay : public Importer {
public:
    // Used when the viewing distance is not above 0 or the angle not inside (0, 180) degrees.
    static constexpr float kDefaultViewingDistance = 20.0f;
    static constexpr float kDefaultPerspectiveAngle = 60.0f;

    ExportPOVRay() = default;
    ExportPOVRay(const ExportPOVRay&) = default;
    ExportPOVRay& operator=(const ExportPOVRay&) = default;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "pov"; }
    std::string GetFileType() const override { return "pov"; }
    std::string GetFilterString() const override { return "POV-Ray Scene Files (*.pov) |*.pov|"; }
    bool Test(CArchive&) override { return false; }
    // The scene of everything below root; write errors are the archive's exceptions.
    bool Export(CArchive& ar, Object* root) override;
    bool IsFileGraphicFormat() const override { return true; }
    bool IsExporter() const override { return true; }

    static void SetMatrix(const Matrix4x4& matrix);
    static void SetBkColor(const Color& color);
    static void SetViewingDistance(float distance);
    static void SetPerspectiveAngle(float angle);
    static Matrix4x4 GetMatrix();
    static Color GetBkColor();
    static float GetViewingDistance();
    static float GetPerspectiveAngle();

protected:
    // Writes the whole file from the list.
    virtual void Render(const DisplayList3D& list);
    // The clock of the "Created:" line.
    virtual std::chrono::system_clock::time_point Now() const { return std::chrono::system_clock::now(); }

private:
    CArchive* m_ar = nullptr;
};

} // namespace Halcyne
