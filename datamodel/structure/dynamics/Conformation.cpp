// Conformation: stored values, applying, drawing in place of the reference, bond torsions,
// copying and persistence.
#include "datamodel/structure/dynamics/Conformation.h"

#include "core/Matrix4x4.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/dynamics/ReferenceRecord.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <unordered_set>

namespace Halcyne {

// Keeps an alternative set of positions, occupancies and isotropic displacements for the atoms
// under a reference object, and moves them between its own arrays, the atoms, drawings and
// documents. The shared ReferenceRecord in m_record gives the arrays their meaning, because it
// translates between atoms or bonds and indices. Values enter from the atoms, the setters, a bond
// rotation or a stream, and reach the atoms through ApplyConformationToReference. Drawing borrows
// the reference: its state is saved, replaced, drawn and put back in that order. When properties
// are loaded, the arrays are filled first and the record is attached at the end, in PostProcess.
HALCYNE_IMPLEMENT_CLASS(Conformation, Object)

namespace {

// The hint bit that AddDrawnPositions tests on the reference and on each node below it before
// taking points from them.
constexpr uint8_t kConformationDrawingHint = 1;

// The class test comes first because the cast is unchecked. The answer comes from the virtual
// Is2D, so a derived class can decide it differently from the stored flag.
bool IsTwoDConformation(const Object& child)
{
    return child.IsA(Conformation::classType) && static_cast<const Conformation&>(child).Is2D();
}

// Molecules ask their children through this when they are asked Has2D.
const bool kTwoDHookSet = (Molecule::isTwoDConformation = &IsTwoDConformation, true);

// For a size of 3 the indices 0 to 2 pass, while -1 and 3 are refused; with an empty array nothing
// passes. Callers rely on the refusal of -1, which GetAtomIndex gives for a null atom or a missing
// record.
bool ConformationIndexInRange(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// A per-atom value (occupancy, displacement); absent for an index out of range.
double ConformationValueAt(const std::vector<float>& values, int index, double absent)
{
    return ConformationIndexInRange(index, values.size()) ? values[static_cast<std::size_t>(index)] : absent;
}

// The value is narrowed to float here, so reading it back as a double can differ slightly from
// what was passed in.
void SetConformationValueAt(std::vector<float>& values, int index, double value)
{
    if (ConformationIndexInRange(index, values.size()))
        values[static_cast<std::size_t>(index)] = static_cast<float>(value);
}

// A stored per-atom value (kept as a double) into its place; out of range it is dropped.
void LoadConformationValue(std::vector<float>& values, PropertyArchive& archive)
{
    // The array must already have its size when an element arrives, since an index past the end is
    // dropped and does not make the array grow.
    double value = 0.0;
    if (archive.GetValue(value))
        SetConformationValueAt(values, archive.GetArrayIndex(), value);
}

// Restores the process-wide notification switch, also when drawing fails.
class ConformationNotifyRestorer {
public:
    ConformationNotifyRestorer() : m_saved(TreeNode::GetEventNotify()) {}
    // A copy would write the saved setting back a second time, at the end of its own life, so
    // copying is ruled out.
    ConformationNotifyRestorer(const ConformationNotifyRestorer&) = delete;
    ConformationNotifyRestorer& operator=(const ConformationNotifyRestorer&) = delete;
    ~ConformationNotifyRestorer() { TreeNode::SetEventNotify(m_saved); }
    bool Saved() const { return m_saved; }

private:
    bool m_saved;
};

// The reference and its descendants in pre-order, skipping conformations.
std::vector<TreeNode*> ConformationReferenceNodes(TreeNode* reference)
{
    std::vector<TreeNode*> nodes;
    std::vector<TreeNode*> stack{reference};
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        // Skipping a conformation also skips its descendants, because they are not pushed. The
        // reference itself is kept whatever its class.
        if (node != reference && node->IsA(Conformation::classType))
            continue;
        nodes.push_back(node);
        // Children are pushed last to first so that the first is popped next. With children A and
        // B the stack holds B, A; A and its descendants come out before B, which gives the
        // pre-order.
        for (int i = node->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
    return nodes;
}

// The selection and visibility of the reference's objects (and the selection of its ancestors,
// which unselecting a child also clears), to be put back after drawing.
struct ConformationReferenceState {
    std::vector<TreeNode*> nodes;
    std::vector<TreeNode*> ancestors;
    std::unordered_set<const TreeNode*> selected;
    std::unordered_set<const TreeNode*> visible;

    explicit ConformationReferenceState(TreeNode* reference) : nodes(ConformationReferenceNodes(reference))
    {
        // Runs from the direct parent up to the root. Only the selection of these nodes is
        // recorded, as Prepare does not touch their visibility.
        for (TreeNode* up = reference->GetParent(); up != nullptr; up = up->GetParent())
            ancestors.push_back(up);
        for (TreeNode* node : ancestors)
            if (node->IsSelected())
                selected.insert(node);
        for (TreeNode* node : nodes) {
            if (node->IsSelected())
                selected.insert(node);
            if (node->IsVisible())
                visible.insert(node);
        }
    }

    // A selected conformation draws everything selected; an unselected one keeps only the
    // atoms' selection. Everything is drawn visible.
    void Prepare(bool drawSelected) const
    {
        for (TreeNode* node : nodes) {
            if (drawSelected) {
                // Nodes already in the wanted state are left alone, here and in the visibility
                // step below, so nothing is selected or shown twice.
                if (!node->IsSelected())
                    node->Select(false);
            } else if (node->IsSelected() && !node->IsA(Atom::classType)) {
                node->UnSelect(false);
            }
            if (!node->IsVisible())
                node->SetVisible(false);
        }
    }

    // Unselecting first: unselecting a node also unselects its parent.
    void Restore() const
    {
        // Removes the selection that Prepare added. This can clear parents that were selected
        // before the drawing, so the next loop has to follow it. For example, with a selected
        // molecule and an unselected atom, unselecting the atom clears the molecule too, and the
        // next loop selects the molecule again.
        for (TreeNode* node : nodes)
            if (node->IsSelected() && selected.count(node) == 0)
                node->UnSelect(false);
        // Ancestors are included because their selection may have been cleared along with a
        // child's, although they are not drawn or prepared here.
        for (const auto* group : {&ancestors, &nodes})
            for (TreeNode* node : *group)
                if (!node->IsSelected() && selected.count(node) != 0)
                    node->Select(false);
        for (TreeNode* node : nodes) {
            const bool wasVisible = visible.count(node) != 0;
            if (node->IsVisible() != wasVisible) {
                if (wasVisible)
                    node->SetVisible(false);
                else
                    node->SetInvisible(false);
            }
        }
    }
};

// The values of the covered atoms, taken from and put back into the atoms.
struct ConformationAtomValues {
    // The three arrays share the atom index of the record and are sized to the atom count at the
    // start of the drawing.
    std::vector<float> displacements;
    std::vector<float> occupancies;
    Point3d::Array positions;
};

} // namespace

// Construction

Conformation::Conformation() = default;

// Passing the reference to Object makes the new conformation its child. The values are copied only
// if attaching gave a record; otherwise the three arrays stay empty and the getters answer with
// their defaults.
Conformation::Conformation(Object* reference, bool is2D) : Object(reference), m_is2D(is2D)
{
    SetDisplayStyle(1);
    if (reference != nullptr) {
        m_record = ReferenceRecord::AttachConformation(reference, this);
        if (m_record != nullptr)
            ApplyReferenceToConformation();
    }
}

// The use flags start cleared; the copy joins the source's reference.
Conformation::Conformation(const Conformation& other)
    : Object(other), m_displacements(other.m_displacements), m_occupancies(other.m_occupancies),
      m_positions(other.m_positions), m_is2D(other.m_is2D)
{
    if (Object* reference = other.GetReference())
        m_record = ReferenceRecord::AttachConformation(reference, this);
}

Conformation::~Conformation()
{
    // The record must not keep a pointer to a conformation that is gone, so the link is given up
    // before the members are destroyed.
    Detach();
}

// The field is cleared before the record is told, so a call that comes back to this object
// meanwhile finds no reference. Calling it again is harmless to the field, and the record's
// function is then handed null.
void Conformation::Detach()
{
    ReferenceRecord* record = m_record;
    m_record = nullptr;
    ReferenceRecord::DetachConformation(record, this);
}

Conformation& Conformation::operator=(const Conformation& other)
{
    // Indices of different references belong to different atoms, so an assignment across
    // references is ignored without an error. Two conformations without a reference do not assign
    // either, since null is refused before the comparison. The Object part, such as the colour, is
    // left as it was on success too.
    if (this == &other || GetReference() == nullptr || GetReference() != other.GetReference())
        return *this;
    m_displacements = other.m_displacements;
    m_occupancies = other.m_occupancies;
    m_positions = other.m_positions;
    m_useColor = other.m_useColor;
    m_useColorScheme = other.m_useColorScheme;
    m_useDisplayStyle = other.m_useDisplayStyle;
    m_is2D = other.m_is2D;
    return *this;
}

void Conformation::DestroyInvalidated(Conformation* conformation)
{
    if (conformation == nullptr)
        return;
    // Ownership decides the course: a parentless conformation stays alive for its caller, without
    // its reference, and must not be deleted here.
    if (conformation->TreeNode::GetParent() == nullptr) {
        conformation->Detach();
        return;
    }
    // The parent has to let go before the deletion below, or the tree and the unique_ptr would
    // both own the object. The destructor then detaches it from the record.
    conformation->SetParent(nullptr); // hands it back; the tree owned it until now
    std::unique_ptr<Conformation> owned(conformation);
}

Object* Conformation::GetReference() const
{
    return m_record != nullptr ? m_record->GetReference() : nullptr;
}

void Conformation::SetConformationReference(Object* reference)
{
    // Null is ignored and keeps the present link. For another object the old record is left before
    // the new one is joined; the arrays are not resized or refilled.
    if (reference == nullptr)
        return;
    Detach();
    m_record = ReferenceRecord::AttachConformation(reference, this);
}

bool Conformation::ValidateReference(Object* candidate) const
{
    // More atoms than positions are accepted, fewer are not: 10 positions fit a candidate with 12
    // atoms, but not one with 9, where the last position would have no atom.
    return candidate != nullptr &&
           static_cast<std::size_t>(candidate->GetNumDescendents(Atom::classType)) >= m_positions.size();
}

// Atoms and bonds

int Conformation::GetAtomCount() const
{
    return m_record != nullptr ? m_record->GetAtomCount() : 0;
}

Atom* Conformation::GetAtom(int index) const
{
    return m_record != nullptr ? m_record->GetAtom(index) : nullptr;
}

int Conformation::GetAtomIndex(const Atom* atom) const
{
    return m_record != nullptr && atom != nullptr ? m_record->GetAtomIndex(atom) : -1;
}

int Conformation::GetBondCount() const
{
    return m_record != nullptr ? m_record->GetBondCount() : 0;
}

Bond* Conformation::GetBond(int index) const
{
    return m_record != nullptr ? m_record->GetBond(index) : nullptr;
}

int Conformation::GetBondIndex(const Bond* bond) const
{
    return m_record != nullptr && bond != nullptr ? m_record->GetBondIndex(bond) : -1;
}

// Stored values: an index must lie below the atom count and below the array's length (a loaded
// conformation may hold fewer values than its reference has atoms).

Point3d Conformation::GetPosition(int index) const
{
    // The atom count is 0 without a reference, so even a stored position is then answered as the
    // origin. The origin can also be a real position, so a caller who must tell the two apart has
    // to check the index first.
    if (index >= GetAtomCount() || !ConformationIndexInRange(index, m_positions.size()))
        return Point3d(0, 0, 0);
    return m_positions[static_cast<std::size_t>(index)];
}

Point3d Conformation::GetPosition(const Atom* atom) const
{
    return atom != nullptr ? GetPosition(GetAtomIndex(atom)) : Point3d(0, 0, 0);
}

void Conformation::SetPosition(int index, const Point3d& position)
{
    if (index < GetAtomCount() && ConformationIndexInRange(index, m_positions.size()))
        m_positions[static_cast<std::size_t>(index)] = position;
}

void Conformation::SetPosition(const Atom* atom, const Point3d& position)
{
    if (atom != nullptr)
        SetPosition(GetAtomIndex(atom), position);
}

void Conformation::GetPositions(Point3d::Array& positions) const
{
    // Hands out the whole array, which may be shorter or longer than the atom count. Passing the
    // conformation's own array leaves it untouched.
    if (&positions != &m_positions)
        positions = m_positions;
}

double Conformation::GetOccupancy(int index) const
{
    // The length of the array is the only bound here, unlike for positions, so a value can be read
    // by index even while no reference is attached.
    return ConformationValueAt(m_occupancies, index, 1.0);
}

double Conformation::GetOccupancy(const Atom* atom) const
{
    return atom != nullptr ? GetOccupancy(GetAtomIndex(atom)) : 1.0;
}

void Conformation::SetOccupancy(int index, double value)
{
    SetConformationValueAt(m_occupancies, index, value);
}

void Conformation::SetOccupancy(const Atom* atom, double value)
{
    // The atom is turned into an index by the record; without a record that is -1 and the value is
    // dropped.
    if (atom != nullptr)
        SetOccupancy(GetAtomIndex(atom), value);
}

double Conformation::GetIsotropicDisplacement(int index) const
{
    return ConformationValueAt(m_displacements, index, 0.0);
}

double Conformation::GetIsotropicDisplacement(const Atom* atom) const
{
    return atom != nullptr ? GetIsotropicDisplacement(GetAtomIndex(atom)) : 0.0;
}

void Conformation::SetIsotropicDisplacement(int index, double value)
{
    SetConformationValueAt(m_displacements, index, value);
}

void Conformation::SetIsotropicDisplacement(const Atom* atom, double value)
{
    if (atom != nullptr)
        SetIsotropicDisplacement(GetAtomIndex(atom), value);
}

void Conformation::ApplyReferenceToConformation()
{
    const int count = GetAtomCount();
    const auto n = static_cast<std::size_t>(count);
    // The defaults are filled in first, so a slot whose atom is null holds displacement 0,
    // occupancy 1 and the origin and not a value from before. Sizing to the atom count also
    // discards values beyond it.
    m_displacements.assign(n, 0.0f);
    m_occupancies.assign(n, 1.0f);
    m_positions.assign(n, Point3d(0, 0, 0));
    for (int i = 0; i < count; ++i) {
        const Atom* atom = GetAtom(i);
        if (atom == nullptr)
            continue;
        const auto at = static_cast<std::size_t>(i);
        m_displacements[at] = atom->GetIsotropicDisplacement();
        m_occupancies[at] = atom->GetOccupancy();
        m_positions[at] = atom->GetXYZ();
    }
}

// Touches only the atoms there are values for, and of those only the values held.
void Conformation::ApplyConformationToReference() const
{
    const int count = GetAtomCount();
    for (int i = 0; i < count; ++i) {
        Atom* atom = GetAtom(i);
        if (atom == nullptr)
            continue;
        const auto at = static_cast<std::size_t>(i);
        // The arrays are tested separately because loading sizes them separately. With 12 atoms,
        // 10 positions and 12 occupancies, atoms 10 and 11 get their occupancy but keep their
        // coordinates.
        if (at < m_displacements.size())
            atom->SetIsotropicDisplacement(m_displacements[at]);
        if (at < m_occupancies.size())
            atom->SetOccupancy(m_occupancies[at]);
        if (at < m_positions.size())
            atom->SetXYZ(m_positions[at]);
    }
}

// Bond rotation

bool Conformation::IsBondRotatable(int bondIndex) const
{
    // The record holds the list of atoms that turn with a bond; an empty list means the bond
    // cannot be rotated.
    return m_record != nullptr && m_record->GetMovingAtomCount(bondIndex) > 0;
}

void Conformation::IncrementBondTorsion(int bondIndex, double degrees)
{
    if (m_record == nullptr)
        return;
    const Bond* bond = GetBond(bondIndex);
    const int n = m_record->GetMovingAtomCount(bondIndex);
    if (bond == nullptr || n == 0)
        return;
    // The first moving atom is taken as the bond's end on the turning side, and the other end of
    // the bond becomes the fixed one. The comparison with atom 1 settles which end that is.
    const Atom* moving = GetAtom(m_record->GetMovingAtomIndex(bondIndex, 0));
    if (moving == nullptr)
        return;
    const TreeNode* atom1 = bond->GetAtom1();
    const Object* fixedEnd = atom1 == moving ? bond->GetAtom2() : bond->GetAtom1();
    if (fixedEnd == nullptr || !fixedEnd->IsA(Atom::classType))
        return;
    // The axis comes from the stored positions, not from the atoms, so successive rotations build
    // on each other without changing the reference. Fixed point and axis are copied before the
    // loop, which overwrites positions. With the fixed end at (0, 0, 0) and the moving end at (0,
    // 0, 2), an atom at (1, 0, 3) turned by 180 degrees goes to (-1, 0, 3), while the moving end
    // lies on the axis and stays.
    const Point3d fixedPoint = GetPosition(static_cast<const Atom*>(fixedEnd));
    const Point3d axis = GetPosition(moving) - fixedPoint;
    Matrix4x4 rotation;
    rotation.SetRotation(axis, fixedPoint, degrees);
    for (int k = 0; k < n; ++k) {
        const int index = m_record->GetMovingAtomIndex(bondIndex, k);
        Point3d p = GetPosition(index);
        rotation.Transform(p);
        // Goes through the virtual setter, so a derived class that overrides SetPosition sees each
        // moved atom.
        SetPosition(index, p);
    }
}

// Display flags

void Conformation::ApplyColor(bool use)
{
    // Switches only whether DisplayReference uses this conformation's own colour; the colour
    // itself is not changed.
    m_useColor = use;
}

void Conformation::ApplyColorScheme(bool use)
{
    m_useColorScheme = use;
}

void Conformation::ApplyDisplayStyle(bool use)
{
    m_useDisplayStyle = use;
}

// Drawing

void Conformation::Display(DisplayList3D& list)
{
    // Without a reference there is nothing to draw, so the Object drawing is not entered at all.
    if (GetReference() != nullptr)
        Object::Display(list);
}

// Draws the reference's objects at this conformation's values, then puts the reference back as
// it was: values, selection and visibility. Notification is off except while the values are
// applied, and the caller's setting is restored however the drawing ends.
void Conformation::NormalDisplay(DisplayList3D& list)
{
    ConformationNotifyRestorer notify;
    TreeNode::SetEventNotify(false);
    Object* reference = GetReference();
    if (reference == nullptr)
        return;

    // The atoms' present values must be read before ApplyConformationToReference overwrites them,
    // as they exist nowhere else during the drawing.
    ConformationAtomValues saved;
    const int count = GetAtomCount();
    saved.displacements.resize(static_cast<std::size_t>(count));
    saved.occupancies.resize(static_cast<std::size_t>(count));
    saved.positions.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (const Atom* atom = GetAtom(i)) {
            const auto at = static_cast<std::size_t>(i);
            saved.displacements[at] = atom->GetIsotropicDisplacement();
            saved.occupancies[at] = atom->GetOccupancy();
            saved.positions[at] = atom->GetXYZ();
        }
    }
    // The state has to be recorded before Prepare changes selection and visibility. This
    // conformation is not among the prepared nodes when it lies under the reference, so its own
    // selection serves to choose between the two ways of drawing.
    const ConformationReferenceState state(reference);
    state.Prepare(IsSelected());

    TreeNode::SetEventNotify(notify.Saved());
    ApplyConformationToReference();
    TreeNode::SetEventNotify(false);

    // The drawing may destroy nothing, but the record is looked up again all the same.
    DisplayReference(GetReference(), list);

    // Atoms are fetched again by index and tested for null, not kept as pointers from before the
    // drawing.
    for (int i = 0; i < count; ++i) {
        if (Atom* atom = GetAtom(i)) {
            const auto at = static_cast<std::size_t>(i);
            atom->SetIsotropicDisplacement(saved.displacements[at]);
            atom->SetOccupancy(saved.occupancies[at]);
            atom->SetXYZ(saved.positions[at]);
        }
    }
    state.Restore();
}

// The replacement values while the use flags are set are this conformation's own colour, colour
// scheme and display style.
void Conformation::DisplayReference(Object* reference, DisplayList3D& list)
{
    if (reference == nullptr)
        return;
    // The reference's values are read before any of them is replaced. The own scheme is set before
    // the own colour, so that an explicit colour has the last word.
    const Color color = reference->GetColor();
    const std::string scheme = reference->GetColorScheme();
    const int style = reference->GetDisplayStyle();
    if (m_useColorScheme)
        reference->SetColorScheme(GetColorScheme());
    if (m_useColor)
        reference->SetColor(GetColor());
    if (m_useDisplayStyle)
        reference->SetDisplayStyle(GetDisplayStyle());

    // The reference's children are drawn, not the reference itself. Conformations among them are
    // skipped, since this one is usually such a child and would otherwise be drawn from within its
    // own drawing.
    for (int i = 0; i < reference->GetNumChildren(); ++i) {
        Object* child = reference->GetChild(i);
        if (child != nullptr && !child->IsA(Conformation::classType))
            child->DisplayAll(list, false);
    }

    if (m_useDisplayStyle)
        reference->SetDisplayStyle(style);
    if (m_useColorScheme)
        reference->SetColorScheme(scheme);
    // The colour is put back last, and also when only the scheme was replaced, so a colour that
    // changed along with the scheme does not remain.
    if (m_useColor || m_useColorScheme)
        reference->SetColor(color);
}

// The positions a drawing of this conformation would give as pick dots: every drawn placed
// object under the reference, atoms at this conformation's positions (everything is drawn
// visible, as NormalDisplay does).
void Conformation::AddDrawnPositions(Point3d::Array& points) const
{
    Object* reference = GetReference();
    // Nothing is appended when the conformation is not displayed or the reference lacks the
    // drawing hint. Points already in the array are kept in every case.
    if (reference == nullptr || !CheckDisplayed() || !reference->CheckHint(kConformationDrawingHint))
        return;
    std::vector<TreeNode*> stack;
    for (int i = reference->GetNumChildren() - 1; i >= 0; --i) {
        TreeNode* child = reference->TreeNode::GetChild(i);
        // A child without the hint is left out together with its whole subtree; the same holds
        // further down.
        if (!child->IsA(Conformation::classType) && (child->GetHints() & kConformationDrawingHint) != 0)
            stack.push_back(child);
    }
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        if (!node->IsA(Object::classType))
            continue;
        const auto* object = static_cast<const Object*>(node);
        // An object that fails this test gives no point, but its children are still visited below.
        if (object->IsA(Geometric3d::classType) && object->IsActive() && object->GetDisplayStyle() != 0 &&
            !object->IsClipped()) {
            const int index = object->IsA(Atom::classType) ? GetAtomIndex(static_cast<const Atom*>(object)) : -1;
            // Atoms with a stored position use it; other placed objects, and atoms beyond the
            // stored positions, have index -1 or one out of range and give their own coordinates.
            points.push_back(ConformationIndexInRange(index, m_positions.size()) ? m_positions[static_cast<std::size_t>(index)]
                                                                : static_cast<const Geometric3d*>(object)->GetXYZ());
        }
        for (int i = node->GetNumChildren() - 1; i >= 0; --i) {
            TreeNode* child = node->GetChild(i);
            if ((child->GetHints() & kConformationDrawingHint) != 0)
                stack.push_back(child);
        }
    }
}

// Copying

bool Conformation::ShallowCopyOK() const
{
    Object* reference = GetReference();
    const TreeNode* copyRoot = GetCopyRoot();
    if (reference == nullptr || copyRoot == nullptr)
        return false;
    // The reference must be part of the tree being copied, so that the copy can later be bound to
    // the copied reference. It must also still have enough atoms for the stored positions.
    return (reference == copyRoot || reference->HasAncestor(copyRoot)) && ValidateReference(reference);
}

std::unique_ptr<Base> Conformation::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    // The copy constructor joins the source's reference for now; DeepenShallowCopy moves the copy
    // to its new record.
    return std::unique_ptr<Base>(new Conformation(*this));
}

