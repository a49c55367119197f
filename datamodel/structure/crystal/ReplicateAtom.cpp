// ReplicateAtom: image atoms of a periodic cell.
#include "datamodel/structure/crystal/ReplicateAtom.h"

#include "core/Matrix3x3.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/crystal/ImageHybridizationMemo.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halcyne {

// Represents copies of a crystal atom as child nodes of it: symmetry images, periodic images, and
// periodic images of symmetry images. An image keeps its own position, label, looks, operator and
// lattice offset, while its chemistry is read from and written to the Atom3d above it. The making
// methods go to fractional coordinates, apply the operator or offset, come back to Cartesian and
// attach the image to its source; bonds can be copied once the images at both ends exist. Later
// updates and searches rely on the stored operator and offset. The position tolerance is one value
// shared by the whole process.
HALCYNE_IMPLEMENT_CLASS(ReplicateAtom, Atom)

namespace {

// The tolerance the search by position hands to Point3d::Compare. Being one variable for the
// process, a change made through one image or one loaded document affects later searches in all
// others.
double sameCoordTol = 0.19;

// Both ends of the range are accepted, so 0.0 and kMaxSameCoordTol pass, while -0.1, NaN and
// infinity fail.
bool AcceptableSameCoordTol(double tol)
{
    return std::isfinite(tol) && tol >= 0.0 && tol <= ReplicateAtom::kMaxSameCoordTol;
}

// The text as "%s" prints it (to its first NUL), then each separator with its number as "%d"
// prints it: what FormatText gives for an image's label, without the formatted print (a label
// is made for every image), and nothing, as from the print, for more than it can count.
std::string ImageLabel(const std::string& text, std::initializer_list<std::pair<char, int>> parts)
{
    std::string label(text.c_str());
    // With text "C1" and the parts '@' 1, ',' 0, ',' -1 the loop builds "C1@1,0,-1".
    for (const auto& [separator, number] : parts) {
        label += separator;
        label += std::to_string(number);
    }
    return label.size() <= static_cast<std::size_t>(INT_MAX) ? label : std::string();
}

// The bond's local identifier: identifier x 1000 + i, wrapping like 32-bit unsigned arithmetic.
int ReplicaBondId(int id, int i)
{
    // Identifier 7 and bond index 2 give 7002. The product is formed unsigned because signed
    // overflow is undefined: identifier 5000000 gives 5000000000, which wraps to 705032704.
    return static_cast<int>(static_cast<uint32_t>(id) * 1000u + static_cast<uint32_t>(i));
}

} // namespace

ReplicateAtom::ReplicateAtom()
{
    // The static initializer runs once, when the first image is constructed. It sits in the
    // constructor because SetCommonName is called on an instance.
    static const bool namesRegistered = [this] {
        for (const char* name :
             {"PeriodicAtom", "SymmetryAtom", "ReplicateAtom", "Periodic Atom", "Symmetry Atom", "Replicate Atom"})
            SetCommonName(name);
        return true;
    }();
    (void)namesRegistered;
}

ReplicateAtom::ReplicateAtom(const ReplicateAtom& other)
    : Atom(other), m_operator(other.m_operator), m_offset(other.m_offset)
{
}

ReplicateAtom::~ReplicateAtom() = default;

void ReplicateAtom::SetSameCoordTol(double tol)
{
    sameCoordTol = tol;
}

double ReplicateAtom::GetSameCoordTol()
{
    return sameCoordTol;
}

// Parents and kinds ---------------------------------------------------------------------------

Atom3d* ReplicateAtom::GetChemicalParent() const
{
    // The walk passes over intermediate images, so a periodic image of a symmetry image still
    // reaches the real atom two levels up. Images derive from Atom and not from Atom3d, which is
    // why the class test cannot stop at one of them. A detached image gets null, and the
    // forwarding methods must cope with that.
    for (TreeNode* node = TreeNode::GetParent(); node != nullptr; node = node->GetParent())
        if (node->IsA(Atom3d::classType))
            return static_cast<Atom3d*>(node);
    return nullptr;
}

Atom* ReplicateAtom::GetPeriodicParent() const
{
    // The atom a periodic image repeats is not necessarily the chemical one. An image with
    // operator 2 that is also periodic answers with the chemical atom's symmetry child for
    // operator 2, or null if that child is gone; without symmetry the chemical atom itself is the
    // answer.
    if (!IsPeriodic())
        return nullptr;
    Atom3d* chemical = GetChemicalParent();
    if (IsSymmetric())
        return chemical != nullptr ? FindSymmetryAtom(chemical, m_operator) : nullptr;
    return chemical;
}

