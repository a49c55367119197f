// Shape objects: properties, change events, drawing and the stored forms.
#include "datamodel/surface/ShapeObjects.h"

#include "core/DisplayList3D.h"
#include "core/Matrix4x4.h"
#include "core/StringUtils.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Wraps a sphere, a cylinder and a triangle mesh primitive as model objects. The primitive holds
// the geometry; setters change it and then update the base class or raise an event. Drawing writes
// the object's ID to the stored primitive, then recolours a copy, so selection and transparency
// colours stay out of the model. Text edits of spheres and cylinders run through the tables below
// into the same setters. Each class has two stored forms, the ordered Serialize and the named
// kProperties list, and a new stored field has to be considered in both.
HALCYNE_IMPLEMENT_CLASS(SphereObject, Geometric3d)
HALCYNE_IMPLEMENT_CLASS(CylinderObject, Geometric3d)
HALCYNE_IMPLEMENT_CLASS(TriangleMeshObject, Geometric3d)

namespace {

// Alpha for transparent shapes, about half of the 255 a byte can hold.
constexpr uint8_t kShapeTransparentByte = 127;

// "no" and "false" in any case make a shape opaque; any other text transparent.
bool ShapeTransparentText(const std::string& text)
{
    // "NO" and "False" give opaque; "0" and "off" count as transparent, since only the two words
    // are compared.
    return !(EqualsNoCase(text, "no") || EqualsNoCase(text, "false"));
}

std::string ShapeTrueFalse(bool value)
{
    // Both results read back correctly through ShapeTransparentText: "False" gives opaque, "True"
    // transparent.
    return value ? "True" : "False";
}

bool ReadRadius(const std::string& text, float& radius)
{
    double value = 0;
    // The limit lies just under the largest float, about 3.4028e38, so the cast below stays in
    // range. On failure radius is not touched.
    if (!StringUtils::StringToReal(text.c_str(), value) || std::fabs(value) > 3.4e38)
        return false;
    radius = static_cast<float>(value);
    return true;
}

std::string PointText(const Point3d& p)
{
    return FormatText("%.4f %.4f %.4f", p.GetX(), p.GetY(), p.GetZ());
}

// Each entry pairs a text getter and setter with a function that builds the typed property. A
// radius of 2.5 is shown as "2.500". The setters call the object's public ones, so an edit by text
// raises the same events as an edit from code.
const ShownPropertyList<SphereObject> kSphereShown{
    {"Radius", [](const SphereObject& s) { return FormatText("%.3f", s.GetRadius()); },
     [](SphereObject& s, const std::string& v) {
         float r = 0;
         // Text that is not a usable number returns before SetRadius, so no change event is
         // raised.
         if (!ReadRadius(v, r))
             return false;
         s.SetRadius(r);
         return true;
     },
     3, [](const SphereObject& s) { return ObjectProperty("Radius", static_cast<double>(s.GetRadius()), 3, ObjectProperty::Text); }},
    {"Transparent", [](const SphereObject& s) { return ShapeTrueFalse(s.GetTransparent()); },
     [](SphereObject& s, const std::string& v) {
         s.SetTransparent(ShapeTransparentText(v));
         return true;
     },
     3, [](const SphereObject& s) { return ObjectProperty("Transparent", s.GetTransparent(), 3, ObjectProperty::Boolean); }},
};

bool SetEndFromText(CylinderObject& c, const std::string& v, bool first)
{
    // Parsed into a local point, so text that fails leaves both ends and the object's position
    // alone.
    Point3d p(0, 0, 0);
    if (!StringUtils::StringToPoint(v.c_str(), p))
        return false;
    if (first)
        c.SetEnd1(p);
    else
        c.SetEnd2(p);
    return true;
}

Color ColorFromText(const std::string& v)
{
    Color color(0, 0, 0, 0);
    color.SetRGB(v);
    return color;
}

const ShownPropertyList<CylinderObject> kCylinderShown{
    {"Color1", [](const CylinderObject& c) { return c.GetColor1().GetRGBString(); },
     [](CylinderObject& c, const std::string& v) {
         // Goes through SetColor1, so the object's own colour changes along with that of the end.
         c.SetColor1(ColorFromText(v));
         return true;
     },
     3, [](const CylinderObject& c) { return ObjectProperty("Color1", c.GetColor1(), 3, ObjectProperty::ColorValue); }},
    {"Color2", [](const CylinderObject& c) { return c.GetColor2().GetRGBString(); },
     [](CylinderObject& c, const std::string& v) {
         c.SetColor2(ColorFromText(v));
         return true;
     },
     3, [](const CylinderObject& c) { return ObjectProperty("Color2", c.GetColor2(), 3, ObjectProperty::ColorValue); }},
    {"End1", [](const CylinderObject& c) { return PointText(c.GetEnd1()); },
     [](CylinderObject& c, const std::string& v) { return SetEndFromText(c, v, true); }, 3,
     [](const CylinderObject& c) { return ObjectProperty("End1", c.GetEnd1(), 3, ObjectProperty::Point3dValue); }},
    {"End2", [](const CylinderObject& c) { return PointText(c.GetEnd2()); },
     [](CylinderObject& c, const std::string& v) { return SetEndFromText(c, v, false); }, 3,
     [](const CylinderObject& c) { return ObjectProperty("End2", c.GetEnd2(), 3, ObjectProperty::Point3dValue); }},
    {"Radius", [](const CylinderObject& c) { return FormatText("%.3f", c.GetRadius()); },
     [](CylinderObject& c, const std::string& v) {
         float r = 0;
         if (!ReadRadius(v, r))
             return false;
         c.SetRadius(r);
         return true;
     },
     3, [](const CylinderObject& c) { return ObjectProperty("Radius", static_cast<double>(c.GetRadius()), 3, ObjectProperty::Text); }},
    {"Transparent", [](const CylinderObject& c) { return ShapeTrueFalse(c.GetTransparent()); },
     [](CylinderObject& c, const std::string& v) {
         c.SetTransparent(ShapeTransparentText(v));
         return true;
     },
     3, [](const CylinderObject& c) { return ObjectProperty("Transparent", c.GetTransparent(), 3, ObjectProperty::Boolean); }},
};

// The old object form ends with the transparency as a 32-bit word.
void SerializeTransparentFlag(CArchive& ar, bool& transparent)
{
    // The flag is written as 0 or 1 in a fixed four bytes, so its stored size does not depend on
    // the size of bool. Storing returns early and never reaches the read.
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(transparent ? 1 : 0);
        return;
    }
    int32_t word = 0;
    ar >> word;
    // Any nonzero word counts as transparent.
    transparent = word != 0;
}

} // namespace

