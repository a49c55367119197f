// The persisted-property list, the property bag and the exchange.
#include "control/core/PropertyExchange.h"

#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/settings/ProfileStore.h"
#include "control/settings/ViewerSettings.h"

#include <array>
#include <cmath>

namespace {

using K = Variant::Kind;
using Ctl = CqvxVeskCtrl;
using IF = CqvxVeskCtrl::ImportFlag;

// Saves and loads the control's persistent properties through one table that pairs each stored
// name with a getter, a setter and a rule for when to apply. DoPropExchange walks the table in
// both directions: saving writes each getter's value to the bag, loading coerces the stored value
// to the row's kind and calls the setter only if the value differs enough. The same table, less
// its first row, lets a caller note the properties before a file load and put them back
// afterwards. Version and print document id travel in the bag beside the table.
constexpr double kLineWidthTolerance = 0.01;
// Must stay equal to the dispid of the LockInput row, because RestoreLoadKeptProperties finds the
// row to skip by this number.
constexpr int32_t kLockInputDispid = 75;

// This and the three helpers below drop the conversion's success result and start from zero or
// false. The setters can afford that because the exchange coerces a value to the row's kind first,
// and a restore passes back what the row's own getter gave.
bool B(const Variant& v)
{
    bool b = false;
    v.ToBool(b);
    return b;
}

int32_t I(const Variant& v)
{
    int32_t i = 0;
    v.ToInt(i);
    return i;
}

double D(const Variant& v)
{
    double d = 0.0;
    v.ToDouble(d);
    return d;
}

uint32_t C(const Variant& v)
{
    uint32_t c = 0;
    v.ToColor(c);
    return c;
}

// A getter and setter of an import flag.
template <IF flag>
constexpr PersistedProperty ImportFlagProperty(const char* name, int32_t dispid)
{
    // The flag is a template argument, so the lambdas capture nothing and can convert to plain
    // function pointers like those of the other rows.
    return {name, dispid, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetImportFlag(flag)); },
            [](Ctl& c, const Variant& v) { c.SetImportFlag(flag, B(v)); }, ApplyRule::WhenDifferent};
}