bool ReplicateAtom::IsPeriodicPacked() const
{
    // Packed and tiled differ only in whether the direct parent is clipped, so the answer follows
    // the parent's current state and is not stored in the image. A periodic image with a parent is
    // exactly one of the two; one without a parent is neither.
    const TreeNode* parent = TreeNode::GetParent();
    return IsPeriodic() && parent != nullptr && parent->IsClipped();
}

bool ReplicateAtom::IsPeriodicTiled() const
{
    const TreeNode* parent = TreeNode::GetParent();
    return IsPeriodic() && parent != nullptr && !parent->IsClipped();
}

std::string ReplicateAtom::GetCommonName() const
{
    // Periodic is tested first because an image can be both: a periodic image of a symmetry image
    // is named "PeriodicAtom".
    if (IsPeriodic())
        return "PeriodicAtom";
    return IsSymmetric() ? "SymmetryAtom" : "ReplicateAtom";
}

Cell* ReplicateAtom::NearestCell() const
{
    // Starts at the image's parent, so an image not yet attached finds no cell and its caller has
    // to pass one.
    for (TreeNode* node = TreeNode::GetParent(); node != nullptr; node = node->GetParent())
        if (node->IsA(Cell::classType))
            return static_cast<Cell*>(node);
    return nullptr;
}

// Tree ------------------------------------------------------------------------------------------

namespace {

bool ImageAtOrBelow(const TreeNode* node, const TreeNode* root)
{
    // The qualified call bypasses ReplicateAtom's own HasAncestor, which answers false for an
    // image with no chemical atom above it. Here only the plain position in the tree counts, and a
    // node counts as being below itself.
    return node == root || node->TreeNode::HasAncestor(root);
}

Cell* CellAboveNode(const TreeNode* node)
{
    // Unlike NearestCell, the search includes the starting node and works for a node other than
    // the image, which lets MakeSymmetric look for the cell before it attaches anything.
    for (; node != nullptr; node = node->GetParent())
        if (node->IsA(Cell::classType))
            return static_cast<Cell*>(const_cast<TreeNode*>(node));
    return nullptr;
}

} // namespace

std::unique_ptr<Base> ReplicateAtom::ShallowCopy() const
{
    // An image is copied only when its chemical atom lies within the copied subtree too, since the
    // copy would otherwise have nothing to take its chemistry from. Copying from the Atom3d or
    // above it works; with the image itself as copy root the result is null, because its atom is
    // outside.
    const TreeNode* root = GetCopyRoot();
    const Atom3d* chemical = GetChemicalParent();
    if (chemical == nullptr || root == nullptr || !ImageAtOrBelow(this, root) || !ImageAtOrBelow(chemical, root))
        return nullptr;
    return std::unique_ptr<Base>(new ReplicateAtom(*this));
}

bool ReplicateAtom::IsValidParent(TreeNode* node) const
{
    // An attached image may only move along its own atom's line: to the atom, to something above
    // it or to something below it. Moving under another atom would silently give the image that
    // atom's chemistry. A detached image accepts any parent, which is what lets a new one be
    // attached.
    const Atom3d* chemical = GetChemicalParent();
    if (chemical == nullptr || node == nullptr)
        return true;
    return ImageAtOrBelow(chemical, node) || ImageAtOrBelow(node, chemical);
}

bool ReplicateAtom::HasAncestor(unsigned type) const
{
    // An image without a chemical atom reports no ancestors at all, even if it has other nodes
    // above it. Code that needs the bare tree relation calls TreeNode's version, as ImageAtOrBelow
    // does.
    return GetChemicalParent() != nullptr && Atom::HasAncestor(type);
}

bool ReplicateAtom::HasAncestor(const TreeNode* node) const
{
    return GetChemicalParent() != nullptr && Atom::HasAncestor(node);
}

void ReplicateAtom::SetLabel(const std::string& label)
{
    // The label belongs to the image, unlike the chemistry setters, which pass their value on to
    // the chemical atom.
    Object::SetLabel(label);
}

// Chemistry forwarding ----------------------------------------------------------------------------

const Element* ReplicateAtom::GetElement() const
{
    const Atom3d* c = GetChemicalParent();
    // A detached image looks up the unknown element from the factory, in line with the question
    // marks that the name and symbol getters return.
    return c != nullptr ? c->GetElement() : ElementFactory::GetElementFactory()->FindElementByType(ElementUnknown);
}

std::string ReplicateAtom::GetElementName() const
{
    const Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->GetElementName() : "????";
}

std::string ReplicateAtom::GetElementSymbol() const
{
    const Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->GetElementSymbol() : "??";
}

// Generates getters that ask the chemical atom on every call, so images hold no copy of these
// values that could go stale. Fallback is what a detached image answers.
#define HALCYNE_FORWARD_GET(Type, Name, Fallback, Const)                                          \
    Type ReplicateAtom::Name() Const                                                              \
    {                                                                                             \
        Atom3d* c = GetChemicalParent();                                                          \
        return c != nullptr ? c->Name() : Fallback;                                               \
    }

