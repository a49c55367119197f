// Text strings, text boxes and callouts: creation, drawing, font texts, stored keys, the legacy
// fonts of old documents and the callout's watch on its target.
#include "datamodel/surface/TextAnnotation.h"

#include "core/DisplayList3D.h"
#include "core/AnnotationPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/surface/Annotation2dParts.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Builds, draws, stores and copies three layered kinds of text, where each kind adds its own data
// and hands the rest to the one below. Create fills an object through shared setters;
// NormalDisplay turns its current state into one drawing primitive. Loading runs in two steps: the
// property lists read raw values, then FinishLoading calls the virtual PostProcess, which settles
// the legacy font and the callout's target. A callout keeps its target as a pointer with an
// identifier, and its deletion watch has to be removed before the target changes and added again
// afterwards.
HALCYNE_IMPLEMENT_CLASS(TextStringAnnotation, DecoratedAnnotation)
HALCYNE_IMPLEMENT_CLASS(TextBoxAnnotation, TextStringAnnotation)
HALCYNE_IMPLEMENT_CLASS(TextCalloutAnnotation, TextBoxAnnotation)

namespace {

// Object schema from which the font is stored whole ("Font Object").
constexpr uint32_t kTextFontObjectSchema = 10;

// The face of a legacy font code; null for any other code (the default font then).
const char* LegacyTextFace(int32_t code)
{
    switch (code) {
    case 1: return "Arial";
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    default: return nullptr;
    }
}

const ShownPropertyList<TextStringAnnotation> kTextShown{
    {"Font Face", [](const TextStringAnnotation& t) { return t.GetFont().GetFace(); },
     [](TextStringAnnotation& t, const std::string& v) {
         // GetFont returns a copy, so the changed font has to be handed back through SetFont.
         // Changing only the face this way keeps the font's other settings.
         Font font = t.GetFont();
         font.SetFace(v);
         t.SetFont(font);
         return true;
     },
     3,
     [](const TextStringAnnotation& t) {
         return ObjectProperty("Font Face", t.GetFont().GetFace(), 3, ObjectProperty::FontFace);
     }},
    {"Font Size", [](const TextStringAnnotation& t) { return FormatText("%d", t.GetFont().GetSize()); },
     [](TextStringAnnotation& t, const std::string& v) {
         int size = 0;
         // A refused text returns before the font is touched, so the old size stays: "14pt" gives
         // 14, while "0" and "pt" are rejected.
         if (!ReadLeadingInt(v, size) || size <= 0)
             return false;
         Font font = t.GetFont();
         font.SetSize(size);
         t.SetFont(font);
         return true;
     },
     3,
     [](const TextStringAnnotation& t) {
         return ObjectProperty("Font Size", FormatText("%d", t.GetFont().GetSize()), 3, ObjectProperty::FontSize);
     }},
};

// The settings every text kind's Create applies, in its order, before its own.
void ApplyTextSettings(TextStringAnnotation& text, const std::string& label, const Point2d& position,
                       const Color& color, float width, bool outlined, const Color& fill, bool filled)
{
    // The width applied here is that of the lines; the box width of the wider kinds is a separate
    // argument, which their own Create sets after this call.
    text.SetLabel(label);
    text.SetXY(position);
    text.SetColor(color);
    text.SetLineWidth(width);
    text.SetIsOutlined(outlined);
    text.SetFillColor(fill);
    text.SetIsFilled(filled);
}

} // namespace

// TextStringAnnotation

const PropertyList<TextStringAnnotation> TextStringAnnotation::kProperties{NameMatch::Exact, {
    prop::Field<&TextStringAnnotation::m_legacyFontCode>("FontFamily"),
    prop::Field<&TextStringAnnotation::m_legacyFontSize>("FontSize"),
    prop::Block("Font Object",
                [](const TextStringAnnotation& t, CArchive& ar) { const_cast<Font&>(t.m_font).Serialize(ar); },
                [](TextStringAnnotation& t, CArchive& ar) {
                    // Reading into a local font first means that m_font is replaced only once the
                    // whole block has been read; if reading throws, the old font remains.
                    Font font;
                    font.Serialize(ar);
                    t.m_font = font;
                }),
}};