// Source must stay first: the note and restore functions skip it by position, and a load sets it
// before all other rows. The size is written out, so a new row needs the 27 raised as well. The
// Source setter reads the text member directly and so relies on a String variant. ShowContextMenu
// goes through static functions, so its value is not held per control.
const std::array<PersistedProperty, 27> kPersisted = {{
    {"Source", 1, K::String, [](const Ctl& c) { return Variant::FromString(c.GetSource()); },
     [](Ctl& c, const Variant& v) { c.SetSource(v.text); }, ApplyRule::WhenDifferent},
    {"Mouse", 2, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetMouse()); },
     [](Ctl& c, const Variant& v) { c.SetMouse(I(v)); }, ApplyRule::WhenDifferent},
    {"BackColor", 3, K::Color, [](const Ctl& c) { return Variant::FromColor(c.GetBackColor()); },
     [](Ctl& c, const Variant& v) { c.SetBackColor(C(v)); }, ApplyRule::WhenDifferent},
    {"LightColor", 4, K::Color, [](const Ctl& c) { return Variant::FromColor(c.GetLightColor()); },
     [](Ctl& c, const Variant& v) { c.SetLightColor(C(v)); }, ApplyRule::WhenDifferent},
    {"DepthCue", 5, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetDepthCue()); },
     [](Ctl& c, const Variant& v) { c.SetDepthCue(B(v)); }, ApplyRule::WhenDifferent},
    {"FastRender", 6, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetFastRender()); },
     [](Ctl& c, const Variant& v) { c.SetFastRender(B(v)); }, ApplyRule::WhenDifferent},
    {"Projection", 7, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetProjection()); },
     [](Ctl& c, const Variant& v) { c.SetProjection(I(v)); }, ApplyRule::WhenDifferent},
    {"GraphicsQuality", 8, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetGraphicsQuality()); },
     [](Ctl& c, const Variant& v) { c.SetGraphicsQuality(I(v)); }, ApplyRule::WhenDifferent},
    {"SplitStereo", 9, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetSplitStereo()); },
     [](Ctl& c, const Variant& v) { c.SetSplitStereo(I(v)); }, ApplyRule::WhenDifferent},
    {"StereoAngle", 10, K::Double, [](const Ctl& c) { return Variant::FromDouble(c.GetStereoAngle()); },
     [](Ctl& c, const Variant& v) { c.SetStereoAngle(D(v)); }, ApplyRule::WhenDifferent},
    {"ShowContextMenu", 11, K::Bool, [](const Ctl&) { return Variant::FromBool(Ctl::GetEnableContextMenu()); },
     [](Ctl&, const Variant& v) { Ctl::SetEnableContextMenu(B(v)); }, ApplyRule::WhenDifferent},
    {"SelectionMode", 12, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetSelection()); },
     [](Ctl& c, const Variant& v) { c.SetSelection(I(v)); }, ApplyRule::WhenDifferent},
    {"Spin", 13, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetSpin()); },
     [](Ctl& c, const Variant& v) { c.SetSpin(B(v)); }, ApplyRule::WhenDifferent},
    {"LineWidth", 14, K::Double, [](const Ctl& c) { return Variant::FromDouble(c.GetLineWidth()); },
     [](Ctl& c, const Variant& v) { c.SetLineWidth(D(v)); }, ApplyRule::WhenLineWidthMoved},
    ImportFlagProperty<IF::Convert2Dto3D>("Convert2Dto3D", 15),
    ImportFlagProperty<IF::AutoAddHydrogens>("AutoAddHydrogens", 16),
    ImportFlagProperty<IF::DisplayUnitCell>("DisplayUnitCell", 17),
    ImportFlagProperty<IF::UseAtomChargesFromFile>("UseAtomChargesFromFile", 18),
    ImportFlagProperty<IF::UsePDBSecondaryStruct>("UsePDBSecondaryStruct", 19),
    ImportFlagProperty<IF::PerceiveAromaticity>("PerceiveAromaticity", 20),
    {"Animate", 21, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetAnimate()); },
     [](Ctl& c, const Variant& v) { c.SetAnimate(B(v)); }, ApplyRule::WhenDifferent},
    {"AnimationPeriod", 22, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetAnimationPeriod()); },
     [](Ctl& c, const Variant& v) { c.SetAnimationPeriod(I(v)); }, ApplyRule::WhenDifferent},
    {"HideModel", 23, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetHideModel()); },
     [](Ctl& c, const Variant& v) { c.SetHideModel(B(v)); }, ApplyRule::WhenDifferent},
    {"AtomDefaultStyle", 72, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetAtomDefaultStyle()); },
     [](Ctl& c, const Variant& v) { c.SetAtomDefaultStyle(I(v)); }, ApplyRule::WhenDifferent},
    {"ProteinDefaultStyle", 73, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetProteinDefaultStyle()); },
     [](Ctl& c, const Variant& v) { c.SetProteinDefaultStyle(I(v)); }, ApplyRule::WhenDifferent},
    {"DNADefaultStyle", 74, K::Int32, [](const Ctl& c) { return Variant::FromInt(c.GetDNADefaultStyle()); },
     [](Ctl& c, const Variant& v) { c.SetDNADefaultStyle(I(v)); }, ApplyRule::WhenDifferent},
    {"LockInput", 75, K::Bool, [](const Ctl& c) { return Variant::FromBool(c.GetLockInput()); },
     [](Ctl& c, const Variant& v) { c.SetLockInput(B(v)); }, ApplyRule::WhenDifferent},
}};

// Expects both values already in the row's kind, since the line-width rule reads doubleValue
// directly. With a current width of 1.0, a stored 1.005 is ignored and a stored 1.02 is applied; a
// NaN fails the comparison and is ignored too.
bool ShouldApply(const PersistedProperty& p, const Variant& stored, const Variant& current)
{
    if (p.rule == ApplyRule::WhenLineWidthMoved)
        return std::fabs(stored.doubleValue - current.doubleValue) >= kLineWidthTolerance;
    return !(stored == current);
}

} // namespace

