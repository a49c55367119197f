// CmdDisplayStyleIsosurface.
#include "commands/IsosurfaceDisplayStyle.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/IsosurfaceObject.h"

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::IsosurfaceObject;
using Halcyne::OrdCollection;

// Carries a set of optional display settings and applies them to the isosurfaces of a document.
// Create takes the style from a word, SetInitialValues takes values from the tree, and Execute
// writes them to the objects. Setting a value also raises its mark, and Execute tests the marks,
// so a value that was never defined leaves the isosurfaces as they are. Priming and execution
// gather their objects through one helper and so work on the same kind of object.
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleIsosurface, &CmdDisplayStyle::classCmdDisplayStyle)

namespace {

struct IsoStyleWord {
    const char* word;
    IsosurfaceObject::Style style;
};

// Only an empty word matches the first row, so a misspelt word does not fall back to the triangle
// mesh.
constexpr IsoStyleWord kIsoStyleWords[] = {
    {"", IsosurfaceObject::Style::TriangleMesh},
    {"Off", IsosurfaceObject::Style::Off},
    {"Solid", IsosurfaceObject::Style::Solid},
    {"TriangleMesh", IsosurfaceObject::Style::TriangleMesh},
    {"QuadMesh", IsosurfaceObject::Style::QuadMesh},
    {"Volume", IsosurfaceObject::Style::Volume},
};

// A null root gives an empty collection, so callers need no check of their own. The filter on the
// class type is what makes their static_casts to IsosurfaceObject valid.
OrdCollection IsoStyleTargets(const Halcyne::TreeRoot* root)
{
    OrdCollection objects;
    if (root != nullptr)
        root->GetApplicableObjects(objects, IsosurfaceObject::classType);
    return objects;
}

} // namespace

std::unique_ptr<CmdDisplayStyleIsosurface> CmdDisplayStyleIsosurface::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleIsosurface>();
    std::string word, rest;
    ParseStyle(text, word, rest);
    for (const IsoStyleWord& w : kIsoStyleWords) {
        if (Halcyne::cmdtext::EqualsNoCase(word, w.word)) {
            command->SetStyle(static_cast<long>(w.style));
            break;
        }
    }
    return command;
}

// The defaulted copy constructor takes the marks along with the values, so the copy applies the
// same settings as the original.
std::unique_ptr<Command> CmdDisplayStyleIsosurface::Copy() const
{
    return std::make_unique<CmdDisplayStyleIsosurface>(*this);
}

void CmdDisplayStyleIsosurface::SetVolumetricDisplayProperties(float minimum, float maximum, bool clipOutsideRange,
                                                               const Halcyne::ColorArray& colors, float transparency,
                                                               const Halcyne::BoolArray& transferFunction)
{
    m_displayMinimum = minimum;
    m_displayMaximum = maximum;
    m_clipOutsideRange = clipOutsideRange;
    // The arrays come in by reference and may be this command's own members; the test skips
    // assigning an array to itself.
    if (&colors != &m_colors)
        m_colors = colors;
    m_volumeTransparency = transparency;
    if (&transferFunction != &m_transferFunction)
        m_transferFunction = transferFunction;
    // One mark covers all six values, so they are replaced together and Execute never sees a
    // partly defined group.
    m_volumetricDefined = true;
}

// Copies out whatever is stored, defined or not. Before the first set that is a range of 0 to 0
// and the arrays as constructed, so ask IsVolumetricDisplayDefined first.
void CmdDisplayStyleIsosurface::GetVolumetricDisplayProperties(float& minimum, float& maximum, bool& clipOutsideRange,
                                                               Halcyne::ColorArray& colors, float& transparency,
                                                               Halcyne::BoolArray& transferFunction) const
{
    minimum = m_displayMinimum;
    maximum = m_displayMaximum;
    clipOutsideRange = m_clipOutsideRange;
    colors = m_colors;
    transparency = m_volumeTransparency;
    transferFunction = m_transferFunction;
}

// The counts are taken by value and moved into place, so a caller that is done with its vector can
// move it in without a copy, as SetInitialValues does.
void CmdDisplayStyleIsosurface::SetHistogramProperties(std::vector<int> counts, float minimum, float maximum)
{
    m_histogram = std::move(counts);
    m_histogramMinimum = minimum;
    m_histogramMaximum = maximum;
    m_histogramDefined = true;
}