HALCYNE_FORWARD_GET(ElementType, GetElementType, ElementType{}, const)
HALCYNE_FORWARD_GET(int, GetAtomicNumber, 0, const)
HALCYNE_FORWARD_GET(Atom::HybridizationType, GetHybridization, HybridizationType{}, const)
HALCYNE_FORWARD_GET(int, GetValence, 0, const)
HALCYNE_FORWARD_GET(int, GetNumLonePairs, 0, const)
HALCYNE_FORWARD_GET(int, GetNumHydrogens, 0, const)
HALCYNE_FORWARD_GET(Rational, GetFormalCharge, Rational(0, 1), const)
HALCYNE_FORWARD_GET(double, GetCharge, 0.0, const)
HALCYNE_FORWARD_GET(float, GetMass, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetVDWRadius, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetCovalentRadius, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetBondingRadius, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetCPKScale, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetBallSize, 0.0f, const)
HALCYNE_FORWARD_GET(float, GetStickRadius, 0.0f, const)
HALCYNE_FORWARD_GET(bool, IsHBondDonor, false, const)
HALCYNE_FORWARD_GET(bool, IsHBondAcceptor, false, const)
HALCYNE_FORWARD_GET(bool, IsHeteroatom, false, const)
#undef HALCYNE_FORWARD_GET

int ReplicateAtom::GetHydrogens(BaseCollection& hydrogens) const
{
    // The hydrogens collected are those of the chemical atom, not images of them. A detached image
    // leaves the collection untouched and returns 0.
    Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->GetHydrogens(hydrogens) : 0;
}

int ReplicateAtom::UpdateHydrogens(HydrogenSet set, bool add)
{
    // This adds or removes hydrogens on the chemical atom itself, so the change is shared by all
    // images of that atom.
    Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->UpdateHydrogens(set, add) : 0;
}

int ReplicateAtom::GetValenceSproutVectors(Point3d::Array& vectors) const
{
    Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->GetValenceSproutVectors(vectors) : 0;
}

Atom::Chirality ReplicateAtom::GetChirality(bool recalculate)
{
    Atom3d* c = GetChemicalParent();
    return c != nullptr ? c->GetChirality(recalculate) : NotStereoCenter;
}

// Generates setters that change the chemical atom, so setting a charge through one image sets it
// for the atom and all its images; on a detached image the value is dropped. Params and Args carry
// their own parentheses so that a list such as (numerator, denominator) passes through the macro
// as one argument.
#define HALCYNE_FORWARD_SET(Name, Params, Args)                                                   \
    void ReplicateAtom::Name Params                                                               \
    {                                                                                             \
        if (Atom3d* c = GetChemicalParent())                                                      \
            c->Name Args;                                                                         \
    }

HALCYNE_FORWARD_SET(SetCharge, (double charge), (charge))
HALCYNE_FORWARD_SET(SetFormalCharge, (const Rational& charge), (charge))
HALCYNE_FORWARD_SET(SetFormalCharge, (int numerator, int denominator), (numerator, denominator))
HALCYNE_FORWARD_SET(SetElement, (ElementType type), (type))
HALCYNE_FORWARD_SET(SetElement, (const std::string& symbol), (symbol))
HALCYNE_FORWARD_SET(RemoveHydrogens, (HydrogenSet set), (set))
HALCYNE_FORWARD_SET(SetCPKScale, (float scale), (scale))
HALCYNE_FORWARD_SET(SetBallSize, (float size), (size))
HALCYNE_FORWARD_SET(SetStickRadius, (float radius), (radius))
#undef HALCYNE_FORWARD_SET

// While a cell is packed and tiled, the open memo answers for the atoms the images copy.
Atom::HybridizationType ReplicateAtom::PerceiveHybridization() const
{
    const Atom3d* c = GetChemicalParent();
    if (c == nullptr)
        return HybridizationType{};
    // Without an open memo on this thread the chemical atom perceives afresh; with one, a value
    // still known to hold may be returned without perceiving.
    ImageHybridizationMemo* memo = ImageHybridizationMemo::Open();
    return memo != nullptr ? memo->Perceive(*c) : c->PerceiveHybridization();
}

void ReplicateAtom::SetHybridization(HybridizationType type)
{
    Atom3d* c = GetChemicalParent();
    if (c == nullptr)
        return;
    // While a memo is open the value has to be stored through it. Writing straight to the atom
    // would change the hybridization without the memo forgetting, and later perceptions could
    // return outdated answers.
    if (ImageHybridizationMemo* memo = ImageHybridizationMemo::Open())
        memo->Store(*c, type);
    else
        c->SetHybridization(type);
}

// Making images ----------------------------------------------------------------------------------

