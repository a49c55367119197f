// Building the symmetry-elements list from the element store, and its texts.
#include "host/engine/SymmetryElementList.h"

#include "host/engine/PointGroupFormat.h"

namespace PointGroup {

// Turns the rows of an element store into named entries, then entries into cell texts and cells
// into one clipboard line. The store must already hold an analysis: a missing inversion file, or
// for a non-linear group a missing plane file, gives a status and no entries. What an axis row
// means is read from its length alone, since the rows carry no kind. Linear groups take a separate
// path with fixed placeholder names.
SymmetryElementList BuildElementList(const SymmetryElementStore& store, const std::string& groupName)
{
    SymmetryElementList list;
    if (!store.Exists(ElementFile::Inversion)) {
        list.status = PointGroupStatus::MissingElementFile;
        return list;
    }
    std::vector<SymmetryElementEntry>& entries = list.entries;
    if (store.HasInversion())
        entries.push_back({SymmetryElementKind::Inversion, "i", store.InversionCentre()});

    const std::vector<Vec3> axes = ReadAllAxes(store);
    const bool linear = groupName == "D*h" || groupName == "C*v";
    // Decided before the plane file is checked, so a linear group needs only the inversion file.
    // The first axis gives the direction of both C* and S*; without axes it is the zero vector.
    if (linear) {
        const Vec3 axis = axes.empty() ? Vec3{} : axes.front();
        entries.push_back({SymmetryElementKind::Rotation, "C*", axis});
        if (groupName == "D*h") {
            entries.push_back({SymmetryElementKind::Improper, "S*", axis});
            entries.push_back({SymmetryElementKind::Rotation, "*C2", {}});
        }
        entries.push_back({SymmetryElementKind::Reflection, "*Plane", {}});
        return list;
    }

    if (!store.Exists(ElementFile::ReflectionPlanes)) {
        list.status = PointGroupStatus::MissingElementFile;
        // The inversion entry may already be in the list; a failed result must not carry it.
        list.entries.clear();
        return list;
    }
    for (const Vec3& axis : axes) {
        // A row (0, 0, 3) has length 3 and becomes C3; a row (0, 0, 0.166667) gives 1 / 0.166667 =
        // 5.99999, which rounds to S6. Rounding is needed because the stored components hold only
        // six decimals.
        const double length = VecLength(axis);
        if (length > 1.0)
            entries.push_back({SymmetryElementKind::Rotation, "C" + FormatFixed(length, 0, -3), axis});
        else if (length == 0.0)
            entries.push_back({SymmetryElementKind::Rotation, "C*", axis});  // a single atom: any axis
        else
            entries.push_back({SymmetryElementKind::Improper, "S" + std::to_string(RoundHalfDown(1.0 / length)), axis});
    }
    int plane = 0;
    for (const Vec3& normal : store.Rows(ElementFile::ReflectionPlanes))
        entries.push_back({SymmetryElementKind::Reflection, "Plane" + std::to_string(++plane), normal});
    return list;
}

// Rotation and Improper share one English text, so there only the entry's name, C or S, tells them
// apart.
std::string ElementTypeText(SymmetryElementKind kind, bool chinese)
{
    switch (kind) {
    case SymmetryElementKind::Inversion: return chinese ? "反演中心" : "Invertion";
    case SymmetryElementKind::Rotation: return chinese ? "旋转对称轴" : "Rotations";
    case SymmetryElementKind::Improper: return chinese ? "旋转反映轴" : "Rotations";
    case SymmetryElementKind::Reflection: return chinese ? "反映面" : "Reflections";
    }
    return {};
}

// The cells follow the column order of kElementListColumns.
std::array<std::string, 5> ElementRowTexts(const SymmetryElementEntry& entry, bool chinese)
{
    return {ElementTypeText(entry.kind, chinese), entry.name, FormatFixed(entry.vector.x, 6),
            FormatFixed(entry.vector.y, 6), FormatFixed(entry.vector.z, 6)};
}

std::string ElementRowClipboardText(const std::array<std::string, 5>& cells)
{
    std::string text;
    for (const std::string& cell : cells) {
        text += cell;
        // The test also keeps the unsigned subtraction from wrapping. A cell of 9 gets 3 blanks;
        // one of 12 or more gets none and touches the next cell.
        if (cell.size() < 12)
            text.append(12 - cell.size(), ' ');
    }
    return text;
}

std::string ElementListCaption(const std::string& groupName, bool chinese)
{
    return (chinese ? "对称元素 - " : "Symmetry Elements - ") + groupName;
}

std::string ElementListCloseText(bool chinese) { return chinese ? "确定" : "OK"; }
std::string ElementListCopyText(bool chinese) { return chinese ? "复制" : "Copy"; }

}  // namespace PointGroup