TextStringAnnotation::TextStringAnnotation()
{
    // The static makes the name registration run once, on the first default construction, however
    // many texts are created later.
    static const bool commonNameSet = (SetCommonName("Annotation"), true);
    (void)commonNameSet;
}

TextStringAnnotation::TextStringAnnotation(Object* parent) : DecoratedAnnotation(parent) {}

std::string TextStringAnnotation::GetCommonName() const
{
    return "Annotation";
}

std::unique_ptr<Base> TextStringAnnotation::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not reach it; the object is
    // created with new here and handed to the pointer at once.
    return std::unique_ptr<Base>(new TextStringAnnotation(*this));
}

TextStringAnnotation* TextStringAnnotation::Create(Object* parent, const std::string& text, const Point2d& position,
                                                   const Color& color, float width, bool outlined, const Color& fill,
                                                   bool filled, const Font& font)
{
    if (parent == nullptr)
        return nullptr;
    // The type test is exact. A text box passed as the parent is therefore not reused as a plain
    // text, although it derives from one, but gets a new text under it.
    auto* annotation = parent->GetClassType() == classType ? static_cast<TextStringAnnotation*>(parent)
                                                           : new TextStringAnnotation(parent);
    ApplyTextSettings(*annotation, text, position, color, width, outlined, fill, filled);
    annotation->SetFont(font);
    annotation->SetDisplayStyle(1);
    return annotation;
}

// Replaces the font only when an older document was loaded. With schema 9, code 2 and size 14 the
// result is Times New Roman at 14; an unknown code such as 7 gives the default font, also at 14.
// From schema 10 on, the font read from "Font Object" stands and the legacy values are ignored.
void TextStringAnnotation::PostProcess(bool storing, uint32_t schema)
{
    if (storing || schema >= kTextFontObjectSchema)
        return;
    if (const char* face = LegacyTextFace(m_legacyFontCode))
        m_font.SetFace(face);
    else
        m_font = Font::DefaultFont();
    // The size comes last because assigning the default font above replaces the whole font,
    // including its size.
    m_font.SetSize(m_legacyFontSize);
}

void TextStringAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { DecoratedAnnotation::GetSetObjectProperties(archive); });
    // The derived kinds pass their calls down to this method, so the end of a loaded object is
    // reported to the archive here for them too, and they need no such step of their own.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading())
        archive.FinishObject(this);
}

void TextStringAnnotation::FinishLoading(unsigned schema)
{
    // The base finishes first. PostProcess is virtual, so for a callout this one call settles both
    // the font and the target.
    DecoratedAnnotation::FinishLoading(schema);
    PostProcess(false, schema);
}

void TextStringAnnotation::NormalDisplay(DisplayList3D& list)
{
    if (!annotation2d::ParentShows(*this))
        return;
    list.Add(TextStringPrimitive(GetLabel(), m_font, GetXY(), ShowsFrame(), annotation2d::DrawingColor(*this),
                                 annotation2d::PrimitiveWidth(GetLineWidth()), GetIsFilled(), GetFillColor(),
                                 GetOID()));
}

std::string TextStringAnnotation::GetPropertyAsString(const std::string& name) const
{
    return kTextShown.Text(*this, name, [&] { return DecoratedAnnotation::GetPropertyAsString(name); });
}

bool TextStringAnnotation::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kTextShown.Set(*this, name, value, [&] { return DecoratedAnnotation::SetPropertyFromString(name, value); });
}

ObjectProperty TextStringAnnotation::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kTextShown.Describe(*this, name, [&] { return DecoratedAnnotation::GetPropertyAsObjectProperty(name); });
}

int TextStringAnnotation::GetProperties(ObjectPropertyArray& properties) const
{
    DecoratedAnnotation::GetProperties(properties);
    return kTextShown.List(*this, properties);
}

// TextBoxAnnotation

const PropertyList<TextBoxAnnotation> TextBoxAnnotation::kProperties{NameMatch::Exact, {
    // Stored as is; a loaded width that is no number would reach the renderer, so it is dropped.
    prop::Field<&TextBoxAnnotation::m_boxWidth, float, prop::IsFiniteValue>("BoxWidth"),
}};

