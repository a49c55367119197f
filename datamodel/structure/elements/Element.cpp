// Element records: copies, oxidation states, bonding radius and the archive form.
#include "datamodel/structure/elements/Element.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace Halcyne {

// Copies and archives the data of one element and derives its bonding radius. The copy constructor
// goes through the assignment operator, which marks its target as a user element; Serialize also
// commits by assignment and therefore has to put the old mark back. The oxidation states live in a
// fixed array of five beside a separate count, and the accessors limit a count or index to that
// array.
Element::Element(const Element& other)
    : CObject(other)
{
    *this = other;
}

Element& Element::operator=(const Element& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_symbol = other.m_symbol;
        m_type = other.m_type;
        m_atomicNumber = other.m_atomicNumber;
        m_atomicWeight = other.m_atomicWeight;
        m_exactMass = other.m_exactMass;
        m_color = other.m_color;
        std::copy(std::begin(other.m_oxidationStates), std::end(other.m_oxidationStates), m_oxidationStates);
        m_numOxidationStates = other.m_numOxidationStates;
        m_commonOxidationState = other.m_commonOxidationState;
        m_covalentRadius = other.m_covalentRadius;
        m_vdwRadius = other.m_vdwRadius;
    }
    // Set even on self-assignment and whatever flag other has; a caller that wants a built-in
    // record must clear it afterwards.
    m_user = true;
    return *this;
}

float Element::GetBondingRadius() const
{
    const int z = m_atomicNumber;
    switch (z) {
    case 3: case 4: case 11: case 12: case 19: case 20:
    case 37: case 38: case 55: case 56: case 87: case 88:
        return 0.0f;
    default:
        break;
    }
    if ((z >= 57 && z <= 70) || (z >= 89 && z <= 102))
        return 0.0f;
    // A covalent radius of 0.8 gives 0.92.
    return m_covalentRadius * 1.15f;
}

int32_t Element::GetOxidationStates(int32_t* states) const
{
    const int32_t n = std::clamp(m_numOxidationStates, 0, kMaxOxidationStates);
    std::copy(m_oxidationStates, m_oxidationStates + n, states);
    return n;
}

void Element::SetOxidationStates(const int32_t* states, int32_t n)
{
    n = std::clamp(n, 0, kMaxOxidationStates);
    // Slots past n are zeroed so that no earlier state lingers: the two states 2 and 3 leave 2, 3,
    // 0, 0, 0.
    for (int i = 0; i < kMaxOxidationStates; ++i)
        m_oxidationStates[i] = i < n ? states[i] : 0;
    m_numOxidationStates = n;
}

// The limit is the array, not the count, so slots past the count can be read too; outside the
// array the result is 0.
int32_t Element::GetIthOxidationState(int index) const
{
    return index >= 0 && index < kMaxOxidationStates ? m_oxidationStates[index] : 0;
}

// Leaves the count alone and ignores an index outside the array.
void Element::SetIthOxidationState(int index, int32_t state)
{
    if (index >= 0 && index < kMaxOxidationStates)
        m_oxidationStates[index] = state;
}

void Element::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_color;
        ar << m_name << m_symbol;
        ar << static_cast<int32_t>(m_type) << m_atomicNumber << m_atomicWeight << m_exactMass;
        // All five slots are written whatever the count, because reading takes five back.
        for (int32_t state : m_oxidationStates)
            ar << state;
        ar << m_numOxidationStates << m_commonOxidationState << m_covalentRadius << m_vdwRadius;
        return;
    }
    // Read into a scratch record so that a damaged stream leaves this one as it was.
    Element read;
    int32_t type = 0;
    ar >> read.m_color;
    ar >> read.m_name >> read.m_symbol;
    ar >> type >> read.m_atomicNumber >> read.m_atomicWeight >> read.m_exactMass;
    for (int32_t& state : read.m_oxidationStates)
        ar >> state;
    ar >> read.m_numOxidationStates >> read.m_commonOxidationState >> read.m_covalentRadius
       >> read.m_vdwRadius;
    // Checked before the assignment below, so a bad count throws while this record is still
    // untouched.
    if (read.m_numOxidationStates < 0 || read.m_numOxidationStates > kMaxOxidationStates)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    read.m_type = static_cast<ElementType>(type);
    const bool user = m_user;
    *this = read;
    m_user = user;
}

} // namespace Halcyne
