// Atom3d: construction, element and charges, sizes, chirality storage, hydrogen-bond roles,
// change events and persistence of the concrete atom.
#include "datamodel/structure/molecule/Atom3d.h"

#include "core/Rational.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Halcyne {

// Sizes are held in hundredths, so 100, 40 and 20 read back as 1.0, 0.4 and 0.2. The constructors
// copy these values into the new atom, so changing a default later leaves existing atoms as they
// are.
uint8_t Atom3d::m_CPKScaleDefault = 100;
uint8_t Atom3d::m_ballSizeDefault = 40;
uint8_t Atom3d::m_stickRadiusDefault = 20;

HALCYNE_IMPLEMENT_CLASS(Atom3d, Atom)

uint8_t Atom3d::ScaleToByte(float scale, uint8_t old)
{
    // NaN has to be caught before the cast, because clamp lets it through and converting it to an
    // integer is undefined.
    const float percent = scale * 100.0f;
    if (std::isnan(percent))
        return old;
    // Input outside the byte is pinned rather than wrapped: 3.0 becomes 300, is stored as 255 and
    // reads back as 2.55, while a negative scale becomes 0.
    return static_cast<uint8_t>(std::nearbyint(std::clamp(percent, 0.0f, 255.0f)));
}

Atom3d::Atom3d()
    : m_CPKScale(m_CPKScaleDefault), m_ballSize(m_ballSizeDefault), m_stickRadius(m_stickRadiusDefault)
{
    // The static local makes the name registration run once, when the first atom is
    // default-constructed.
    static const bool commonNameSet = (SetCommonName("Atom"), true);
    (void)commonNameSet;
    // What SetElement does, less what a new atom cannot need: it holds no "nLP" and no one is
    // registered on it, so its notification would only mark it modified. Every loaded atom
    // comes through here before its stored element replaces this one.
    m_element = ElementFactory::GetElementFactory()->FindElementByType(ElementUnknown);
    SetModified();
}

// Leaves m_element null. The public constructors delegate here and then call InitNew, which
// supplies the element, colour and hybridization.
Atom3d::Atom3d(Object* parent)
    : EventMaskLevel(parent), m_CPKScale(m_CPKScaleDefault), m_ballSize(m_ballSizeDefault),
      m_stickRadius(m_stickRadiusDefault)
{
}

// Both atoms point to the same Element, which neither deletes. The members are copied directly, so
// no element-changed event is raised.
Atom3d::Atom3d(const Atom3d& other)
    : EventMaskLevel(other), m_hybridization(other.m_hybridization), m_CPKScale(other.m_CPKScale),
      m_ballSize(other.m_ballSize), m_stickRadius(other.m_stickRadius), m_charge(other.m_charge),
      m_element(other.m_element)
{
    LevelMask() = other.LevelMask();
}

Atom3d::Atom3d(Object* parent, const Element* element)
    : Atom3d(parent)
{
    InitNew(element);
}

Atom3d::Atom3d(Object* parent, ElementType type)
    : Atom3d(parent)
{
    InitNew(ElementFactory::GetElementFactory()->FindElementByType(type));
}

Atom3d::Atom3d(Object* parent, const char* symbol)
    : Atom3d(parent)
{
    InitNew(ElementFactory::GetElementFactory()->FindElement(symbol ? symbol : ""));
}

Atom3d::~Atom3d() = default;

std::unique_ptr<Base> Atom3d::ShallowCopy() const
{
    // The copy constructor is protected, so make_unique could not call it; hence the plain new.
    return std::unique_ptr<Base>(new Atom3d(*this));
}

// Runs inside the constructors, where virtual calls stop at Atom3d: a derived class's overrides of
// SetElement, SetHybridization or SetCharge are not reached from here.
void Atom3d::InitNew(const Element* element)
{
    SetDisplayStyle(1);
    SetElement(element);
    // Must follow SetElement, since the colour is taken from the element just set.
    if (m_element)
        SetColor(m_element->GetColor());
    SetHybridization(Sp3);
    SetCharge(0.0);
}

// These getters also answer while no element is set, with empty text, zero or ElementUnknown, so
// callers need no null check of their own.
std::string Atom3d::GetElementName() const { return m_element ? m_element->GetName() : std::string(); }
ElementType Atom3d::GetElementType() const { return m_element ? m_element->GetType() : ElementUnknown; }
int Atom3d::GetAtomicNumber() const { return m_element ? m_element->GetAtomicNumber() : 0; }
std::string Atom3d::GetElementSymbol() const { return m_element ? m_element->GetSymbol() : std::string(); }
float Atom3d::GetVDWRadius() const { return m_element ? m_element->GetVDWRadius() : 0.0f; }
float Atom3d::GetCovalentRadius() const { return m_element ? m_element->GetCovalentRadius() : 0.0f; }
float Atom3d::GetBondingRadius() const { return m_element ? m_element->GetBondingRadius() : 0.0f; }
float Atom3d::GetMass() const { return m_element ? m_element->GetAtomicWeight() : 0.0f; }

