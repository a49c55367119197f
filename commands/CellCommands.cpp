// The crystal cell commands.
#include "commands/CellCommands.h"

#include "commands/CommandText.h"
#include "commands/TextFormWords.h"
#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Halcyne::Cell3d;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Point3d;
using Halcyne::TreeRoot;
namespace textform = Halcyne::textform;

namespace {

// Looks the cell up afresh on each run, so a command holds no pointer into the document. A null
// document, a document without a root and a tree without a cell all come back as null, which lets
// callers test the result alone.
Cell3d* FirstCellOf(const ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    Halcyne::DescendentIterator it(root, Cell3d::classType, false);
    return static_cast<Cell3d*>(it.GetNext());
}

// Reads three words as absolute values with a fallback and an upper bound; false when a word
// is missing.
bool ReadCellTriple(std::string& text, double fallback, double most, float out[3])
{
    // Each word read is taken off the caller's string, so a second call carries on where this one
    // stopped.
    for (int i = 0; i < 3; ++i) {
        const std::string word = textform::NextWord(text);
        if (word.empty())
            return false;
        double v = fallback;
        if (textform::ReadReal(word, v))
            v = std::fabs(v);
        // The bound applies after the sign is dropped: with a limit of 180, "-200" becomes 200 and
        // then 180. An infinite limit leaves large values as they are.
        out[i] = static_cast<float>(std::min(v, most));
    }
    return true;
}

} // namespace

// CmdCellParameters

CmdCellParameters::CmdCellParameters(const Point3d& angles, const Point3d& lengths, bool keepFractional)
    : m_length{float(lengths.GetX()), float(lengths.GetY()), float(lengths.GetZ())},
      m_angle{float(angles.GetX()), float(angles.GetY()), float(angles.GetZ())}, m_keepFractional(keepFractional)
{
}

std::unique_ptr<CmdCellParameters> CmdCellParameters::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    float lengths[3];
    float angles[3];
    // The order matters: the first call consumes the three lengths and leaves the angles at the
    // front of the text. With five words the second call fails and no command is made. Words after
    // the sixth are not looked at.
    if (!ReadCellTriple(rest, 10.0, HUGE_VAL, lengths) || !ReadCellTriple(rest, 90.0, 180.0, angles))
        return nullptr;
    // The constructor takes angles before lengths, the reverse of the text. Both are Point3d, so a
    // swap would still compile.
    return std::make_unique<CmdCellParameters>(Point3d(angles[0], angles[1], angles[2]),
                                               Point3d(lengths[0], lengths[1], lengths[2]), true);
}

std::unique_ptr<Command> CmdCellParameters::Copy() const
{
    return std::make_unique<CmdCellParameters>(*this);
}

bool CmdCellParameters::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    if (Cell3d* cell = FirstCellOf(doc)) {
        // Taken into a local before SetGeometry, because afterwards the cell only yields the new
        // matrix.
        Halcyne::Matrix3x3 toFrac = cell->GetCartToFrac(); // the old geometry keeps fractions
        if (!cell->SetGeometry(m_length, m_angle)) {
            SetErrorMessage(kBadGeometryMessage);
            return false;
        }
        cell->SetFixFractional(m_keepFractional);
        // Example along one axis of a right-angled cell: an atom at 5 in a length of 10 has
        // fraction 0.5. If the length becomes 20, the old matrix keeps 0.5 and the atom moves to
        // 10, while the new matrix gives 0.25 and it stays at 5.
        if (!m_keepFractional)
            toFrac = cell->GetCartToFrac(); // the new one keeps Cartesian positions
        // Only style 0 is replaced; a style already chosen survives the change.
        if (cell->GetDisplayStyle() == 0)
            cell->SetDisplayStyle(1);
        cell->UpdateASU(toFrac);
        return true;
    }
    // The geometry is tried on a cell outside the tree, so that a refused one leaves nothing.
    auto cell = std::make_unique<Cell3d>();
    if (!cell->SetGeometry(m_length, m_angle)) {
        SetErrorMessage(kBadGeometryMessage);
        return false;
    }
    cell->SetFixFractional(m_keepFractional);
    if (cell->GetDisplayStyle() == 0)
        cell->SetDisplayStyle(1);
    // Ownership must leave the unique_ptr before the root takes over, or the cell would be deleted
    // at the end of this function while still in the tree.
    Cell3d* placed = cell.release();
    placed->SetParent(root); // owned by the root from here
    // The model goes into the cell in its order.
    for (int i = root->GetNumChildren() - 1; i >= 0; --i) {
        // Going backwards while inserting at index 0 keeps the order: A, B, C go in as C, then B
        // before it, then A. It also keeps the indices still to be visited valid as children leave
        // the root. The new cell is itself a child by now and must be skipped, or it would become
        // its own parent.
        Halcyne::TreeNode* child = root->GetChild(i);
        if (child != placed)
            child->SetParentAt(placed, 0);
    }
    placed->Build(placed->GetBuildInfo()); // no atoms to build is no failure: the cell is there
    return true;
}