void ReplicateAtom::TakeLooksFrom(const Atom* source)
{
    // Style and colour are copied into the image once, at creation, and can be changed there
    // afterwards without touching the source.
    SetDisplayStyle(source->GetDisplayStyle());
    SetColor(source->GetColor());
}

bool ReplicateAtom::MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell)
{
    // NearestCell searches upwards from this image, so a new, unattached image needs the cell
    // passed in. On false nothing has been attached and the caller still owns the image.
    if (cell == nullptr)
        cell = NearestCell();
    if (cell == nullptr || source == nullptr)
        return false;
    return MakePeriodic(source, offset, cell, PeriodicPosition(*source, offset, *cell));
}

Point3d ReplicateAtom::PeriodicPosition(const Atom& source, const LatticeOffset& offset, const Cell& cell)
{
    // Lattice steps are whole numbers only in fractional coordinates, hence the conversion there
    // and back. A source at (0.25, 0.5, 0.9) with offset (1, 0, -1) lands at (1.25, 0.5, -0.1)
    // before returning to Cartesian.
    const Point3d frac = source.GetXYZ() * cell.GetCartToFrac();
    const Point3d moved(double{frac.GetX()} + offset.GetAt(0), double{frac.GetY()} + offset.GetAt(1),
                        double{frac.GetZ()} + offset.GetAt(2));
    return moved * cell.GetFracToCart();
}

bool ReplicateAtom::MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell, const Point3d& frac,
                                 const Matrix3x3& fracToCart)
{
    // For callers that already hold the source's fractional position and the matrix, which saves
    // converting again for each offset. The position must be that of the source itself, as the
    // offset is counted from there.
    const Point3d moved(double{frac.GetX()} + offset.GetAt(0), double{frac.GetY()} + offset.GetAt(1),
                        double{frac.GetZ()} + offset.GetAt(2));
    return MakePeriodic(source, offset, cell, moved * fracToCart);
}

bool ReplicateAtom::MakePeriodic(Atom* source, const LatticeOffset& offset, Cell* cell, const Point3d& position)
{
    if (source == nullptr || cell == nullptr)
        return false;
    // Attaching comes first because GetChemicalParent below walks up from the new parent. From
    // here on the source's tree owns the image.
    SetParent(source);
    SetXYZ(position);
    // The stored offset is the total from the chemical atom: a step of (1, 0, 0) from a source at
    // (0, 0, 1) is kept as (1, 0, 1). UpdateCoordinate subtracts the parent's offset again to
    // recover the step.
    m_offset = offset + source->GetLatticeOffset();
    m_operator = source->GetSymmetryOperator();
    TakeLooksFrom(source);
    if (const Atom3d* chemical = GetChemicalParent()) {
        // The label starts from the chemical atom's and not the source's, because a symmetry image
        // is already called something like "C1#2" and the operator would appear twice. The results
        // look like "C1@1,0,0" and "C1#2@1,0,0".
        const std::string label = chemical->GetLabel();
        const int a = offset.GetAt(0), b = offset.GetAt(1), c = offset.GetAt(2);
        Object::SetLabel(m_operator == 0 ? ImageLabel(label, {{'@', a}, {',', b}, {',', c}})
                                         : ImageLabel(label, {{'#', int{m_operator}}, {'@', a}, {',', b}, {',', c}}));
    } else {
        Object::SetLabel("");
    }
    // A clipped source makes this a packed image, the same test IsPeriodicPacked applies, so the
    // cell's hint agrees with what the image later reports.
    cell->SetReplicateHint(source->IsClipped() ? Cell::PackedPeriodicImagesMade : Cell::PeriodicImagesMade);
    return true;
}

bool ReplicateAtom::MakeSymmetric(Atom* source, int op, Cell* cell)
{
    if (source == nullptr)
        return false;
    // The cell is found through the source before anything is attached, so that a source
    // outside any cell leaves the tree as it was.
    if (cell == nullptr)
        cell = CellAboveNode(source);
    if (cell == nullptr || cell->GetSymmetry() == nullptr)
        return false;
    // An operator number the cell's symmetry does not have ends here with false, before the image
    // is attached, so the caller keeps ownership.
    const SymmetryOp* symOp = cell->GetSymmetry()->GetSymmetryOp(op);
    if (symOp == nullptr)
        return false;
    return MakeSymmetric(source, op, cell, *symOp, source->GetXYZ() * cell->GetCartToFrac(), cell->GetFracToCart());
}

bool ReplicateAtom::MakeSymmetric(Atom* source, int op, Cell* cell, const SymmetryOp& symOp, const Point3d& frac,
                                  const Matrix3x3& fracToCart)
{
    // The operator acts on fractional coordinates, so frac must be the source's position before
    // any conversion, and the result is turned into Cartesian only afterwards.
    Point3d mapped;
    symOp.Transform(frac, mapped);
    return MakeSymmetric(source, op, cell, mapped * fracToCart, LatticeOffset());
}