// An absent name gives nullopt, which callers can tell apart from a stored variant of kind Empty.
std::optional<Variant> PropertyBag::Read(const std::string& name) const
{
    for (const auto& [key, value] : m_entries) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// Overwrites in place, so a name keeps its first position and has one entry however often it is
// written.
void PropertyBag::Write(const std::string& name, const Variant& value)
{
    for (auto& [key, stored] : m_entries) {
        if (key == name) {
            stored = value;
            return;
        }
    }
    m_entries.emplace_back(name, value);
}

std::span<const PersistedProperty> PersistedProperties()
{
    return kPersisted;
}

// The pointer leads into the static table, so it stays valid and is not the caller's to free; an
// unknown id such as 24 gives null.
const PersistedProperty* FindPersistedProperty(int32_t dispid)
{
    for (const PersistedProperty& p : kPersisted) {
        if (p.dispid == dispid)
            return &p;
    }
    return nullptr;
}

// A failed conversion becomes nullopt rather than a zero, so the exchange can leave a property
// alone instead of overwriting it with a default.
std::optional<Variant> CoerceTo(const Variant& value, Variant::Kind kind)
{
    switch (kind) {
    case K::Bool: {
        bool b = false;
        return value.ToBool(b) ? std::optional(Variant::FromBool(b)) : std::nullopt;
    }
    case K::Int32: {
        int32_t i = 0;
        return value.ToInt(i) ? std::optional(Variant::FromInt(i)) : std::nullopt;
    }
    case K::Float: {
        float f = 0.0f;
        return value.ToFloat(f) ? std::optional(Variant::FromFloat(f)) : std::nullopt;
    }
    case K::Double: {
        double d = 0.0;
        return value.ToDouble(d) ? std::optional(Variant::FromDouble(d)) : std::nullopt;
    }
    case K::Color: {
        uint32_t c = 0;
        return value.ToColor(c) ? std::optional(Variant::FromColor(c)) : std::nullopt;
    }
    case K::String: {
        std::string s;
        return value.ToString(s) ? std::optional(Variant::FromString(std::move(s))) : std::nullopt;
    }
    // Nothing can be converted to Empty, so asking for it counts as a failure.
    case K::Empty:
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<Variant> NoteLoadKeptProperties(const CqvxVeskCtrl& control)
{
    std::vector<Variant> noted;
    // subspan(1) leaves out Source, so noted[0] belongs to Mouse and the list holds 26 values in
    // table order.
    for (const PersistedProperty& p : std::span(kPersisted).subspan(1))
        noted.push_back(p.get(control));
    return noted;
}

void RestoreLoadKeptProperties(CqvxVeskCtrl& control, const std::vector<Variant>& noted)
{
    const auto kept = std::span(kPersisted).subspan(1);
    // Values are matched by position alone, so the list must come from NoteLoadKeptProperties; a
    // shorter list restores just the rows it covers.
    for (std::size_t i = 0; i < kept.size() && i < noted.size(); ++i) {
        // LockInput was put back by LoadNewFile itself.
        if (kept[i].dispid == kLockInputDispid)
            continue;
        // Compares with plain equality, without the line-width tolerance, so a width that moved
        // from 1.0 to 1.005 is put back. Unchanged rows skip their setter and whatever work it
        // does.
        if (!(kept[i].get(control) == noted[i]))
            kept[i].set(control, noted[i]);
    }
}

void CqvxVeskCtrl::DoPropExchange(PropertyBag& bag, bool loading)
{
    SetReadyState(kReadyLoading);
    // The profile is null until InitInstance has run, and the viewer settings are then left as
    // they are. This happens on saving as well as loading, before any row is read.
    if (CProfileStore* profile = GetControlApp().GetProfile())
        ViewerSettings::LoadFromRegistry(*profile);

    if (loading) {
        // A stored set of another major version is converted: its names are read the same.
        (void)bag.Read(kVersionKey);
    } else {
        bag.Write(kVersionKey, Variant::FromInt(kPersistedVersion));
    }

    for (const PersistedProperty& p : kPersisted) {
        // Read inside the loop, so on loading it reflects what the setters of earlier rows have
        // already changed.
        const Variant current = p.get(*this);
        if (!loading) {
            bag.Write(p.storedName, current);
            continue;
        }
        const std::optional<Variant> stored = bag.Read(p.storedName);
        // A name missing from the bag keeps the property's present value; no default is put in its
        // place.
        if (!stored.has_value())
            continue;
        const std::optional<Variant> value = CoerceTo(*stored, p.kind);
        if (value.has_value() && ShouldApply(p, *value, current))
            p.set(*this, *value);
    }

    if (loading) {
        const std::optional<Variant> stored = bag.Read(kPrintDocumentKey);
        int32_t id = 0;
        // A missing entry and one that does not convert to an integer both end as id 0, so an id
        // from an earlier load does not linger.
        if (stored.has_value() && stored->ToInt(id))
            SetPrintDocumentId(id);
        else
            SetPrintDocumentId(0);
    } else {
        // Saving clears the control's own print id, while the bag receives the id of the current
        // document for a later load to pick up.
        SetPrintDocumentId(0);
        bag.Write(kPrintDocumentKey, Variant::FromInt(GetDocumentId()));
    }
    SetReadyState(kReadyLoaded);
}

void CqvxVeskCtrl::OnResetState()
{
    // With no entries in the bag, every table row keeps its value; the load still rereads the
    // viewer settings if there is a profile, sets the print document id to 0 and takes the ready
    // state through loading to loaded.
    PropertyBag empty;
    DoPropExchange(empty, true);
}