// CmdCellPreferences

std::unique_ptr<CmdCellPreferences> CmdCellPreferences::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    std::string words[6];
    for (std::string& word : words) {
        word = textform::NextWord(rest);
        if (word.size() >= textform::kMaxWordLength)
            return nullptr;
    }
    const std::string& packing = words[0];
    // Holds for an empty or unrecognized packing word too.
    int32_t hint = Halcyne::SymBuildAsymmetricOnly;
    if (Halcyne::cmdtext::EqualsNoCase(packing, "default"))
        hint = Halcyne::SymBuildDefault;
    else if (Halcyne::cmdtext::EqualsNoCase(packing, "onecell"))
        hint = Halcyne::SymBuildUnitCell;
    else if (Halcyne::cmdtext::EqualsNoCase(packing, "original"))
        hint = Halcyne::SymBuildNoPacking;
    // As a scanf of "%s%lf%s%d%d%d": the fields after one that does not read keep their defaults.
    double tolerance = 0.001;
    bool bonding = false;
    int counts[3] = {1, 1, 1};
    // Once reading turns false it stays false. For "onecell 0.01 true 2 x 3" the counts end as 2,
    // 1, 1: "x" does not read, so the 3 after it is never tried.
    bool reading = !packing.empty() && textform::ReadReal(words[1], tolerance);
    if (reading && !words[2].empty())
        bonding = Halcyne::cmdtext::EqualsNoCase(words[2], "true");
    else
        reading = false;
    for (int i = 0; i < 3 && reading; ++i)
        reading = textform::ReadClampedInt(words[3 + i], 1, 9, counts[i]);
    // Clamped after reading, so a tolerance of 0.9 becomes 0.5 and does not stop the later fields.
    tolerance = std::clamp(tolerance, 0.0001, 0.5);
    return std::make_unique<CmdCellPreferences>(
        Halcyne::CellBuildInfo(hint, tolerance, bonding, Halcyne::LatticeOffset(counts[0], counts[1], counts[2])));
}

std::unique_ptr<Command> CmdCellPreferences::Copy() const
{
    return std::make_unique<CmdCellPreferences>(*this);
}

bool CmdCellPreferences::Do(ChemDoc* doc)
{
    Cell3d* cell = FirstCellOf(doc);
    if (cell == nullptr)
        return false;
    cell->Build(m_info); // nothing to rebuild is no failure
    return true;
}

// CmdCellSpacegroup

std::unique_ptr<CmdCellSpacegroup> CmdCellSpacegroup::Create(const char* text)
{
    std::string rest = text != nullptr ? text : "";
    const std::string name = textform::NextWord(rest);
    const std::string setting = textform::NextWord(rest);
    // Only word length is checked here; whether the group exists is decided when the command runs.
    if (name.size() >= textform::kMaxWordLength || setting.size() >= textform::kMaxWordLength)
        return nullptr;
    return std::make_unique<CmdCellSpacegroup>(name, setting);
}

std::unique_ptr<Command> CmdCellSpacegroup::Copy() const
{
    return std::make_unique<CmdCellSpacegroup>(*this);
}

bool CmdCellSpacegroup::Do(ChemDoc* doc)
{
    Cell3d* cell = FirstCellOf(doc);
    if (cell == nullptr)
        return false;
    // Loading an unknown group would fall back to P1 and rebuild the crystal in it.
    if (!Halcyne::Symmetry::IsKnownSpaceGroup(m_name, m_setting)) {
        SetErrorMessage("Unknown space group \"" + m_name + "\"");
        return false;
    }
    if (!cell->AttachSpaceGroup(m_name, m_setting))
        return false;
    // Rebuilds with the cell's stored settings, so a new group leaves the packing, tolerance and
    // counts chosen earlier in force. It has to follow the attach to use the new group.
    cell->Build(cell->GetBuildInfo());
    return true;
}