void Conformation::DeepenShallowCopy()
{
    Object::DeepenShallowCopy();
    // The old record is remembered because m_record is overwritten with the result, and a failed
    // rebinding still has to take this copy off the old one.
    ReferenceRecord* record = m_record;
    m_record = record != nullptr ? record->RebindConformation(this) : nullptr;
    if (m_record == nullptr) {
        ReferenceRecord::DetachConformation(record, this);
        // Without a record no later copy would take it: an undo would lose it.
        DropAfterTreeCopy(this);
    }
}

// Persistence. A missing, empty or short point leaves its position as it is.
const PropertyList<Conformation> Conformation::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Conformation Points", [](const Conformation& c) -> const auto& { return c.m_positions; },
          [](const Point3d& point) { return PropertyStorageArchive(MakeBlock([&point](CArchive& ar) { ar << point; })); },
          [](Conformation& c, PropertyArchive& archive) {
              const int at = archive.GetArrayIndex();
              const auto* block = archive.GetPropertyAs<PropertyStorageArchive>();
              const uint32_t schema = archive.GetArchive().GetObjectSchema();
              // The bytes a point must have: 24 below schema 7 or with no schema set, 12 from
              // schema 7 on. A block of 12 bytes is therefore read at schema 8 but skipped at
              // schema 6.
              const std::size_t needed = schema < 7 || schema == CArchive::unsetSchema ? 24 : 12;
              if (block != nullptr && ConformationIndexInRange(at, c.m_positions.size()) &&
                  static_cast<std::size_t>(block->GetLength()) >= needed) {
                  CMemFile file(block->GetData(), static_cast<std::size_t>(block->GetLength()));
                  CArchive ar(&file, CArchive::load);
                  // The inner archive has to carry the document's schema before the point is read,
                  // because the stored size of a point depends on it.
                  ar.SetObjectSchema(schema);
                  ar >> c.m_positions[static_cast<std::size_t>(at)];
              }
          },
          [](Conformation& c, PropertyArchive& archive) { archive.ChangeArraySize(c.m_positions); }),
    prop::Value("Conformation Reference", [](Conformation& c) { return c.GetConformationReference(); },
          [](Conformation& c, Base* reference) {
              // The class is checked before the unchecked cast. Null or an object of another class
              // leaves no named reference, and PostProcess then falls back to the parent.
              c.m_loadedReference = reference != nullptr && reference->IsA(Object::classType)
                                        ? static_cast<Object*>(reference) : nullptr;
          }),
    prop::Field<&Conformation::m_useColor>("Conformation Use Color"),
    prop::Field<&Conformation::m_useColorScheme>("Conformation Use Color Scheme"),
    prop::Field<&Conformation::m_useDisplayStyle>("Conformation Use Display Style"),
    prop::Array("Conformation Isotropic Displacements", [](const Conformation& c) -> const auto& { return c.m_displacements; },
          [](float value) { return PropertyStorageSimple<double>(value); },
          [](Conformation& c, PropertyArchive& archive) { LoadConformationValue(c.m_displacements, archive); },
          [](Conformation& c, PropertyArchive& archive) { archive.ChangeArraySize(c.m_displacements); }),
    prop::Array("Conformation Occupancies", [](const Conformation& c) -> const auto& { return c.m_occupancies; },
          [](float value) { return PropertyStorageSimple<double>(value); },
          [](Conformation& c, PropertyArchive& archive) { LoadConformationValue(c.m_occupancies, archive); },
          [](Conformation& c, PropertyArchive& archive) { archive.ChangeArraySize(c.m_occupancies); }),
    prop::Field<&Conformation::m_is2D>("Conf 2d"),
}};