void CmdDisplayStyleIsosurface::GetHistogramProperties(std::vector<int>& counts, float& minimum, float& maximum) const
{
    counts = m_histogram;
    minimum = m_histogramMinimum;
    maximum = m_histogramMaximum;
}

bool CmdDisplayStyleIsosurface::IsSuitable(const ChemDoc* doc) const
{
    return HasApplicable(doc, IsosurfaceObject::classType);
}

// The first isosurface supplies the reference values and the others can only clear the "same"
// flags. With isovalues 0.5, 0.5 and 0.7 the third clears sameIsovalue, so no isovalue is set
// here, while a line width of 2 on all three is. A lone isosurface skips the loop and defines all
// six values. With no isosurface the command stays as it was.
void CmdDisplayStyleIsosurface::SetInitialValues(const Halcyne::TreeRoot* root)
{
    const OrdCollection objects = IsoStyleTargets(root);
    if (objects.IsEmpty())
        return;
    const auto* first = static_cast<const IsosurfaceObject*>(objects.GetAt(0));
    const float width = first->GetLineWidth(), isovalue = first->GetIsovalue();
    const bool transparent = first->GetTransparent(), boundary = first->GetBoundary();
    const Color color = first->GetColor();
    const long style = first->GetDisplayStyle();
    bool sameWidth = true, sameTransparent = true, sameIsovalue = true, sameColor = true, sameStyle = true,
         sameBoundary = true;
    for (int i = 1; i < objects.GetSize(); ++i) {
        const auto* o = static_cast<const IsosurfaceObject*>(objects.GetAt(i));
        // Exact comparisons: values that differ in the last bit are not shared.
        sameWidth = sameWidth && o->GetLineWidth() == width;
        sameTransparent = sameTransparent && o->GetTransparent() == transparent;
        sameIsovalue = sameIsovalue && o->GetIsovalue() == isovalue;
        sameColor = sameColor && o->GetColor().GetRGB() == color.GetRGB();
        sameStyle = sameStyle && o->GetDisplayStyle() == style;
        sameBoundary = sameBoundary && o->GetBoundary() == boundary;
    }
    if (sameWidth)
        SetLineWidth(width);
    if (sameTransparent)
        SetTransparent(transparent);
    if (sameIsovalue)
        SetIsovalue(isovalue);
    if (sameColor)
        SetColor(color);
    if (sameStyle)
        SetStyle(style);
    if (sameBoundary)
        SetBoundary(boundary);
    // The histogram and the volume settings describe one particular grid, so they are taken only
    // from a single isosurface. With two or more, the volume group is not defined here even if
    // their settings agree.
    if (objects.GetSize() == 1) {
        float minimum = 0, maximum = 0;
        std::vector<int> counts;
        first->DescribeVolume(minimum, maximum, kHistogramBins, counts);
        SetHistogramProperties(std::move(counts), minimum, maximum);
        const IsosurfaceObject::VolumeDisplay display = first->GetVolumetricDisplayProperties();
        SetVolumetricDisplayProperties(display.low, display.high, display.clipOutsideRange, display.colors,
                                       display.transparency, display.transferFunction);
    }
}

// A null document or one without isosurfaces gives an empty loop and still returns true.
bool CmdDisplayStyleIsosurface::Execute(ChemDoc* doc)
{
    const OrdCollection objects = IsoStyleTargets(doc != nullptr ? doc->GetTreeRoot() : nullptr);
    for (int i = 0; i < objects.GetSize(); ++i) {
        auto* o = static_cast<IsosurfaceObject*>(objects.GetAt(i));
        if (m_lineWidthDefined)
            o->SetLineWidth(m_lineWidth);
        if (m_transparentDefined)
            o->SetTransparent(m_transparent);
        if (m_isovalueDefined)
            o->SetIsovalue(m_isovalue);
        if (IsStyleDefined())
            o->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (IsColorDefined())
            o->SetColor(GetColor());
        if (m_boundaryDefined)
            o->SetBoundary(m_boundary);
        // The group is written as a whole, so an isosurface cannot keep, say, its own range while
        // taking the command's colours.
        if (m_volumetricDefined) {
            IsosurfaceObject::VolumeDisplay display;
            display.low = m_displayMinimum;
            display.high = m_displayMaximum;
            display.clipOutsideRange = m_clipOutsideRange;
            display.colors = m_colors;
            display.transparency = m_volumeTransparency;
            display.transferFunction = m_transferFunction;
            o->SetVolumetricDisplayProperties(display);
        }
    }
    return true;
}
