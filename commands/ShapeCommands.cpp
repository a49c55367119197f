// The sphere and cylinder commands.
#include "commands/ShapeCommands.h"

#include "core/Color.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/ShapeObjects.h"

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::Point3d;

namespace {

// The geometry every new shape starts with.
constexpr float kShapeRadius = 1.0f;
const Point3d kSphereCentre(0, 0, 0);
// The two ends lie opposite each other about the origin, so a new cylinder is centred where a new
// sphere is. Its axis runs along a diagonal of the xy plane and is 2 * sqrt(2), about 2.83, long.
const Point3d kCylinderEnd1(-1, -1, 0);
const Point3d kCylinderEnd2(1, 1, 0);

// A std::string may not be built from a null pointer, so null becomes the empty label here. Do
// reads an empty label as none and then skips SetLabel.
std::string ShapeLabelFromText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::unique_ptr<CmdCreateSphere> CmdCreateSphere::Create(const char* text)
{
    return std::make_unique<CmdCreateSphere>(ShapeLabelFromText(text));
}

std::unique_ptr<Command> CmdCreateSphere::Copy() const
{
    return std::make_unique<CmdCreateSphere>(*this);
}

bool CmdCreateSphere::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // Tested before the shape is allocated, so a run without a document or root returns false and
    // leaves nothing behind.
    if (root == nullptr)
        return false;
    auto* sphere = new Halcyne::SphereObject(root); // owned by the root
    if (!m_label.empty())
        sphere->SetLabel(m_label);
    sphere->SetColor(Color::Blue());
    sphere->SetRadius(kShapeRadius);
    sphere->SetXYZ(kSphereCentre);
    // The old selection is cleared before the sphere is selected; in the other order the root's
    // deselect would take the sphere's own selection away again.
    root->UnSelect(true);
    sphere->Select(false);
    return true;
}

std::unique_ptr<CmdCreateCylinder> CmdCreateCylinder::Create(const char* text)
{
    return std::make_unique<CmdCreateCylinder>(ShapeLabelFromText(text));
}

std::unique_ptr<Command> CmdCreateCylinder::Copy() const
{
    return std::make_unique<CmdCreateCylinder>(*this);
}

bool CmdCreateCylinder::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    auto* cylinder = new Halcyne::CylinderObject(root); // owned by the root
    if (!m_label.empty())
        cylinder->SetLabel(m_label);
    // The cylinder takes two colours; both are set to the same one so that it shows no change of
    // colour.
    cylinder->SetColor1(Color::Red());
    cylinder->SetColor2(Color::Red());
    cylinder->SetEnd1(kCylinderEnd1);
    cylinder->SetEnd2(kCylinderEnd2);
    cylinder->SetRadius(kShapeRadius);
    root->UnSelect(true);
    cylinder->Select(false);
    return true;
}