TextBoxAnnotation::TextBoxAnnotation()
{
    static const bool commonNameSet = (SetCommonName("Text Box"), true);
    (void)commonNameSet;
}

TextBoxAnnotation::TextBoxAnnotation(Object* parent) : TextStringAnnotation(parent) {}

std::string TextBoxAnnotation::GetCommonName() const
{
    return "Text Box";
}

std::unique_ptr<Base> TextBoxAnnotation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new TextBoxAnnotation(*this));
}

TextBoxAnnotation* TextBoxAnnotation::Create(Object* parent, const std::string& text, const Point2d& position,
                                             const Color& color, float width, bool outlined, const Color& fill,
                                             bool filled, const Font& font, float boxWidth)
{
    if (parent == nullptr)
        return nullptr;
    // Inside this class classType is that of the text box, so a callout given as the parent is not
    // reused either; it gets a new box under it.
    auto* box = parent->GetClassType() == classType ? static_cast<TextBoxAnnotation*>(parent)
                                                    : new TextBoxAnnotation(parent);
    ApplyTextSettings(*box, text, position, color, width, outlined, fill, filled);
    box->SetFont(font);
    box->SetBoxWidth(boxWidth);
    box->SetDisplayStyle(1);
    return box;
}

void TextBoxAnnotation::SetBoxWidth(float width)
{
    // The test is written as "at least zero" so that a value that is no number fails it too: 2.5
    // stays 2.5, while -3 and NaN both become 0.
    m_boxWidth = width >= 0.0f ? width : 0.0f;
}

void TextBoxAnnotation::NormalDisplay(DisplayList3D& list)
{
    if (!annotation2d::ParentShows(*this))
        return;
    list.Add(TextBoxPrimitive(m_boxWidth, IsSelected(), GetLabel(), GetFont(), GetXY(), ShowsFrame(),
                              annotation2d::DrawingColor(*this), annotation2d::PrimitiveWidth(GetLineWidth()),
                              GetIsFilled(), GetFillColor(), GetOID()));
}

void TextBoxAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    // The fallback is the text level, not the decorated base, so the font properties and the
    // end-of-load step there are still reached.
    kProperties.Visit(*this, archive, [&] { TextStringAnnotation::GetSetObjectProperties(archive); });
}

// TextCalloutAnnotation

const PropertyList<TextCalloutAnnotation> TextCalloutAnnotation::kProperties{NameMatch::Exact, {
    prop::Value("Target Object", [](const TextCalloutAnnotation& c) { return static_cast<Base*>(c.m_target); },
                [](TextCalloutAnnotation& c, Base* target) {
                    // Taken once the whole document is in place: the object may not be kept.
                    c.m_loadedTargetOid = target != nullptr ? target->GetOID() : 0u;
                    // The flag is raised even for a null target. That lets PostProcess tell a
                    // stored "no target", which clears the current one, from a stream without this
                    // property, which leaves the target as it is.
                    c.m_targetPending = true;
                }),
}};

TextCalloutAnnotation::TextCalloutAnnotation()
{
    static const bool commonNameSet = (SetCommonName("Text Callout"), true);
    (void)commonNameSet;
}

TextCalloutAnnotation::TextCalloutAnnotation(Object* parent) : TextBoxAnnotation(parent) {}

// A copy watches the source's target until DeepenShallowCopy points it at the target's copy,
// so that no copy ever holds a target it does not watch.
TextCalloutAnnotation::TextCalloutAnnotation(const TextCalloutAnnotation& other) : TextBoxAnnotation(other)
{
    // A target that no longer exists is not taken over. The pending load state is not copied
    // either, so a copy does not repeat its source's load step.
    if (other.WatchedTarget() != nullptr)
        SetTarget(other.m_target);
}

TextCalloutAnnotation::~TextCalloutAnnotation()
{
    // A registration left behind would make the target call TargetDeleted later with a pointer to
    // this destroyed callout.
    if (TreeNode* target = WatchedTarget())
        target->UnregisterAllEvents(this);
}

std::string TextCalloutAnnotation::GetCommonName() const
{
    return "Text Callout";
}