// SphereObject

const PropertyList<SphereObject> SphereObject::kProperties{NameMatch::IgnoreCase, {
    prop::Block("SphereObject Sphere", [](const SphereObject& s, CArchive& ar) { const_cast<SpherePrimitive&>(s.m_sphere).Serialize(ar); },
          [](SphereObject& s, CArchive& ar) { s.m_sphere.Serialize(ar); }),
    prop::Field<&SphereObject::m_transparent>("SphereObject Transparent"),
}};

SphereObject::SphereObject()
{
    // The qualified call picks Object's version directly. An override in a further derived class
    // could not run from a constructor anyway.
    Object::SetDisplayStyle(1);
}

SphereObject::SphereObject(Object* parent) : EventMaskLevel(parent)
{
    Object::SetDisplayStyle(1);
}

SphereObject::SphereObject(const SphereObject& other)
    : EventMaskLevel(other), m_sphere(other.m_sphere), m_transparent(other.m_transparent)
{
    // Assigned explicitly, so the copy ends up with the source's event mask whatever the base copy
    // constructor does with it.
    LevelMask() = other.LevelMask();
}

std::unique_ptr<Base> SphereObject::ShallowCopy() const
{
    return std::unique_ptr<Base>(new SphereObject(*this));
}

void SphereObject::SetColor(const Color& color)
{
    // The colour is held in both the primitive and the object and has to be set in both.
    // NormalDisplay takes GetColor for an unselected sphere, not the primitive's colour.
    m_sphere.SetColor(color);
    Object::SetColor(color);
}