void Conformation::GetSetObjectProperties(PropertyArchive& archive)
{
    // Object's own properties are handled through the callback. PostProcess waits for the end of
    // the object, when the arrays and flags have been read.
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() == PropertyArchive::EndObject)
        PostProcess(archive.IsStoring(), archive.GetArchive().GetObjectSchema());
}

// After a load: the reference named by the stream (attached only now, when the 2-D flag is
// known), else the parent; documents of schema below 9 carry no occupancies or displacements.
void Conformation::PostProcess(bool storing, unsigned schema)
{
    if (storing)
        return;
    // An existing record wins over the reference named by the stream, and that one over the
    // parent. The loaded pointer is cleared in each case, as it serves this one load.
    Object* reference = m_loadedReference;
    m_loadedReference = nullptr;
    if (m_record == nullptr && reference == nullptr)
        reference = GetParent();
    if (m_record == nullptr && reference != nullptr)
        m_record = ReferenceRecord::AttachConformation(reference, this);
    if (schema < 9) {
        // Sized to the positions, not to the atom count, so the three arrays agree even when fewer
        // positions were stored than the reference has atoms.
        m_displacements.assign(m_positions.size(), 0.0f);
        m_occupancies.assign(m_positions.size(), 1.0f);
    }
}

// Old documents: the Object part, then the number of positions and each position.
void Conformation::Serialize(CArchive& ar)
{
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        // Only positions follow the Object part; occupancies, displacements and the flags are not
        // written in this form.
        ar << static_cast<int32_t>(m_positions.size());
        for (const Point3d& point : m_positions)
            ar << point;
        return;
    }
    if (m_record == nullptr && GetParent() != nullptr)
        m_record = ReferenceRecord::AttachConformation(GetParent(), this);
    int32_t count = 0;
    ar >> count;
    const uint32_t schema = ar.GetObjectSchema();
    const uint64_t pointSize = schema < 7 || schema == CArchive::unsetSchema ? 24 : 12;
    // Must come before the conversion to unsigned, which would turn -1 into a huge count.
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // The bytes are asked for before the arrays are sized, so the count is checked against the
    // data first. The product is formed in 64 bits: the largest count times 24 is over 51 billion,
    // too much for 32 bits. A count of 100 needs 2400 bytes at schema 6 and 1200 at schema 8.
    ar.RequireBytes(static_cast<uint64_t>(count) * pointSize);
    const auto n = static_cast<std::size_t>(count);
    m_positions.assign(n, Point3d(0, 0, 0));
    for (Point3d& point : m_positions)
        ar >> point;
    // The stream has no such values, so the defaults are set at the length of the positions,
    // replacing whatever was held before.
    m_displacements.assign(n, 0.0f);
    m_occupancies.assign(n, 1.0f);
}

} // namespace Halcyne