TreeNode* TextCalloutAnnotation::WatchedTarget() const
{
    // A target being destroyed (an ancestor deleting its children) is no Geometric any more but
    // still holds the registration; its identifier stays valid until its Base part goes.
    if (m_target == nullptr)
        return nullptr;
    auto* node = static_cast<TreeNode*>(static_cast<Object*>(m_target));
    // Identifier and address must both match. If target 57 is gone and a new object with
    // identifier 80 occupies its address, looking up 57 does not return that object, so the result
    // is null and the stale pointer is not used.
    return Base::GetObject(m_targetOid) == static_cast<Base*>(node) ? node : nullptr;
}

void TextCalloutAnnotation::SetTarget(Geometric* target)
{
    // Pointer and identifier change together because WatchedTarget compares them. No registration
    // is made or removed here: callers drop the old watch first and add the new one afterwards.
    m_target = target;
    m_targetOid = target != nullptr ? target->GetOID() : 0u;
}

void TextCalloutAnnotation::AddTargetDeletedEvent(TextCalloutAnnotation* callout, Geometric* target)
{
    if (callout == nullptr || target == nullptr)
        return;
    // The callout travels as the event's data, which is where TargetDeleted finds it again.
    target->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &TextCalloutAnnotation::TargetDeleted, false,
                          callout, nullptr);
}

void TextCalloutAnnotation::RemoveTargetDeletedEvent(TextCalloutAnnotation* callout, Geometric* target)
{
    if (callout == nullptr || target == nullptr)
        return;
    // The arguments repeat those of AddTargetDeletedEvent, so a change to one call has to be made
    // in the other. Callers check WatchedTarget first, since the target is dereferenced here.
    target->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &TextCalloutAnnotation::TargetDeleted, false,
                            callout, nullptr);
}

void TextCalloutAnnotation::DeleteSelf()
{
    // Only a callout that its parent holds is deleted; a free one belongs to whoever holds it.
    if (GetParent() == nullptr)
        return;
    SetParent(nullptr);
    if (GetParent() != nullptr) // the parent did not hold it
        return;
    // The callout is destroyed when this pointer leaves scope, so nothing after this line may use
    // its members. Detaching it above comes first, so that the parent no longer holds a child that
    // is about to go.
    std::unique_ptr<TextCalloutAnnotation> owned(this);
}

void TextCalloutAnnotation::TargetDeleted(Event& event)
{
    if (!event.CheckType(TreeNode::classType, TreeNode::NodeDeleted))
        return;
    auto* callout = static_cast<TextCalloutAnnotation*>(event.GetData());
    if (callout == nullptr)
        return;
    // The target is going: only its TreeNode part is left, and no registration of this callout
    // may stay on it.
    TreeNode* gone = event.GetTreeNode(true);
    if (gone != nullptr)
        gone->UnregisterAllEvents(callout);
    // With the target cleared, WatchedTarget returns null in the callout's destructor, which then
    // leaves the dying node alone. A callout that survives draws nothing from now on.
    callout->SetTarget(nullptr);
    // A target below its own callout is being deleted as the callout's child: deleting the
    // callout now would delete it a second time, so the callout only lets it go.
    if (gone != nullptr && gone->HasAncestor(callout))
        return;
    // The callout may no longer exist after this call, so it has to stay the last step.
    callout->DeleteSelf();
}

TextCalloutAnnotation* TextCalloutAnnotation::Create(Object* parent, const std::string& text, const Point2d& position,
                                                     const Color& color, float width, bool outlined,
                                                     const Color& fill, bool filled, const Font& font, float boxWidth,
                                                     Geometric* target)
{
    if (parent == nullptr || target == nullptr)
        return nullptr;
    auto* callout = parent->GetClassType() == classType ? static_cast<TextCalloutAnnotation*>(parent)
                                                        : new TextCalloutAnnotation(parent);
    ApplyTextSettings(*callout, text, position, color, width, outlined, fill, filled);
    callout->SetFont(font);
    callout->SetBoxWidth(boxWidth);
    callout->SetDisplayStyle(1);
    // A re-targeted callout stops watching its old target, whose deletion must not take it.
    if (callout->WatchedTarget() != nullptr)
        RemoveTargetDeletedEvent(callout, callout->m_target);
    // If the new target is the old one, its watch has just been removed and is added once more
    // below, so it ends with one registration rather than two.
    callout->SetTarget(target);
    AddTargetDeletedEvent(callout, target);
    return callout;
}

