// Three-dimensional labels: creation, drawing, properties and both stored forms.
#include "datamodel/surface/Annotation.h"

#include "core/DisplayList3D.h"
#include "core/TextPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/EventNotifyPause.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Creates text labels as children of the objects they describe, draws them, and reads and writes
// them in both the property stream and the older archive form. The static Create methods find or
// make a label and set it up, while the text primitive is built later, at each draw, from the
// label's current text, position, colour and font. A property label fetches its text from the
// target just before it draws through the plain label's code; a screen label has drawing rules of
// its own. Display style matters throughout, since a label of style 0 adds nothing to the list.
// Stored fonts come either whole or as a face code and a size, and the loading code turns the
// latter into a real font.
HALCYNE_IMPLEMENT_CLASS(Annotation, Geometric3d)
HALCYNE_IMPLEMENT_CLASS(AnnotationProperty, Annotation)
HALCYNE_IMPLEMENT_CLASS(ScreenAnnotation, Annotation)

namespace {

// Object schema from which the font is stored whole ("Font Object").
constexpr uint32_t kFontObjectSchema = 10;
// Object-graph schema from which screen labels store their old-annotation flag.
constexpr int32_t kScreenFlagSchema = 5;

// Deletes a label that a parent owns; a free one belongs to whoever holds it.
void DeleteLabel(Annotation* label)
{
    // A label without a parent is left alone, because its holder would otherwise be left with a
    // dangling pointer.
    if (label->GetParent() == nullptr)
        return;
    label->SetParent(nullptr);
    if (label->GetParent() != nullptr) // the parent did not hold it
        return;
    // The label is out of the tree by now, so this takes sole ownership and destroys it at the end
    // of the scope.
    std::unique_ptr<Annotation> owned(label);
}

} // namespace

// Annotation

const PropertyList<Annotation> Annotation::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Annotation::m_legacyFontCode>("Font"),
    prop::Field<&Annotation::m_legacyFontSize>("Font Size", Storage::LongKind),
    prop::Block("Font Object", [](const Annotation& a, CArchive& ar) { const_cast<Font&>(a.m_font).Serialize(ar); },
          [](Annotation& a, CArchive& ar) {
              // The font is read into a local first, so a read that throws leaves the label's own
              // font untouched.
              Font font;
              font.Serialize(ar);
              a.m_font = font;
          }),
}};

Annotation::Annotation()
{
    // The static initializer runs the comma expression once per process, at the first default
    // construction; its value true is only there to give the variable something to hold.
    static const bool commonNameSet = (SetCommonName("Label"), true);
    (void)commonNameSet;
}

Annotation::Annotation(Object* parent) : Geometric3d(parent) {}

std::string Annotation::GetCommonName() const
{
    return "Label";
}

std::unique_ptr<Base> Annotation::ShallowCopy() const
{
    // The copy constructor is protected, so make_unique cannot be used here.
    return std::unique_ptr<Base>(new Annotation(*this));
}

Annotation* Annotation::Create(Geometric* target, const std::string& text)
{
    if (target == nullptr)
        return nullptr;
    // The shorter overloads fill in what the caller left out from the target, hence their own null
    // checks before they touch it.
    return Create(target, text, target->GetColor(), target->GetXYZ());
}

Annotation* Annotation::Create(Geometric* target, const std::string& text, const Color& color)
{
    if (target == nullptr)
        return nullptr;
    return Create(target, text, color, target->GetXYZ());
}

Annotation* Annotation::Create(Geometric* target, const std::string& text, const Color& color, const Point3d& position)
{
    if (target == nullptr)
        return nullptr;
    // This compares the exact class, not IsA. A target of a derived label class therefore does not
    // count as the label itself and goes on to the child search like any other object.
    if (target->GetClassType() == classType) {
        auto* label = static_cast<Annotation*>(target);
        label->SetLabel(text);
        label->SetXYZ(position);
        label->SetColor(color);
        return label;
    }
    Annotation* label = nullptr;
    // The search ends at the first child that is a label. IsA also accepts derived classes, so a
    // property or screen label found first is reused here and given the new text.
    for (int i = 0; i < target->GetNumChildren() && label == nullptr; ++i) {
        Object* child = target->GetChild(i);
        if (child != nullptr && child->IsA(classType))
            label = static_cast<Annotation*>(child);
    }
    if (label == nullptr) {
        // The constructor puts the label under the target, so the caller gets a pointer it does
        // not own. Only a new label receives the default font; a reused one keeps the font it had.
        label = new Annotation(target);
        label->SetFont(Font::DefaultFont());
    }
    // NormalDisplay draws style 1 only, so this also brings back a reused label that had been
    // switched off.
    label->SetDisplayStyle(1);
    label->SetLabel(text);
    label->SetColor(color);
    label->SetXYZ(position);
    return label;
}