// Other SetElement overloads end here. The stored "nLP" goes with the old element, and the event
// comes last so that listeners see the finished change. The colour is not touched; callers that
// want the new element's colour set it themselves.
void Atom3d::SetElement(const Element* element)
{
    m_element = element;
    if (HasUserProperties() && HasProperty("nLP"))
        RemoveProperty("nLP");
    DoNotify(Atom3d::classType, kElementChangedEvent);
}

void Atom3d::SetElement(ElementType type)
{
    SetElement(ElementFactory::GetElementFactory()->FindElementByType(type));
}

void Atom3d::SetElement(const std::string& symbol)
{
    SetElement(ElementFactory::GetElementFactory()->FindElement(symbol));
}

void Atom3d::SetCharge(double charge)
{
    // The charge is kept in single precision, so GetCharge may return a value slightly different
    // from the one passed in.
    m_charge = static_cast<float>(charge);
    DoNotify(Object::classType, Object::UserPropertySet, "Partial Charge");
}

Rational Atom3d::GetFormalCharge() const
{
    int32_t numerator = 0, denominator = 0;
    // Both halves must be present; a lone numerator or denominator counts as no charge.
    if (!GetProperty("_NFC", numerator) || !GetProperty("_DFC", denominator))
        return Rational(0, 1);
    // The pair comes from files as well (a MOL charge, a document's properties): one that no
    // 16-bit fraction holds is no charge, rather than an exception in whoever asks.
    try {
        return Rational(numerator, denominator);
    } catch (const std::overflow_error&) {
        return Rational(0, 1);
    }
}

void Atom3d::SetFormalCharge(const Rational& charge)
{
    SetFormalCharge(charge.GetNumerator(), charge.GetDenominator());
}

void Atom3d::SetFormalCharge(int numerator, int denominator)
{
    // Only the pair 0 and 0 removes the properties. A neutral charge given as 0/1 is stored as
    // such, and GetFormalCharge returns zero in both cases.
    if (numerator == 0 && denominator == 0) {
        RemoveProperty("_NFC");
        RemoveProperty("_DFC");
    } else {
        SetProperty("_NFC", static_cast<int32_t>(numerator), 0);
        SetProperty("_DFC", static_cast<int32_t>(denominator), 0);
    }
    DoNotify(Atom3d::classType, kFormalChargeChangedEvent);
}

void Atom3d::SetHybridization(HybridizationType hybridization)
{
    // PerceiveNow is replaced by the perceived type before the store, so that request value never
    // reaches m_hybridization from here.
    m_hybridization = static_cast<uint8_t>(hybridization == PerceiveNow ? PerceiveHybridization() : hybridization);
    DoNotify(Object::classType, Object::UserPropertySet);
}

Atom::Chirality Atom3d::GetChirality(bool recalculate)
{
    // An atom without exactly four bonds, or with two or more hydrogens such as a CH2 carbon, is
    // answered at once; any stored chirality stays unchanged.
    if (GetNumBonds() != 4 || GetNumHydrogens() > 1)
        return NotStereoCenter;
    int32_t stored = 0;
    GetProperty("Chirality", stored);
    if (recalculate) {
        const Chirality c = CalculateChirality();
        // Writes only on a difference, so recalculating an unchanged centre does not set the
        // property again.
        if (c != stored)
            SetChirality(c);
        return c;
    }
    // A stored 0 is ChiralityUndetermined and leads to a calculation, whose result is returned
    // without being stored here.
    return stored != 0 ? static_cast<Chirality>(stored) : CalculateChirality();
}

void Atom3d::SetChirality(Chirality chirality)
{
    // The two marks go to a property of their own, so marking an atom does not overwrite its R or
    // S.
    if (chirality == ChiralityMarkStar || chirality == ChiralityMarkQuery)
        SetChiralityExt(chirality);
    else
        SetProperty("Chirality", static_cast<int32_t>(chirality), 0);
}

void Atom3d::SetChiralityExt(Chirality chirality)
{
    if (chirality == ChiralityMarkStar || chirality == ChiralityMarkQuery)
        SetProperty("ChiralityPlus", static_cast<int32_t>(chirality), 0);
}

