// The periodic table's layout, text colour rule, focus tracking and picker title.
#include "control/styles/PeriodicTableModel.h"

#include "datamodel/structure/elements/ElementFactory.h"

#include <iterator>

using namespace PeriodicLayout;

namespace {

// Places the element buttons in dialog units and turns button identifiers into elements from the
// factory. ElementButtonRect sends two runs of fourteen atomic numbers to rows of their own and
// lets PlaceInTable find period and column for the rest. TrackFocus drops repeated identifiers and
// reports a change through OnFocusElementChanged, which the picker overrides to rebuild its title;
// SelectElement uses the same override after storing the choice.
constexpr int kPeriodRowY[7] = {29, 44, 59, 73, 88, 103, 118};
constexpr int kLanthanideRowY = 134;
constexpr int kActinideRowY = 149;

int ElementColumnX(int column)
{
    return 10 + 15 * (column - 1);
}

// Period (1 to 7) and column (1 to 18) of an atomic number outside the two extra rows.
void PlaceInTable(int z, int& period, int& column)
{
    // Entry period - 1 is the first atomic number of a period, and the final 119 stops the search
    // for z up to 118. For z = 26 the loop ends at period 4, offset 26 - 19 = 7, column 8.
    constexpr int kPeriodStart[8] = {1, 3, 11, 19, 37, 55, 87, 119};
    period = 1;
    while (z >= kPeriodStart[period])
        ++period;
    const int offset = z - kPeriodStart[period - 1];
    if (period == 1) {
        column = z == 1 ? 1 : 18;
    } else if (period <= 3) {
        // Offsets from 2 on jump the ten empty columns: z = 5 has offset 2 and lands in column 13.
        column = offset < 2 ? offset + 1 : offset + 11;
    } else if (period <= 5) {
        column = offset + 1;
    } else {
        // Caesium, barium, lanthanum in column 3, then hafnium onwards from column 4 (the
        // fourteen that follow lanthanum sit in the extra row); the same for period 7.
        column = offset < 3 ? offset + 1 : offset - 14 + 1;
    }
}

const GroupHeading kGroupHeadings[] = {
    {"Group", {4, 8, 30, 8}},
    {"IA", {10, 18, 14, 8}},     {"IIA", {25, 33, 14, 8}},   {"IIIB", {40, 63, 14, 8}},
    {"IVB", {55, 63, 14, 8}},    {"VB", {70, 63, 14, 8}},    {"VIB", {85, 63, 14, 8}},
    {"VIIB", {100, 63, 14, 8}},  {"VIII", {130, 63, 14, 8}}, {"IB", {160, 63, 14, 8}},
    {"IIB", {175, 63, 14, 8}},   {"IIIA", {190, 33, 14, 8}}, {"IVA", {205, 33, 14, 8}},
    {"VA", {220, 33, 14, 8}},    {"VIA", {235, 33, 14, 8}},  {"VIIA", {250, 33, 14, 8}},
    {"0", {265, 18, 14, 8}},
};

} // namespace

bool IsElementButtonId(int id)
{
    return id - kFirstElementId >= 0 && id - kFirstElementId < kElementCount;
}

DialogRect ElementButtonRect(int index)
{
    const int z = index + 1;
    // Both extra rows start in column 5, so z = 58 gets x = 10 + 15 * 4 = 70.
    if (z >= 58 && z <= 71)
        return {ElementColumnX(z - 58 + 5), kLanthanideRowY, kButtonSize, kButtonSize};
    if (z >= 90 && z <= 103)
        return {ElementColumnX(z - 90 + 5), kActinideRowY, kButtonSize, kButtonSize};
    int period = 0;
    int column = 0;
    PlaceInTable(z, period, column);
    return {ElementColumnX(column), kPeriodRowY[period - 1], kButtonSize, kButtonSize};
}

const GroupHeading* GroupHeadings(int& count)
{
    count = static_cast<int>(std::size(kGroupHeadings));
    return kGroupHeadings;
}

bool UsesWhiteText(const Halcyne::Color& color)
{
    return (0.30 * color.GetR() + 0.59 * color.GetG() + 0.11 * color.GetB()) / 765.0 < 0.15;
}

PeriodicTableModel::PeriodicTableModel(const Halcyne::ElementFactory* factory) : m_factory(factory) {}

const Halcyne::Element* PeriodicTableModel::ElementOfButton(int id) const
{
    if (m_factory == nullptr || !IsElementButtonId(id))
        return nullptr;
    return m_factory->FindElementByType(static_cast<Halcyne::ElementType>(id - kFirstElementId + 1));
}

void PeriodicTableModel::TrackFocus(int id)
{
    if (!IsElementButtonId(id))
        id = 0;
    if (id == m_focused)
        return;
    // The hook runs before m_focused is updated, so an override that calls GetFocusedControl still
    // sees the previous identifier.
    OnFocusElementChanged(ElementOfButton(id));
    m_focused = id;
}

ChangeElementModel::ChangeElementModel(const Halcyne::ElementFactory* factory) : PeriodicTableModel(factory) {}

void ChangeElementModel::SelectElement(int id)
{
    // The choice must be stored first because the title is built from m_chosen. Passing null drops
    // the bracketed focus name until TrackFocus sees another change.
    m_chosen = ElementOfButton(id);
    OnFocusElementChanged(nullptr);
}

void ChangeElementModel::OnFocusElementChanged(const Halcyne::Element* element)
{
    m_title = m_chosen != nullptr ? std::string("Change Element To ") + m_chosen->GetName() : std::string(kTitle);
    if (element != nullptr && element != m_chosen)
        m_title += " (" + element->GetName() + ")";
}