void Annotation::SetDefaultColor()
{
    if (const Object* parent = GetParent())
        SetColor(parent->GetColor());
}

const char* Annotation::LegacyFace(int32_t code)
{
    switch (code) {
    case 1: return "Arial";
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    default: return nullptr;
    }
}

void Annotation::PostProcess(bool storing, uint32_t schema)
{
    // From schema 10 on the font arrives as "Font Object", and rebuilding it from the code and
    // size would overwrite it. Nothing needs doing when storing.
    if (storing || schema >= kFontObjectSchema)
        return;
    if (const char* face = LegacyFace(m_legacyFontCode))
        m_font.SetFace(face);
    else
        m_font = Font::DefaultFont();
    // The size is set last because falling back to the default font replaces the whole font, size
    // included. In a schema 9 document, code 2 with size 14 gives Times New Roman at 14, and an
    // unknown code 7 gives the default face at 14.
    m_font.SetSize(m_legacyFontSize);
}

void Annotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
    // The conversion needs both the legacy code and the legacy size, so it waits for the end of
    // the object instead of running as either one is loaded.
    if (archive.GetMethodType() == PropertyArchive::EndObject)
        PostProcess(archive.IsStoring(), archive.GetArchive().GetObjectSchema());
}

void Annotation::Serialize(CArchive& ar)
{
    // The base class's data comes first, then the code, then the size. Derived classes append
    // their fields after these, so the order must be the same for storing and loading.
    Geometric3d::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_legacyFontCode << m_legacyFontSize;
        return;
    }
    int32_t code = 0;
    int32_t size = 0;
    ar >> code;
    m_legacyFontCode = 1;
    if (const char* face = LegacyFace(code))
        m_font.SetFace(face);
    else
        m_font = Font::DefaultFont();
    // The size follows the code in the stream and is applied after the face, since the default
    // font assigned for an unknown code would otherwise discard it.
    ar >> size;
    m_font.SetSize(size);
}

void Annotation::AddText(DisplayList3D& list, double zOffset, bool isAnnotation) const
{
    // A selected label is drawn in the selection colour without changing its own colour. The
    // object id goes along with the primitive to tie it to this label.
    Text3DPrimitive text(GetLabel().c_str(), GetXYZ(), zOffset, IsSelected() ? Color::Selected() : GetColor(), m_font,
                         GetOID());
    // The flag must be set before Add, which is the point where the list receives the primitive.
    text.SetIsAnnotation(isAnnotation);
    list.Add(text);
}

void Annotation::NormalDisplay(DisplayList3D& list)
{
    if (GetLabel().empty())
        return;
    const Object* parent = GetParent();
    // A label shows only with its target: a hidden or clipped parent hides it too. The Geometric
    // test also makes the cast below valid.
    if (parent == nullptr || !parent->IsVisible() || parent->IsClipped() || !parent->IsA(Geometric::classType))
        return;
    const auto* target = static_cast<const Geometric*>(parent);
    // The offset is the distance from the target's centre to its annotation point. With the centre
    // at (0, 0, 0) and the point at (0, 0, 2) it is 2.
    const double zOffset = Distance(target->GetAnnotationXYZ(), target->GetXYZ());
    if (GetDisplayStyle() != 1)
        return;
    AddText(list, zOffset, false);
}