bool ReplicateAtom::MakeSymmetric(Atom* source, int op, Cell* cell, const Point3d& position,
                                  const LatticeOffset& offset)
{
    if (source == nullptr || cell == nullptr)
        return false;
    // All the symmetry overloads end here. The offset replaces the stored one and is not added to
    // the source's, so the caller gives the total; position must already include it.
    SetParent(source);
    SetXYZ(position);
    m_operator = static_cast<int16_t>(op);
    m_offset = offset;
    TakeLooksFrom(source);
    Object::SetLabel(ImageLabel(source->GetLabel(), {{'#', op}}));
    cell->SetReplicateHint(Cell::SymmetryImagesMade);
    return true;
}

void ReplicateAtom::ConstructSymmetryAtoms(Atom* atom, Cell* cell, const Matrix3x3& fracToCart,
                                           const Matrix3x3& cartToFrac, const Symmetry& symmetry)
{
    // The atom's fractional position is the same for every operator, so it is computed once
    // outside the loop. The atom must not be null.
    const Point3d frac = atom->GetXYZ() * cartToFrac;
    const int count = symmetry.GetNumSymmetryOps();
    // Operator 0 is skipped, as that number stands for no symmetry in the image labels. A symmetry
    // with 4 operators gives at most three images, numbered 1 to 3.
    for (int k = 1; k < count; ++k) {
        const SymmetryOp* op = symmetry.GetSymmetryOp(k);
        if (op == nullptr)
            continue;
        auto image = std::make_unique<ReplicateAtom>();
        // Only a successful call has attached the image to the atom, so only then is the pointer
        // let go. On failure the unique_ptr deletes the unattached image.
        if (image->MakeSymmetric(atom, k, cell, *op, frac, fracToCart))
            (void)image.release(); // the atom owns it now
    }
}

// Positions --------------------------------------------------------------------------------------

void ReplicateAtom::SetPeriodicCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart)
{
    // Adds the image's total offset, so parentFrac has to be the position at offset zero, not that
    // of a parent which is already shifted.
    const Point3d moved(double{parentFrac.GetX()} + m_offset.GetAt(0), double{parentFrac.GetY()} + m_offset.GetAt(1),
                        double{parentFrac.GetZ()} + m_offset.GetAt(2));
    SetXYZ(moved * fracToCart);
}

void ReplicateAtom::SetSymmetricCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart,
                                      const Symmetry& symmetry)
{
    SetSymmetricCoord(parentFrac, fracToCart, symmetry, LatticeOffset());
}

void ReplicateAtom::SetSymmetricCoord(const Point3d& parentFrac, const Matrix3x3& fracToCart,
                                      const Symmetry& symmetry, const LatticeOffset& offset)
{
    const SymmetryOp* op = symmetry.GetSymmetryOp(m_operator);
    if (op == nullptr)
        return; // an operator the symmetry no longer has: the image stays where it is
    // The operator goes first and the offset second. If an operator turns x into -x, 0.2 with
    // offset 1 becomes -0.2 and then 0.8; the other order would give -1.2, because the offset
    // would be mirrored as well.
    Point3d mapped;
    op->Transform(parentFrac, mapped);
    const Point3d moved(double{mapped.GetX()} + offset.GetAt(0), double{mapped.GetY()} + offset.GetAt(1),
                        double{mapped.GetZ()} + offset.GetAt(2));
    SetXYZ(moved * fracToCart);
}

void ReplicateAtom::UpdateCoords(Atom* atom, Cell* cell)
{
    if (atom == nullptr || cell == nullptr)
        return;
    UpdateCoords(atom, cell, cell->GetFracToCart(), cell->GetCartToFrac(), cell->GetSymmetry());
}

void ReplicateAtom::UpdateCoords(Atom* atom, Cell*, const Matrix3x3& fracToCart, const Matrix3x3& cartToFrac,
                                 const Symmetry* symmetry)
{
    const Point3d frac = atom->GetXYZ() * cartToFrac;
    // The iterator reaches images of images as well. Each is placed from this one atom's position
    // with its own operator and total offset, never from an image in between, so the order of the
    // visits does not matter. That requires atom to be the chemical atom, with no operator or
    // offset of its own.
    DescendentIterator it(atom, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        if (image->IsSymmetric()) {
            // Without a symmetry a symmetry image cannot be placed; it is left where it is.
            if (symmetry != nullptr)
                image->SetSymmetricCoord(frac, fracToCart, *symmetry, image->m_offset);
        } else {
            image->SetPeriodicCoord(frac, fracToCart);
        }
    }
}

