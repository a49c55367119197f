// One record of the process-wide element table: names, radii, weights, oxidation states and
// the display colour of one element. Only ElementFactory creates and changes elements; atoms
// point at the shared records.
#pragma once

#include "core/Color.h"
#include "datamodel/structure/elements/ElementType.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

namespace Halcyne {

class Element : public CObject {
public:
    ~Element() override = default;

    // One symmetric archive form: colour, name, symbol, type, atomic number, weight, exact mass,
    // the five states, their count, the common state, covalent and van der Waals radius.
    void Serialize(CArchive& ar) override;

    const std::string& GetName() const { return m_name; }
    const std::string& GetSymbol() const { return m_symbol; }
    ElementType GetType() const { return m_type; }
    int32_t GetAtomicNumber() const { return m_atomicNumber; }
    float GetAtomicWeight() const { return m_atomicWeight; }
    double GetExactMass() const { return m_exactMass; }
    Color GetColor() const { return m_color; }
    float GetVDWRadius() const { return m_vdwRadius; }
    float GetCovalentRadius() const { return m_covalentRadius; }
    // The radius used by distance bonding: 0 for the alkali, alkaline-earth, lanthanide and
    // actinide metals, so that they never bond by distance; else covalent radius x 1.15.
    float GetBondingRadius() const;
    int32_t GetCommonOxidationState() const { return m_commonOxidationState; }
    int32_t GetNumOxidationStates() const { return m_numOxidationStates; }
    // Copies the first GetNumOxidationStates() states into states; returns the count.
    int32_t GetOxidationStates(int32_t* states) const;
    bool GetUser() const { return m_user; }

    static constexpr int kMaxOxidationStates = 5;

private:
    friend class ElementFactory;
    friend struct ElementTestAccess;

    Element() = default;
    // A copy is a user element.
    Element(const Element& other);
    Element& operator=(const Element& other);

    void SetName(const char* name) { m_name = name; }
    void SetName(const std::string& name) { m_name = name; }
    void SetSymbol(const char* symbol) { m_symbol = symbol; }
    void SetSymbol(const std::string& symbol) { m_symbol = symbol; }
    void SetType(ElementType type) { m_type = type; }
    void SetAtomicNumber(int32_t number) { m_atomicNumber = number; }
    void SetAtomicWeight(float weight) { m_atomicWeight = weight; }
    void SetExactMass(double mass) { m_exactMass = mass; }
    void SetColor(const Color& color) { m_color = color; }
    void SetCommonOxidationState(int32_t state) { m_commonOxidationState = state; }
    // Copies n states (at most five) and sets the count to n.
    void SetOxidationStates(const int32_t* states, int32_t n);
    int32_t GetIthOxidationState(int index) const;
    void SetIthOxidationState(int index, int32_t state);
    void SetCovalentRadius(float radius) { m_covalentRadius = radius; }
    void SetVDWRadius(float radius) { m_vdwRadius = radius; }
    void SetUser(bool user) { m_user = user; }

    std::string m_name;
    std::string m_symbol;
    ElementType m_type = ElementUnknown;
    int32_t m_atomicNumber = 0;
    float m_atomicWeight = 0.0f;
    double m_exactMass = 0.0;
    Color m_color{0, 0, 0};
    int32_t m_oxidationStates[kMaxOxidationStates] = {0, 0, 0, 0, 0};
    int32_t m_numOxidationStates = 0;
    int32_t m_commonOxidationState = 0;
    float m_covalentRadius = 0.0f;
    float m_vdwRadius = 0.0f;
    bool m_user = false;
};

} // namespace Halcyne