namespace {

// "Font Face": any text; "Font Size": a leading integer above 0.
const ShownPropertyList<Annotation> kAnnotationShown{
    {.name = "Font Face",
     .text = [](const Annotation& a) { return a.GetFont().GetFace(); },
     .set =
         [](Annotation& a, const std::string& value) {
             // GetFont returns a copy, so the changed font has to be handed back with SetFont; the
             // size is kept.
             Font font = a.GetFont();
             font.SetFace(value);
             a.SetFont(font);
             return true;
         },
     .describe =
         [](const Annotation& a) { return ObjectProperty("Font Face", a.GetFont().GetFace(), 3, ObjectProperty::FontFace); }},
    {.name = "Font Size",
     .text = [](const Annotation& a) { return FormatText("%d", a.GetFont().GetSize()); },
     .set =
         [](Annotation& a, const std::string& value) {
             int size = 0;
             // Text without a leading integer is refused, as are 0 and negative sizes, and the
             // font then stays as it was.
             if (!ReadLeadingInt(value, size) || size <= 0)
                 return false;
             Font font = a.GetFont();
             font.SetSize(size);
             a.SetFont(font);
             return true;
         },
     .describe =
         [](const Annotation& a) {
             return ObjectProperty("Font Size", FormatText("%d", a.GetFont().GetSize()), 3, ObjectProperty::FontSize);
         }},
};

// "Movable" is true while the label keeps its own position (it does not follow its target).
const ShownPropertyList<AnnotationProperty> kAnnotationPropertyShown{
    {.name = "Movable",
     .text = [](const AnnotationProperty& a) { return std::string(a.GetUpdatePosition() ? "False" : "True"); },
     .set =
         [](AnnotationProperty& a, const std::string& value) {
             // The shown property is the inverse of the stored flag: "True" for Movable means that
             // m_updatePosition is false. Text other than the four accepted forms returns false
             // and changes nothing.
             if (EqualsNoCase(value, "true") || value == "1") {
                 a.SetUpdatePosition(false);
                 return true;
             }
             if (EqualsNoCase(value, "false") || value == "0") {
                 a.SetUpdatePosition(true);
                 return true;
             }
             return false;
         },
     .describe =
         [](const AnnotationProperty& a) {
             return ObjectProperty("Movable", a.GetUpdatePosition() ? "False" : "True", 3, ObjectProperty::Boolean);
         }},
};

} // namespace

ObjectProperty Annotation::GetPropertyAsObjectProperty(const std::string& name) const
{
    // The label's own table is asked first, and the lambda passes a name it does not hold on to
    // Geometric. The text and set methods below work the same way.
    return kAnnotationShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int Annotation::GetProperties(ObjectPropertyArray& properties) const
{
    // The inherited properties go into the array before the label's own, which fixes the order in
    // which they are listed.
    Geometric::GetProperties(properties);
    return kAnnotationShown.List(*this, properties);
}

std::string Annotation::GetPropertyAsString(const std::string& name) const
{
    return kAnnotationShown.Text(*this, name, [&] { return Geometric::GetPropertyAsString(name); });
}

bool Annotation::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kAnnotationShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

// AnnotationProperty

const PropertyList<AnnotationProperty> AnnotationProperty::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&AnnotationProperty::m_propertyName>("AnnotationProperty Property"),
    prop::Field<&AnnotationProperty::m_updatePosition>("Update Position"),
}};

std::unique_ptr<Base> AnnotationProperty::ShallowCopy() const
{
    return std::unique_ptr<Base>(new AnnotationProperty(*this));
}

AnnotationProperty* AnnotationProperty::Create(Geometric* target, const std::string& property, bool force)
{
    if (target == nullptr)
        return nullptr;
    return Create(target, property, target->GetColor(), target->GetXYZ(), force);
}

AnnotationProperty* AnnotationProperty::Create(Geometric* target, const std::string& property, const Color& color,
                                               bool force)
{
    if (target == nullptr)
        return nullptr;
    return Create(target, property, color, target->GetXYZ(), force);
}

AnnotationProperty* AnnotationProperty::Create(Geometric* target, const std::string& property, const Color& color,
                                               const Point3d& position, bool force)
{
    if (target == nullptr)
        return nullptr;
    // The value serves here only to decide whether a label should exist. The text itself is
    // fetched again at each draw.
    const std::string value = target->GetPropertyAsString(property);
    AnnotationProperty* label = nullptr;
    if (target->GetClassType() == classType) {
        label = static_cast<AnnotationProperty*>(target);
    } else {
        // Only property labels match, so a plain or screen label under the same target is passed
        // over. The first match is reused even if it shows a different property, which means
        // asking for a second property switches the existing label over.
        for (int i = 0; i < target->GetNumChildren() && label == nullptr; ++i) {
            Object* child = target->GetChild(i);
            if (child != nullptr && child->IsA(classType))
                label = static_cast<AnnotationProperty*>(child);
        }
    }
    // A label that was found is destroyed here, even when it is the target passed in, so earlier
    // pointers to it must not be used after a null return. With force set, a label is kept for an
    // empty value, though it draws nothing while its text is empty.
    if (value.empty() && !force) {
        if (label != nullptr)
            DeleteLabel(label);
        return nullptr;
    }
    if (label == nullptr) {
        label = new AnnotationProperty(target);
        label->SetFont(Font::DefaultFont());
    }
    // No text is set here; NormalDisplay fetches it at the first draw.
    label->m_propertyName = property;
    label->SetDisplayStyle(1);
    // This position lasts only for a label that does not follow its target. A new label follows by
    // default, so its first draw moves it to the target's position.
    label->SetXYZ(position);
    label->SetColor(color);
    return label;
}