void ReplicateAtom::UpdateCoordinate(Cell* cell)
{
    if (cell == nullptr)
        cell = NearestCell();
    // The parent may be a node that is no atom, and then there is no position to start from and
    // the image stays put.
    const auto* parent = dynamic_cast<const Atom*>(TreeNode::GetParent());
    if (cell == nullptr || parent == nullptr)
        return;
    const Point3d parentFrac = parent->GetXYZ() * cell->GetCartToFrac();
    // Unlike UpdateCoords this starts from the direct parent, which must already be in place.
    // Periodic is tested first because a periodic image of a symmetry image has a parent with the
    // operator already applied; the symmetry branch would apply it a second time. With a total
    // offset of (1, 0, 1) and a parent at (0, 0, 1) the step is (1, 0, 0).
    if (IsPeriodic()) {
        // A periodic image (also one of a symmetry image) is its parent moved by the lattice.
        const LatticeOffset step = m_offset - parent->GetLatticeOffset();
        const Point3d moved(double{parentFrac.GetX()} + step.GetAt(0), double{parentFrac.GetY()} + step.GetAt(1),
                            double{parentFrac.GetZ()} + step.GetAt(2));
        SetXYZ(moved * cell->GetFracToCart());
    } else if (IsSymmetric() && cell->GetSymmetry() != nullptr) {
        SetSymmetricCoord(parentFrac, cell->GetFracToCart(), *cell->GetSymmetry());
    }
}

bool ReplicateAtom::GetCrystalCoordinate(Point3d& frac, const Cell* cell) const
{
    if (cell == nullptr)
        cell = NearestCell();
    // Without a cell the result is false and frac keeps the value the caller gave it.
    if (cell == nullptr)
        return false;
    frac = GetXYZ() * cell->GetCartToFrac();
    return true;
}

void ReplicateAtom::SetCrystalCoordinate(Atom3d* atom, const Point3d& frac, const Cell* cell)
{
    if (atom != nullptr && cell != nullptr)
        atom->SetXYZ(frac * cell->GetFracToCart());
}

// Finding images -----------------------------------------------------------------------------------

ReplicateAtom* ReplicateAtom::FindReplicateAtom(const Atom* atom, int16_t op, const LatticeOffset& offset)
{
    // The match must be a child of the atom: its children are the candidates, in tree order.
    if (atom == nullptr)
        return nullptr;
    ChildIterator it(atom, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        // Operator and offset must both agree, the offset being the total counted from the
        // chemical atom and not the step from this parent.
        if (image->m_operator == op && image->m_offset.IsSame(offset))
            return image;
    }
    return nullptr;
}

ReplicateAtom* ReplicateAtom::FindReplicateAtom(const Atom* atom, const Point3d& position)
{
    if (atom == nullptr)
        return nullptr;
    // For an image the search starts from its chemical atom, so siblings and images under other
    // branches are found too. The chemical atom itself is not a candidate, only images below it.
    const Atom* root = atom;
    if (atom->IsSymmetric() || atom->IsPeriodic()) {
        const auto* image = dynamic_cast<const ReplicateAtom*>(atom);
        root = image != nullptr ? image->GetChemicalParent() : nullptr;
        if (root == nullptr)
            return nullptr;
    }
    DescendentIterator it(root, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        // The image asked about is left out, as it would otherwise match its own position. If
        // several lie within the tolerance, the first one visited is returned.
        if (image != atom && image->GetXYZ().Compare(position, sameCoordTol))
            return image;
    }
    return nullptr;
}

ReplicateAtom* ReplicateAtom::FindPeriodicAtom(const Atom* atom, const LatticeOffset& offset)
{
    if (atom == nullptr)
        return nullptr;
    // Searches at any depth but only for images with the atom's own operator. Periodic images that
    // carry a different operator, such as those under a symmetry child, are passed over even when
    // the offset agrees.
    const int16_t op = atom->GetSymmetryOperator();
    DescendentIterator it(atom, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        if (image->IsPeriodic() && image->m_operator == op && image->m_offset.IsSame(offset))
            return image;
    }
    return nullptr;
}

ReplicateAtom* ReplicateAtom::FindSymmetryAtom(const Atom* atom, int16_t op)
{
    if (atom == nullptr)
        return nullptr;
    // Only direct children are examined, and the offset plays no part: the first symmetry image
    // with this operator is the answer. GetPeriodicParent depends on this lookup.
    ChildIterator it(atom, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* image = static_cast<ReplicateAtom*>(o);
        if (image->IsSymmetric() && image->m_operator == op)
            return image;
    }
    return nullptr;
}

// Removing images ----------------------------------------------------------------------------------