void SphereObject::SetRadius(float radius)
{
    // The radius is stored before the event is raised, so a listener that reads it back gets the
    // new value. There is no test for an equal value: setting the same radius again also notifies.
    m_sphere.SetRadius(radius);
    DoNotify(classType, Changed);
}

void SphereObject::SetXYZ(const Point3d& position)
{
    // The centre that is drawn and the position the base keeps are separate values. Updating just
    // one would draw the sphere away from its reported position.
    m_sphere.SetCenter(position);
    Geometric3d::SetXYZ(position);
}

void SphereObject::NormalDisplay(DisplayList3D& list)
{
    // The ID has to be set before the copy is made, as the copy is what goes into the list.
    m_sphere.SetID(GetOID());
    SpherePrimitive copy = m_sphere;
    Color color = IsSelected() ? Color::Selected() : GetColor();
    // Selection wins over transparency: a selected sphere takes the selection colour with its own
    // alpha, and only an unselected transparent one gets alpha 127.
    if (!IsSelected() && m_transparent)
        color.SetA(kShapeTransparentByte);
    copy.SetColor(color);
    list.Add(copy);
}

void SphereObject::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

void SphereObject::Serialize(CArchive& ar)
{
    // The order is the storage format: base data, sphere, then the transparency word. Reading uses
    // the same sequence, so moving a line here would make stored objects unreadable.
    Geometric3d::Serialize(ar);
    m_sphere.Serialize(ar);
    SerializeTransparentFlag(ar, m_transparent);
}

ObjectProperty SphereObject::GetPropertyAsObjectProperty(const std::string& name) const
{
    // An empty name gets a default property at once; neither the table nor the base is asked.
    if (name.empty())
        return ObjectProperty();
    // The fallback names Geometric, so an override in Geometric3d would be passed over.
    return kSphereShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int SphereObject::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kSphereShown.List(*this, properties);
}

std::string SphereObject::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return std::string();
    return kSphereShown.Text(*this, name, [&] { return Geometric::GetPropertyAsString(name); });
}