bool Atom3d::IsHeteroatom() const
{
    const ElementType type = GetElementType();
    return type == ElementOxygen || type == ElementNitrogen || type == ElementSulfur || type == ElementPhosphorus;
}

bool Atom3d::IsHBondDonor() const
{
    // A hydrogen is the donor itself when it is active and its first neighbour is O, N, S or P.
    if (GetElementType() == ElementHydrogen) {
        if (GetNumBonds() < 1 || !IsActive())
            return false;
        const Bondable* first = GetAttached(0);
        return first && first->IsA(Atom::classType) && static_cast<const Atom*>(first)->IsHeteroatom();
    }
    if (!IsHeteroatom())
        return false;
    // Hydrogens still lacking count as present, so a structure drawn without them still shows its
    // donors.
    if (GetNumHydrogensToAdd() >= 1)
        return true;
    for (int i = 0; i < GetNumBonds(); ++i) {
        const Bondable* other = GetAttached(i);
        // The first hydrogen found decides. An active one already answers as donor in the branch
        // above, so the heavy atom stands in only for an inactive one.
        if (other && other->IsA(Atom::classType)
            && static_cast<const Atom*>(other)->GetElementType() == ElementHydrogen)
            return !other->IsActive();
    }
    return false;
}

bool Atom3d::IsHBondAcceptor() const
{
    if (GetNumBonds() == 0)
        return false;
    switch (GetElementType()) {
    case ElementOxygen: case ElementSulfur: case ElementPhosphorus:
        return GetNumLonePairs() > 0;
    case ElementFluorine: case ElementChlorine: case ElementBromine: case ElementIodine:
        return true;
    case ElementNitrogen:
        break;
    default:
        return false;
    }
    if (GetNumLonePairs() <= 0)
        return false;
    // A nitrogen with fewer than three bonds and lacking hydrogens together accepts, as in
    // pyridine (2 + 0). So does one perceived as sp3 or not stored as sp2.
    if (GetNumHydrogensToAdd() + GetNumBonds() < 3 || PerceiveHybridization() == Sp3 || GetHybridization() != Sp2)
        return true;
    // What remains is an sp2 nitrogen with three or more positions. A single bond to an sp2
    // neighbour rules it out, as in an amide. The test relies on GetAttached(i) being the far end
    // of GetBond(i).
    for (int i = 0; i < GetNumBonds(); ++i) {
        const Bondable* other = GetAttached(i);
        if (other && other->IsA(Atom::classType)
            && static_cast<const Atom*>(other)->PerceiveHybridization() == Sp2
            && GetBond(i)->GetType() == Bond::Single)
            return false;
    }
    return true;
}

// Persistence in the document format: six properties after the atom's bases.

const PropertyList<Atom3d> Atom3d::kProperties{NameMatch::IgnoreCase, {
    prop::Value("Element", [](const Atom3d& a) { return static_cast<int32_t>(a.GetElementType()); },
          [](Atom3d& a, int32_t type) { a.SetElement(static_cast<ElementType>(type)); }),
    prop::Field<&Atom3d::m_hybridization>("Hybridization"),
    prop::Field<&Atom3d::m_charge>("Charge"),
    prop::Field<&Atom3d::m_CPKScale>("CPKScale"),
    prop::Field<&Atom3d::m_ballSize>("BallSize"),
    prop::Field<&Atom3d::m_stickRadius>("StickRadius"),
}};

void Atom3d::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Atom::GetSetObjectProperties(archive); });
}

// The older class-library form: after the bondable part, element, hybridization, charge and
// the three size bytes (the stick radius only from object schema 2 on).
void Atom3d::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Atom::Serialize(ar);
        // The order and the 32-bit width of the first two values must match the reading below,
        // although the hybridization is a byte in memory.
        ar << static_cast<int32_t>(GetElementType()) << static_cast<int32_t>(m_hybridization) << m_charge
           << m_CPKScale << m_ballSize << m_stickRadius;
        return;
    }
    Atom::Serialize(ar);
    // Keeps the colour as it stands after the base part is read, to be set again once SetElement
    // has run.
    const Color color = GetColor();
    int32_t type = 0, hybridization = 0;
    ar >> type >> hybridization >> m_charge >> m_CPKScale >> m_ballSize;
    // For schema 1 the stick radius keeps the value the constructor gave it.
    if (ar.GetObjectSchema() > 1)
        ar >> m_stickRadius;
    SetElement(static_cast<ElementType>(type));
    // Assigned directly, so loading neither perceives the hybridization nor sends its
    // notification.
    m_hybridization = static_cast<uint8_t>(hybridization);
    SetColor(color);
}


} // namespace Halcyne