namespace {

// The image children of atom of one kind (IsPeriodic or IsSymmetric), in child order.
std::vector<ReplicateAtom*> ImageChildrenOfKind(Atom* atom, bool (Atom::*isKind)() const)
{
    // The images are gathered before any is removed, because removing children while the iterator
    // walks them would change the list under it.
    std::vector<ReplicateAtom*> images;
    ChildIterator it(atom, ReplicateAtom::classType, false);
    while (Object* o = it.GetNext())
        if ((static_cast<ReplicateAtom*>(o)->*isKind)())
            images.push_back(static_cast<ReplicateAtom*>(o));
    return images;
}

// Removes the nodes, last first, so that each leaves the end of its parent's children.
bool DeleteImagesFromTheEnd(std::vector<ReplicateAtom*>& images)
{
    for (auto it = images.rbegin(); it != images.rend(); ++it)
        RemoveNode(*it);
    // The result tells whether there was anything to remove, which both public removal methods
    // pass on.
    return !images.empty();
}

} // namespace

bool ReplicateAtom::RemoveAllPeriodicChildren(Atom* atom)
{
    if (atom == nullptr)
        return false;
    std::vector<ReplicateAtom*> doomed = ImageChildrenOfKind(atom, &Atom::IsPeriodic);
    return DeleteImagesFromTheEnd(doomed);
}

bool ReplicateAtom::RemoveAllSymmetryChildren(Atom3d* atom)
{
    if (atom == nullptr)
        return false;
    std::vector<ReplicateAtom*> doomed = ImageChildrenOfKind(atom, &Atom::IsSymmetric);
    // The periodic images below each symmetry image are removed before the symmetry image itself,
    // so no image loses its parent while it still exists.
    for (ReplicateAtom* image : doomed)
        if (image->GetNumChildren() > 0)
            RemoveAllPeriodicChildren(image);
    return DeleteImagesFromTheEnd(doomed);
}

// Validity for the crystal build ---------------------------------------------------------------

bool ReplicateAtom::VerifyPeriodicParent(const Atom* atom)
{
    // Decides which atoms may be repeated along the lattice. Real atoms and symmetry images
    // qualify; an image without symmetry does so only if it is periodic and packed, so plain tiled
    // images are not tiled again. The atom must not be null.
    if (atom->IsA(Atom3d::classType))
        return true;
    if (!atom->IsA(ReplicateAtom::classType))
        return false;
    const auto* image = static_cast<const ReplicateAtom*>(atom);
    return image->IsSymmetric() || image->IsPeriodicPacked();
}

bool ReplicateAtom::IsValidParent(const Atom* atom, int kind)
{
    // The null test has to come first, since the later conditions and VerifyPeriodicParent use the
    // atom unchecked.
    return atom != nullptr && atom->IsVisible() && kind == 2 && VerifyPeriodicParent(atom);
}

// Bonds --------------------------------------------------------------------------------------------

void ReplicateAtom::ConstructBonds(Atom* source)
{
    if (source == nullptr)
        return;
    const int16_t sourceOp = source->GetSymmetryOperator();
    const LatticeOffset sourceOffset = source->GetLatticeOffset();
    for (int i = 0; i < source->GetNumBonds(); ++i) {
        auto* nb = static_cast<Atom*>(source->GetAttached(i));
        // A clipped image copies only bonds between atoms of the same class as its source; for a
        // real atom as source, bonds to images are left out.
        if (IsClipped() && nb->GetClassType() != source->GetClassType())
            continue;
        const int16_t nbOp = nb->GetSymmetryOperator();
        // Normally the partner carries this image's operator. The exception is a bond that crosses
        // operators: if this image and its source have operator 0 and the neighbour is a symmetry
        // image with operator 2 at the source's offset, the partner is that neighbour's periodic
        // child, which has operator 2 as well.
        const int16_t wanted =
            (m_operator == sourceOp && sourceOp != nbOp && sourceOffset.IsSame(nb->GetLatticeOffset())) ? nbOp
                                                                                                       : m_operator;
        ReplicateAtom* partner = FindReplicateAtom(nb, wanted, m_offset);
        // A missing partner is no error: when it is made later, its own call can add the bond from
        // the other side. The FindBond tests keep that second call from doubling a bond and skip
        // an image already joined to the neighbour itself.
        if (partner == nullptr || FindBond(partner) != nullptr || FindBond(nb) != nullptr)
            continue;
        Bond* bond = MakeBond(partner, Bond::Single);
        // The index i is the bond's place in the source's list, so an image with identifier 12
        // numbers the copy of bond 3 as 12003.
        bond->SetID(ReplicaBondId(GetID(), i));
        // The new bond starts as a single one and then takes over type, order, style and ring
        // state from the bond it repeats, so no ring search or perception is needed for it here.
        if (const Bond* original = source->FindBond(nb)) {
            bond->SetType(original->GetType());
            bond->SetOrder(original->GetOrder());
            bond->SetDisplayStyle(original->GetDisplayStyle());
            bond->SetIsInRing(original->IsInRing());
        }
    }
}