void AnnotationProperty::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Annotation::GetSetObjectProperties(archive); });
}

void AnnotationProperty::Serialize(CArchive& ar)
{
    Annotation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_propertyName << m_updatePosition;
    } else {
        // The flag is read as a byte and compared with 0, so a nonzero byte other than 1 still
        // yields a proper bool.
        uint8_t update = 0;
        ar >> m_propertyName >> update;
        m_updatePosition = update != 0;
    }
}

void AnnotationProperty::NormalDisplay(DisplayList3D& list)
{
    Object* parent = GetParent();
    if (parent == nullptr || !parent->IsA(Geometric::classType))
        return;
    const auto* target = static_cast<const Geometric*>(parent);
    // Position and text are brought up to date before the base class draws, because it builds the
    // primitive from the label's current state.
    if (m_updatePosition)
        SetXYZ(target->GetXYZ());
    const std::string value = target->GetPropertyAsString(m_propertyName);
    // Setting the label only when the text differs spares an unchanged label the work at each
    // draw. For "Custom Text" the label's own text is kept, not replaced by the property value.
    if (value != GetLabel() && m_propertyName != "Custom Text") {
        // The refresh is no change anyone needs to hear of.
        const EventNotifyPause quiet;
        SetLabel(value);
    }
    Annotation::NormalDisplay(list);
}

ObjectProperty AnnotationProperty::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kAnnotationPropertyShown.Describe(*this, name, [&] { return Annotation::GetPropertyAsObjectProperty(name); });
}

int AnnotationProperty::GetProperties(ObjectPropertyArray& properties) const
{
    Annotation::GetProperties(properties);
    return kAnnotationPropertyShown.List(*this, properties);
}

std::string AnnotationProperty::GetPropertyAsString(const std::string& name) const
{
    return kAnnotationPropertyShown.Text(*this, name, [&] { return Annotation::GetPropertyAsString(name); });
}

bool AnnotationProperty::SetPropertyFromString(const std::string& name, const std::string& value)
{
    // A name is tried as "Movable" first, then as a font property, and then goes on to Geometric.
    return kAnnotationPropertyShown.Set(*this, name, value,
                                        [&] { return Annotation::SetPropertyFromString(name, value); });
}

// ScreenAnnotation

const PropertyList<ScreenAnnotation> ScreenAnnotation::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&ScreenAnnotation::m_oldAnnotation>("ScreenAnnotation Old Annotation"),
}};

std::unique_ptr<Base> ScreenAnnotation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new ScreenAnnotation(*this));
}

ScreenAnnotation* ScreenAnnotation::Create(Object* parent, const std::string& text, const Point3d& position)
{
    if (parent == nullptr)
        return nullptr;
    // Unlike the other Create methods, this one does not look for an existing label, so each call
    // adds another child to the parent.
    auto* label = new ScreenAnnotation(parent);
    // The colour is copied from the parent once; a later change of the parent's colour does not
    // reach the label through this code.
    label->SetDefaultColor();
    label->SetDisplayStyle(1);
    label->SetFont(Font::DefaultFont());
    label->SetLabel(text);
    label->SetXYZ(position);
    return label;
}

void ScreenAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Annotation::GetSetObjectProperties(archive); });
}

void ScreenAnnotation::Serialize(CArchive& ar)
{
    Annotation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_oldAnnotation;
    } else if (ar.GetObjectSchemaSigned() >= kScreenFlagSchema) {
        uint8_t old = 0;
        ar >> old;
        m_oldAnnotation = old != 0;
    } else {
        // A label without a stored flag comes from before the flag existed and is marked as old.
        m_oldAnnotation = true;
    }
}

void ScreenAnnotation::NormalDisplay(DisplayList3D& list)
{
    // The rules are looser than for a plain label: any style but 0 draws, and the parent need only
    // exist, whatever its type, visibility or clipping.
    if (GetLabel().empty() || GetParent() == nullptr || GetDisplayStyle() == 0)
        return;
    // There is no target to stand clear of, so the offset is 0. The primitive is flagged as an
    // annotation only for new labels, so old ones are drawn like plain labels in the model.
    AddText(list, 0.0, !m_oldAnnotation);
}

} // namespace Halcyne