std::unique_ptr<Base> TextCalloutAnnotation::ShallowCopy() const
{
    // A callout without a target can be copied freely. Otherwise the target must be the copy's
    // root or lie below it: copying a tree that holds both succeeds, while copying with the
    // callout itself as the root and the target elsewhere returns null. A target already being
    // destroyed is refused when WatchedTarget no longer finds it.
    if (m_target != nullptr) {
        const TreeNode* root = GetCopyRoot();
        const TreeNode* target = WatchedTarget();
        if (root == nullptr || target == nullptr || (target != root && !target->HasAncestor(root)))
            return nullptr;
    }
    return std::unique_ptr<Base>(new TextCalloutAnnotation(*this));
}

void TextCalloutAnnotation::DeepenShallowCopy()
{
    TextBoxAnnotation::DeepenShallowCopy();
    // At this point the copy still refers to the source's target. It is remembered here, because
    // the next steps clear the member before the target's copy is looked up.
    Geometric* source = WatchedTarget() != nullptr ? m_target : nullptr;
    if (source != nullptr)
        RemoveTargetDeletedEvent(this, source);
    // Clearing before the lookup means that both early returns below leave the callout without a
    // target, instead of one that belongs to the source tree.
    SetTarget(nullptr);
    if (source == nullptr)
        return;
    // The copy made by this same copying, so a callout copied with its target follows the copy.
    auto* copy = dynamic_cast<Geometric*>(source->Copy());
    if (copy == nullptr)
        return;
    SetTarget(copy);
    AddTargetDeletedEvent(this, copy);
}

void TextCalloutAnnotation::PostProcess(bool storing, uint32_t schema)
{
    // The early return for newer schemas ends only the inherited font step; the target below is
    // settled for every schema.
    TextBoxAnnotation::PostProcess(storing, schema);
    if (storing || !m_targetPending)
        return;
    // Lowering the flag makes the step run once per loaded target, so a later call cannot replace
    // a target set in the meantime.
    m_targetPending = false;
    if (WatchedTarget() != nullptr)
        RemoveTargetDeletedEvent(this, m_target);
    // The previous target goes before the loaded one is looked up. If that lookup finds nothing,
    // the callout ends with no target and no watch.
    SetTarget(nullptr);
    // Only a Geometric is a target; anything else (or nothing) leaves the callout without one.
    auto* target = dynamic_cast<Geometric*>(Base::GetObject(m_loadedTargetOid));
    m_loadedTargetOid = 0;
    if (target == nullptr)
        return;
    SetTarget(target);
    AddTargetDeletedEvent(this, target);
}

void TextCalloutAnnotation::NormalDisplay(DisplayList3D& list)
{
    // The target is dereferenced below without the identifier check of WatchedTarget, so drawing
    // depends on TargetDeleted having cleared the pointer.
    if (m_target == nullptr || !annotation2d::ParentShows(*this))
        return;
    const Geometric* target = m_target;
    // A callout is drawn only while its target can be seen: an inactive or hidden target, or one
    // with display style 0, takes the callout off the display without changing the callout itself.
    if (!target->IsActive() || !target->IsVisible() || target->GetDisplayStyle() == 0)
        return;
    // The target's position is read anew at each display call, so the callout points to where the
    // target is at that moment; no position is stored in the callout.
    list.Add(TextCalloutPrimitive(target->GetXYZ(), GetBoxWidth(), IsSelected(), GetLabel(), GetFont(), GetXY(),
                                  ShowsFrame(), annotation2d::DrawingColor(*this),
                                  annotation2d::PrimitiveWidth(GetLineWidth()), GetIsFilled(), GetFillColor(),
                                  GetOID()));
}

void TextCalloutAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    // The chain runs from callout to box to text, so the target, the box width and the font are
    // handled in one pass.
    kProperties.Visit(*this, archive, [&] { TextBoxAnnotation::GetSetObjectProperties(archive); });
}

} // namespace Halcyne