// Properties shown to users -------------------------------------------------------------------------

namespace {

// The operator, and the lattice offset of an image that is also periodic.
std::string ReplicaOperatorText(const ReplicateAtom& r)
{
    const LatticeOffset offset = r.GetLatticeOffset();
    // A pure symmetry image shows as "2", a periodic one as "0 (1,0,-1)". The braces give the
    // arguments exactly the types that %d and %ld expect, which a variadic call does not check.
    if (r.IsSymmetric() && !r.IsPeriodic())
        return FormatText("%d", int{r.GetSymmetryOperator()});
    return FormatText("%d (%ld,%ld,%ld)", int{r.GetSymmetryOperator()}, long{offset.GetAt(0)}, long{offset.GetAt(1)},
                      long{offset.GetAt(2)});
}

Point3d ReplicaFractional(const ReplicateAtom& r)
{
    Point3d frac;
    // The result of the call is ignored: for an image outside any cell the default-constructed
    // point is returned.
    r.GetCrystalCoordinate(frac);
    return frac;
}

// Both read-only.
const ShownPropertyList<ReplicateAtom> kReplicateAtomShown{
    {.name = "Fractional XYZ",
     .text =
         [](const ReplicateAtom& r) {
             const Point3d frac = ReplicaFractional(r);
             return FormatText("%.4f %.4f %.4f ", frac.GetX(), frac.GetY(), frac.GetZ());
         },
     .describe =
         [](const ReplicateAtom& r) {
             return ObjectProperty("Fractional XYZ", ReplicaFractional(r), 1, ObjectProperty::Point3dValue);
         }},
    {.name = "Operator", .text = ReplicaOperatorText},
};

} // namespace

ObjectProperty ReplicateAtom::GetPropertyAsObjectProperty(const std::string& name) const
{
    // A name this class does not list is handed on to Atom through the fallback, so the inherited
    // properties stay reachable.
    return kReplicateAtomShown.Describe(*this, name, [&] { return Atom::GetPropertyAsObjectProperty(name); });
}

int ReplicateAtom::GetProperties(ObjectPropertyArray& properties) const
{
    Atom::GetProperties(properties);
    return kReplicateAtomShown.List(*this, properties);
}

std::string ReplicateAtom::GetPropertyAsString(const std::string& name) const
{
    return kReplicateAtomShown.Text(*this, name, [&] { return Atom::GetPropertyAsString(name); });
}

bool ReplicateAtom::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kReplicateAtomShown.Set(*this, name, value, [&] { return Atom::SetPropertyFromString(name, value); });
}

// Persistence ----------------------------------------------------------------------------------------

// A stored tolerance is process-wide: only a sensible one is taken.
const PropertyList<ReplicateAtom> ReplicateAtom::kProperties{NameMatch::IgnoreCase, {
    prop::Block("ReplicateAtom Lattice Offset",
          [](const ReplicateAtom& a, CArchive& ar) {
              // A copy is written because the image is const here, while Serialize also serves for
              // reading and therefore modifies its object.
              LatticeOffset offset = a.m_offset;
              offset.Serialize(ar);
          },
          [](ReplicateAtom& a, CArchive& ar) { a.m_offset.Serialize(ar); }),
    prop::Field<&ReplicateAtom::m_operator>("ReplicateAtom SymmetryOperator"),
    prop::Value("ReplicateAtom Same CoordTol", [](const ReplicateAtom&) { return sameCoordTol; },
          [](ReplicateAtom&, double tol) {
              // A refused value leaves the current tolerance in force and does not stop the
              // loading.
              if (AcceptableSameCoordTol(tol))
                  sameCoordTol = tol;
          }),
}};

void ReplicateAtom::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Atom::GetSetObjectProperties(archive); });
}

void ReplicateAtom::Serialize(CArchive& ar)
{
    Atom::Serialize(ar);
    if (ar.IsStoring()) {
        // The order here is the file format: Atom's data, offset, operator, tolerance. Loading
        // below reads in the same order, and the operator takes 32 bits in the archive although
        // the member has 16.
        m_offset.Serialize(ar);
        ar << static_cast<int32_t>(m_operator) << sameCoordTol;
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    LatticeOffset offset;
    offset.Serialize(ar);
    int32_t op = 0;
    ar >> op;
    // Class schema 1 (or none) has no tolerance.
    if (schema != 1 && schema != CArchive::unsetSchema) {
        // The number is read even if it is then refused; leaving it in the stream would shift
        // everything that follows.
        double tol = 0.0;
        ar >> tol;
        if (AcceptableSameCoordTol(tol))
            sameCoordTol = tol;
    }
    // Offset and operator are assigned only when all reading is done, so a read that throws leaves
    // these two as they were.
    m_offset = offset;
    m_operator = static_cast<int16_t>(op);
}

} // namespace Halcyne