bool SphereObject::SetPropertyFromString(const std::string& name, const std::string& value)
{
    // An empty name is refused before the value is looked at.
    if (name.empty())
        return false;
    return kSphereShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

// CylinderObject

const PropertyList<CylinderObject> CylinderObject::kProperties{NameMatch::IgnoreCase, {
    prop::Block("CylinderObject Cylinder",
          [](const CylinderObject& c, CArchive& ar) { const_cast<CylinderPrimitive&>(c.m_cylinder).Serialize(ar); },
          [](CylinderObject& c, CArchive& ar) { c.m_cylinder.Serialize(ar); }),
    prop::Field<&CylinderObject::m_transparent>("CylinderObject Transparent"),
}};

CylinderObject::CylinderObject()
{
    // The parent constructor repeats this, so new cylinders start with closed ends either way.
    m_cylinder.SetIsCapped(true);
    Object::SetDisplayStyle(1);
}

CylinderObject::CylinderObject(Object* parent) : EventMaskLevel(parent)
{
    m_cylinder.SetIsCapped(true);
    Object::SetDisplayStyle(1);
}

CylinderObject::CylinderObject(const CylinderObject& other)
    : EventMaskLevel(other), m_cylinder(other.m_cylinder), m_transparent(other.m_transparent)
{
    LevelMask() = other.LevelMask();
}

std::unique_ptr<Base> CylinderObject::ShallowCopy() const
{
    return std::unique_ptr<Base>(new CylinderObject(*this));
}

void CylinderObject::SetColor(const Color& color)
{
    // Sets one colour on both ends, replacing a gradient made with SetColor1 and SetColor2.
    m_cylinder.SetColor1(color);
    m_cylinder.SetColor2(color);
    Object::SetColor(color);
}

void CylinderObject::SetColor1(const Color& color)
{
    // Calls Object's version because this class's SetColor would recolour both ends. After
    // SetColor1(red) and SetColor2(blue) the ends are red and blue, and the object's own colour is
    // blue, the last one set.
    Object::SetColor(color);
    m_cylinder.SetColor1(color);
}

void CylinderObject::SetColor2(const Color& color)
{
    Object::SetColor(color);
    m_cylinder.SetColor2(color);
}

void CylinderObject::SetEnd1(const Point3d& end)
{
    m_cylinder.SetEnd1(end);
    // The position follows the middle of the axis: ends at (0,0,0) and (4,0,0) give (2,0,0). The
    // base version is called on purpose, since this class's SetXYZ would translate the cylinder
    // and shift the end that was just set.
    Geometric3d::SetXYZ(m_cylinder.GetEnd1().MidPoint(m_cylinder.GetEnd2()));
}

void CylinderObject::SetEnd2(const Point3d& end)
{
    m_cylinder.SetEnd2(end);
    // Moving both ends takes two calls, so the position passes through a midpoint of one new and
    // one old end.
    Geometric3d::SetXYZ(m_cylinder.GetEnd1().MidPoint(m_cylinder.GetEnd2()));
}

void CylinderObject::SetRadius(float radius)
{
    m_cylinder.SetRadius(radius);
    DoNotify(classType, Changed);
}

void CylinderObject::SetXYZ(const Point3d& position)
{
    // The offset needs the old position, so this must run before the base stores the new one.
    // Going from (2,0,0) to (5,0,0) shifts both ends by 3 in x.
    Translate(position - GetXYZ());
    Geometric3d::SetXYZ(position);
}

void CylinderObject::Rotate(const Point3d& axis, const Point3d& centre, double degrees)
{
    // The primitive turns first and the event follows, so listeners see the new geometry. The
    // event is Geometric's Moved, not the Changed that SetRadius raises.
    m_cylinder.Rotate(axis, centre, degrees);
    DoNotify(Geometric::classType, Geometric::Moved);
}

void CylinderObject::Rotate(const Point3d& axis, double degrees)
{
    m_cylinder.Rotate(axis, degrees);
    DoNotify(Geometric::classType, Geometric::Moved);
}

void CylinderObject::Transform(const Matrix4x4& matrix)
{
    m_cylinder.Transform(matrix);
    DoNotify(Geometric::classType, Geometric::Moved);
}

void CylinderObject::Translate(const Point3d& offset)
{
    // SetXYZ relies on this to carry the ends along.
    m_cylinder.Translate(offset);
    DoNotify(Geometric::classType, Geometric::Moved);
}

void CylinderObject::NormalDisplay(DisplayList3D& list)
{
    m_cylinder.SetID(GetOID());
    CylinderPrimitive copy = m_cylinder;
    // A selected cylinder shows the selection colour at both ends and ignores the transparency
    // flag.
    if (IsSelected()) {
        copy.SetColor1(Color::Selected());
        copy.SetColor2(Color::Selected());
    } else if (m_transparent) {
        // Only alpha is altered, so the two ends keep their different colours when transparent.
        Color c1 = copy.GetColor1();
        Color c2 = copy.GetColor2();
        c1.SetA(kShapeTransparentByte);
        c2.SetA(kShapeTransparentByte);
        copy.SetColor1(c1);
        copy.SetColor2(c2);
    }
    list.Add(copy);
}

void CylinderObject::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

void CylinderObject::Serialize(CArchive& ar)
{
    // As with the sphere, this order is the storage format and serves both reading and writing.
    Geometric3d::Serialize(ar);
    m_cylinder.Serialize(ar);
    SerializeTransparentFlag(ar, m_transparent);
}

ObjectProperty CylinderObject::GetPropertyAsObjectProperty(const std::string& name) const
{
    if (name.empty())
        return ObjectProperty();
    return kCylinderShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int CylinderObject::GetProperties(ObjectPropertyArray& properties) const
{
    // Takes only the name and ID from the base, where the sphere lists everything Geometric
    // offers. They come ahead of the table's entries.
    properties.push_back(Geometric::GetPropertyAsObjectProperty("Name"));
    properties.push_back(Geometric::GetPropertyAsObjectProperty("ID"));
    return kCylinderShown.List(*this, properties);
}

std::string CylinderObject::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return std::string();
    return kCylinderShown.Text(*this, name, [&] { return Geometric::GetPropertyAsString(name); });
}

bool CylinderObject::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    return kCylinderShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

// TriangleMeshObject

const PropertyList<TriangleMeshObject> TriangleMeshObject::kProperties{NameMatch::IgnoreCase, {
    prop::Block("TriangleMeshObject TriangleMeshPrimitive",
          [](const TriangleMeshObject& t, CArchive& ar) { const_cast<TriangleMeshPrimitive&>(t.m_mesh).Serialize(ar); },
          [](TriangleMeshObject& t, CArchive& ar) { t.m_mesh.Serialize(ar); }),
}};

TriangleMeshObject::TriangleMeshObject()
{
    Object::SetDisplayStyle(1);
}

TriangleMeshObject::TriangleMeshObject(Object* parent) : Geometric3d(parent)
{
    Object::SetDisplayStyle(1);
}

TriangleMeshObject::TriangleMeshObject(Object* parent, const TriangleMeshPrimitive& mesh)
    : Geometric3d(parent), m_mesh(mesh)
{
    // Without this the vertices could still be shared with the caller's mesh, and a later
    // Transform would move those as well.
    m_mesh.UnlinkData(); // a copy of its own
    Object::SetDisplayStyle(1);
}

TriangleMeshObject::TriangleMeshObject(const TriangleMeshObject& other) : Geometric3d(other), m_mesh(other.m_mesh) {}

std::unique_ptr<Base> TriangleMeshObject::ShallowCopy() const
{
    return std::unique_ptr<Base>(new TriangleMeshObject(*this));
}

void TriangleMeshObject::Transform(const Matrix4x4& matrix)
{
    // Both rotations and Translate end here, so a move changes the mesh in one place and raises
    // one Moved event.
    m_mesh.TransformAll(matrix);
    Geometric::DoNotify(Geometric::classType, Geometric::Moved);
}

void TriangleMeshObject::Rotate(const Point3d& axis, const Point3d& centre, double degrees)
{
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    // Builds the rotation on an identity matrix and leaves the vertices and the event to
    // Transform.
    m.SetRotation(axis, centre, degrees);
    Transform(m);
}

void TriangleMeshObject::Rotate(const Point3d& axis, double degrees)
{
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    m.SetRotation(axis, degrees);
    Transform(m);
}

void TriangleMeshObject::Translate(const Point3d& offset)
{
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    m.SetTranslation(offset.GetX(), offset.GetY(), offset.GetZ());
    Transform(m);
}

void TriangleMeshObject::NormalDisplay(DisplayList3D& list)
{
    m_mesh.SetID(GetOID());
    TriangleMeshPrimitive copy = m_mesh;
    if (IsSelected()) {
        // The copy may share its vertices with m_mesh, so it must be separated before they are
        // recoloured, or the highlight would stay in the model. An unselected mesh is not altered
        // and skips this cost.
        copy.UnlinkData();
        const Color selected = Color::Selected();
        for (VertexNormal& v : copy.GetVertexArray()) {
            Color c = selected;
            // Keeps each vertex's own alpha, so a see-through part stays see-through while
            // selected.
            c.SetA(v.GetColor().GetA());
            v.SetColor(c);
        }
    }
    list.Add(copy);
}

void TriangleMeshObject::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

void TriangleMeshObject::Serialize(CArchive& ar)
{
    // Base data comes first, then the mesh; unlike the other two shapes, no transparency word
    // follows.
    Geometric3d::Serialize(ar);
    m_mesh.Serialize(ar);
}

} // namespace Halcyne
