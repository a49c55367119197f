// AminoAcidChain: display styles and runs, event bookkeeping, secondary structure, ribbon
// geometry and the drawing of every protein style.
#include "datamodel/structure/biopolymer/AminoAcidChain.h"

#include "core/DisplayList3D.h"
#include "core/Spline.h"
#include "datamodel/object/CollectionIterator.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/ChainGeometry.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/biopolymer/SchematicGeometry.h"
#include "datamodel/structure/biopolymer/SecondaryPredict.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/Archive.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Halcyne {

// Keeps a protein chain and its residues in step for style, colour and secondary structure, and
// draws the chain. Display first brings the chain's style in line with its residues, then takes a
// normal or a fast path that splits the residues into runs of one style. For a ribbon run,
// backbone atoms become guides, then strands and normals, then lines or a mesh. Strands, normals
// and owners are members that the next build overwrites, and m_geometryStale tells whether they
// still fit the whole chain. Callbacks on residues and chain set Mixed or that flag, so
// registrations must follow the style.
HALCYNE_IMPLEMENT_CLASS(AminoAcidChain, Chain)

namespace {

// Texts of the chain's property "Style", by style.
const char* const kChainStyleTexts[] = {"None",        "RibbonLine", "RibbonFlat", "RibbonTube",
                                        "CAlphaStick", "Tube",       "Schematic",  "CAlphaWire"};

// The ribbon spline shared by every chain: the uniform cubic B-spline.
Spline& RibbonSpline()
{
    // One object serves all chains, so its granularity is whatever the last build set;
    // GenerateSplines sets it again before each use.
    static Spline spline(Spline::BSpline);
    return spline;
}

// The residue pool makes amino acids and their chains through these.
Residue* MakeAminoAcid(Object* parent) { return new AminoAcid(parent); }
Chain* MakeAminoAcidChain(Object* parent) { return new AminoAcidChain(parent); }
// The constant exists for its initialiser, which hands the makers to the pool during static
// initialisation; the value itself is not read.
const bool proteinMakersSet = [] {
    ResiduePool::SetProteinMakers({&MakeAminoAcid, &MakeAminoAcidChain});
    return true;
}();

// Both tessellations are shared by all chains: a drawing passes the current value in with its
// display quality and stores the result, so the getters report what the last drawing chose.
Protein::Tessellation tubeTessellation{5, 6};
Protein::Tessellation schematicTessellation{4, 6};

// The amino acids below an object, in pre-order, as a descendant iterator with the amino-acid
// type filter gives them (a child that is no object ends the walk). The class test is asked
// once per class: a chain's walk passes every atom and bond below it, and each IsA call climbs
// a dozen class levels.
template <typename Visit>
void ForEachAminoAcid(const Object* root, Visit visit)
{
    // An explicit stack of a node and the index of its next child replaces recursion. The child
    // count is read again at each step, not kept from the start.
    std::vector<std::pair<const Object*, int>> places{{root, 0}};
    struct Answer {
        unsigned type = 0;
        bool known = false, isAminoAcid = false;
    };
    std::array<Answer, 4> answers{}; // residues, atoms, bonds and one more, asked last
    std::size_t nextAnswer = 0;
    while (!places.empty()) {
        auto& [node, next] = places.back();
        if (next >= node->GetNumChildren()) {
            places.pop_back();
            continue;
        }
        // The index must move on before emplace_back below: growing the vector can leave node and
        // next dangling, so neither may be used after it.
        Object* o = node->GetChild(next++);
        if (o == nullptr)
            return;
        // The child's own place is pushed before the visit, but its children are reached only in
        // the next round, which keeps the order parent first.
        if (o->GetNumChildren() > 0)
            places.emplace_back(o, 0);
        const unsigned type = o->GetClassType();
        const Answer* answer = nullptr;
        // The known flag keeps an unused slot, whose type is 0, from answering for a class whose
        // type number is 0.
        for (const Answer& a : answers) {
            if (a.known && a.type == type) {
                answer = &a;
                break;
            }
        }
        if (answer == nullptr) {
            // A fifth class overwrites the oldest slot, going round 0, 1, 2, 3, 0. That costs a
            // repeated IsA call but cannot give a wrong answer.
            answers[nextAnswer] = Answer{type, true, o->IsA(AminoAcid::classType)};
            answer = &answers[nextAnswer];
            nextAnswer = (nextAnswer + 1) % answers.size();
        }
        if (answer->isAminoAcid)
            visit(static_cast<AminoAcid*>(o));
    }
}

Color ResidueDrawColor(const Object& residue)
{
    return residue.IsSelected() ? Color::Selected() : residue.GetColor();
}

} // namespace

AminoAcidChain::AminoAcidChain() = default;

AminoAcidChain::AminoAcidChain(Object* parent) : Chain(parent) {}

// The secondary-structure flag is copied, as it is saved: a copy without it would assign the
// structure again, and reset the ribbon sizes, the next time a residue takes its scheme.
AminoAcidChain::AminoAcidChain(const AminoAcidChain& other)
    : Chain(other), m_hasSecondaryStructure(other.m_hasSecondaryStructure), m_displaySize(other.m_displaySize),
      m_colorScheme(other.m_colorScheme), m_disulfideDisplay(other.m_disulfideDisplay)
{
}

AminoAcidChain::~AminoAcidChain()
{
    // The residues' registrations carry this chain's pointer as their data, so they must go while
    // the chain can still walk its residues.
    RegisterAminoAcidDisplayEvent(false);
    // The children are deleted after this part of the chain is gone: nothing may call back
    // into it.
    RegisterChainEvent(false);
}

std::unique_ptr<Base> AminoAcidChain::ShallowCopy() const
{
    return std::unique_ptr<Base>(new AminoAcidChain(*this));
}

void AminoAcidChain::DeepenShallowCopy()
{
    // The base runs first so that the walk below can reach the copy's own residues. A Mixed chain
    // gets no residue callbacks, just as SetDisplayStyle(Mixed) removes them.
    Chain::DeepenShallowCopy();
    const int style = GetDisplayStyle();
    if (style != Mixed)
        RegisterAminoAcidDisplayEvent(true);
    // Registrations are not copied: give the copy the chain's callback its style implies.
    if (style != StyleNone)
        RegisterChainEvent(true);
}

Protein::Tessellation AminoAcidChain::GetTubeTessellation() { return tubeTessellation; }
Protein::Tessellation AminoAcidChain::GetSchematicTessellation() { return schematicTessellation; }

// Display style and its events

void AminoAcidChain::SetDisplayStyle(int style)
{
    if (style == GetDisplayStyle())
        return;
    // The chain must have its new style before its residues are changed: each residue's change
    // calls AminoAcidDisplayEventCallback, which compares the two. Going from 1 to 5, the callback
    // sees 5 on both sides; in the other order it would see 5 against 1 and turn the chain to
    // Mixed.
    Chain::SetDisplayStyle(style);
    if (style == Mixed) {
        // Once Mixed, a further change of one residue has nothing to tell the chain. Display finds
        // out whether the residues agree again.
        RegisterAminoAcidDisplayEvent(false);
        RegisterChainEvent(true);
    } else if (style == StyleNone) {
        // The residues still get their callback here, so that one of them taking a style of its
        // own turns the chain to Mixed; only the chain's geometry callback is dropped.
        UpdateAminoAcidDisplayStyles(StyleNone);
        RegisterChainEvent(false);
    } else {
        UpdateAminoAcidDisplayStyles(style);
        RegisterChainEvent(true);
    }
}

// The chain's own change of style (through the one-argument form) brings its residues and
// registrations in line; a call that leaves the chain's style alone changes nothing more.
void AminoAcidChain::SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly)
{
    if (style == GetDisplayStyle())
        return;
    Chain::SetDisplayStyle(style, classType, recursive, selectedOnly);
}

namespace {

// The common style of the amino acids, or Mixed (also for none).
int CommonStyle(const std::vector<AminoAcid*>& residues)
{
    // -1 stands for no residue seen yet, which also lets an empty list end as Mixed.
    int style = -1;
    for (const AminoAcid* residue : residues) {
        const int s = residue->GetDisplayStyle();
        if (style == -1)
            style = s;
        else if (s != style)
            return AminoAcidChain::Mixed;
    }
    return style == -1 ? AminoAcidChain::Mixed : style;
}

std::vector<AminoAcid*> AminoAcidsOf(const AminoAcidChain* chain)
{
    std::vector<AminoAcid*> residues;
    ForEachAminoAcid(chain, [&](AminoAcid* residue) { residues.push_back(residue); });
    return residues;
}

} // namespace

int AminoAcidChain::GetAminoAcidDisplayStyle() const
{
    return CommonStyle(AminoAcidsOf(this));
}

std::vector<AminoAcid*> AminoAcidChain::GetAminoAcids() const
{
    return AminoAcidsOf(this);
}

void AminoAcidChain::UpdateAminoAcidDisplayStyles(int style)
{
    ForEachAminoAcid(this, [&](AminoAcid* residue) {
        residue->SetDisplayStyle(style);
        residue->RegisterEvent(Object::classType, Object::DisplayStyleChanged, &AminoAcidDisplayEventCallback,
                               false, this, nullptr);
    });
}

void AminoAcidChain::RegisterAminoAcidDisplayEvent(bool doRegister)
{
    ForEachAminoAcid(this, [&](AminoAcid* residue) {
        if (doRegister)
            residue->RegisterEvent(Object::classType, Object::DisplayStyleChanged, &AminoAcidDisplayEventCallback,
                                   false, this, nullptr);
        else
            residue->UnregisterEvent(Object::classType, Object::DisplayStyleChanged,
                                     &AminoAcidDisplayEventCallback, false, this, nullptr);
    });
}

void AminoAcidChain::RegisterChainEvent(bool doRegister)
{
    if (doRegister)
        RegisterEvent(TreeNode::classType, TreeNode::AnyEvent, &ChainEventCallback, true, this, nullptr);
    else
        UnregisterEvent(TreeNode::classType, TreeNode::AnyEvent, &ChainEventCallback, true, this, nullptr);
}

void AminoAcidChain::AminoAcidDisplayEventCallback(Event& event)
{
    auto* chain = static_cast<AminoAcidChain*>(event.GetData());
    // The event names its residue by object id, so it is looked up, and an id that finds nothing
    // is ignored.
    const Object* residue = Object::GetObject(event.GetTreeNodeOID());
    if (chain == nullptr || residue == nullptr)
        return;
    // A residue set to 2 in a chain of style 5 makes the chain Mixed and leaves the residue styles
    // as they are; that call also unregisters this callback from all the residues.
    if (residue->GetDisplayStyle() != chain->GetDisplayStyle())
        chain->SetDisplayStyle(Mixed);
}

void AminoAcidChain::ChainEventCallback(Event& event)
{
    auto* chain = static_cast<AminoAcidChain*>(event.GetData());
    // Events of class Object, such as a change of display style, do not mark the geometry stale.
    // FillPointStyle reads colours and selection afresh at each drawing, so a cached ribbon needs
    // no rebuild for them.
    if (chain == nullptr || event.GetClassType() == Object::classType)
        return;
    if (event.GetClassType() == TreeNode::classType &&
        (event.GetEventType() == TreeNode::SelectionChanged || event.GetEventType() == TreeNode::VisibilityChanged))
        return;
    chain->m_geometryStale = true;
}

// Colour, size and text properties

void AminoAcidChain::SetColorScheme(const std::string& name)
{
    m_colorScheme = name;
    ForEachAminoAcid(this, [&](AminoAcid* residue) { residue->SetColorScheme(name); });
}

void AminoAcidChain::SetColor(const Color& color)
{
    Chain::SetColor(color);
    ForEachAminoAcid(this, [&](AminoAcid* residue) { residue->SetColor(color); });
}

int AminoAcidChain::GetColorSchemes(std::vector<std::string>& schemes) const
{
    // Without a registered prototype the list gains "Secondary Type" alone. The count returned is
    // that of the whole vector, including entries the caller had already put there.
    if (const Base* prototype = FindClassInstance("XXAminoAcid"))
        static_cast<const AminoAcid*>(prototype)->GetColorSchemes(schemes);
    schemes.emplace_back("Secondary Type");
    return static_cast<int>(schemes.size());
}

std::string AminoAcidChain::GetAminoAcidColorScheme() const
{
    std::string scheme;
    bool first = true;
    bool mixed = false;
    ForEachAminoAcid(this, [&](AminoAcid* residue) {
        const std::string s = residue->GetColorScheme();
        if (first)
            scheme = s;
        else if (!EqualsNoCase(s, scheme))
            mixed = true;
        first = false;
    });
    // An empty result has three meanings: the residues differ, there are no residues, or none of
    // them has a scheme. Names that differ only in case count as equal, and the first one's
    // spelling is returned.
    return mixed ? std::string() : scheme;
}

bool AminoAcidChain::CheckAllAminoAcidsSelected() const
{
    // A chain without amino acids counts as all selected, while CheckAnyAminoAcidSelected answers
    // false for it; callers that need at least one must ask both.
    bool all = true;
    ForEachAminoAcid(this, [&](AminoAcid* residue) { all = all && residue->IsSelected(); });
    return all;
}

bool AminoAcidChain::CheckAnyAminoAcidSelected() const
{
    bool any = false;
    ForEachAminoAcid(this, [&](AminoAcid* residue) { any = any || residue->IsSelected(); });
    return any;
}

void AminoAcidChain::SetDisplaySize(float size)
{
    m_displaySize = size;
    // The size is a factor in each guide's half width, so strands built with the old size no
    // longer fit.
    m_geometryStale = true;
}

namespace {

// A style by its text; a style other than "None" also colours the chain by secondary structure,
// even when the text names no style.
bool SetChainStyle(AminoAcidChain& chain, const std::string& value)
{
    // The position in the table is used directly as the style number, so the table must keep the
    // order of the styles: "tube" in any case is found at index 5 and gives style 5.
    const int style = IndexNoCase(value, kChainStyleTexts);
    if (style >= 0)
        chain.SetDisplayStyle(style);
    if (!EqualsNoCase(value, "None"))
        chain.SetColorScheme("Secondary Type");
    return style >= 0;
}

// The style is set only: the chain shows no style of its own.
const ShownPropertyList<AminoAcidChain> kAminoAcidChainShown{
    {.name = "Style", .text = nullptr, .set = SetChainStyle},
};

} // namespace

bool AminoAcidChain::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kAminoAcidChainShown.Set(*this, name, value, [&] { return Chain::SetPropertyFromString(name, value); });
}

// Secondary structure and structure

void AminoAcidChain::CalcSecondaryStructure()
{
    SecondaryPredict predict;
    predict.Predict(this);
    // The flag stops GenerateSplines from predicting again at each build. The ribbon sizes come
    // last because they are chosen from the environments that the prediction assigns.
    SetHasSecondaryStructure(true);
    SetDefaultRibbonSizes();
}

void AminoAcidChain::SetDefaultRibbonSizes()
{
    // Only direct children are sized, and sizes set on them before are overwritten.
    // GenerateSplines multiplies the size by the display size: a helix residue with display size 2
    // has a half width of 2.6, a turn residue 0.45.
    ChildIterator residues(this, AminoAcid::classType);
    while (Object* o = residues.GetNext()) {
        auto* residue = static_cast<AminoAcid*>(o);
        switch (residue->GetEnvironment()) {
        case AminoAcid::Helix:
        case AminoAcid::Sheet: residue->SetRibbonSize(1.3f); break;
        case AminoAcid::Turn: residue->SetRibbonSize(0.225f); break;
        default: residue->SetRibbonSize(0.75f); break;
        }
    }
}

bool AminoAcidChain::InsertAminoAcid(AminoAcid* residue, AminoAcid* after)
{
    if (residue == nullptr)
        return false;
    // Without a residue to follow, the new one goes to the front; after a residue at index 4 it
    // goes to index 5.
    int index = 0;
    if (after != nullptr) {
        if (!after->HasAncestor(this) || after->GetIndex() < -1)
            return false;
        index = after->GetIndex() + 1;
    }
    residue->SetParentAt(this, index);
    // Success is read from the parent after the move, so a refused insertion is reported as false.
    return residue->TreeNode::GetParent() == this;
}

bool AminoAcidChain::IsContinuous() const
{
    std::vector<AminoAcid*> residues;
    ChildIterator children(this, AminoAcid::classType);
    while (Object* o = children.GetNext())
        residues.push_back(static_cast<AminoAcid*>(o));
    if (residues.empty())
        return false;
    // The test asks whether the bonds lead from the first atom of the first residue to the first
    // atom of the last one. A chain without residues, or with no atom in either end residue, is
    // not continuous.
    const auto firstAtom = [](const AminoAcid* residue) {
        DescendentIterator atoms(residue, Atom::classType);
        return static_cast<Atom*>(atoms.GetNext());
    };
    Atom* start = firstAtom(residues.front());
    Atom* end = firstAtom(residues.back());
    if (start == nullptr || end == nullptr)
        return false;
    // These sulfurs are handed to GetFragment as stops. Otherwise a bond between two of them could
    // lead around a gap in the backbone and make a broken chain look continuous.
    SetCollection stops;
    for (const AminoAcid* residue : residues) {
        if (residue->GetType() == 5) {
            if (Object* sulfur = residue->FindChild("SG", Atom::classType))
                stops.Add(sulfur);
        }
    }
    SetCollection atoms;
    SetCollection bonds;
    start->GetFragment(&atoms, &bonds, &stops, nullptr, true);
    return atoms.IsMember(end);
}

// Drawing frame

void AminoAcidChain::DisplayAllExtents(DisplayList3D& list, bool selectedOnly)
{
    Chain::DisplayAllExtents(list, selectedOnly);
}

void AminoAcidChain::Display(DisplayList3D& list)
{
    if (!IsActive())
        return;
    // Styles and colours change no amino acid's place: one walk serves the whole drawing.
    const std::vector<AminoAcid*> residues = AminoAcidsOf(this);
    // A Mixed chain whose residues have all come to style 5 returns to 5 here, and its callbacks
    // are registered again. A chain without residues becomes Mixed.
    const int residueStyle = CommonStyle(residues);
    if (GetDisplayStyle() != residueStyle)
        SetDisplayStyle(residueStyle);
    // An empty name means that no scheme has been given yet. SetColorScheme stores the name, so
    // this default is applied once and later drawings keep the colours.
    if (m_colorScheme.empty())
        SetColorScheme("Secondary Type");
    if (list.GetRenderMode() == DisplayList3D::Normal)
        NormalDisplay(list, residues);
    else if (list.GetRenderMode() == DisplayList3D::Fast)
        FastDisplay(list, residues);
}

void AminoAcidChain::NormalDisplay(DisplayList3D& list) { NormalDisplay(list, AminoAcidsOf(this)); }

void AminoAcidChain::NormalDisplay(DisplayList3D& list, const std::vector<AminoAcid*>& residues)
{
    if (GetDisplayStyle() == Schematic) {
        if (IsVisible() && !IsClipped()) {
            // DisplaySchematic does not read the strands, but this call can assign the secondary
            // structure, and the environments it draws from must be there first.
            GenerateSplines();
            DisplaySchematic(list);
        }
        return;
    }
    DisplayRuns(list, false, residues);
    // The runs have left the strands of the last ribbon run in the members, not those of the whole
    // chain, so the next whole-chain build may not reuse them.
    m_geometryStale = true;
}

void AminoAcidChain::FastDisplay(DisplayList3D& list) { FastDisplay(list, AminoAcidsOf(this)); }

void AminoAcidChain::FastDisplay(DisplayList3D& list, const std::vector<AminoAcid*>& residues)
{
    if (GetDisplayStyle() == Schematic) {
        if (IsVisible() && !IsClipped()) {
            GenerateSplines();
            // The whole chain goes in as one wire trace, without the split into runs and the
            // minimum of three residues that DisplayRuns applies.
            OrdCollection all;
            for (AminoAcid* residue : residues)
                all.Add(residue);
            BeginDisulfidePass();
            DisplayCAlpha(list, Wire, all);
            EndDisulfidePass();
        }
        return;
    }
    DisplayRuns(list, true, residues);
    m_geometryStale = true;
}

void AminoAcidChain::DisplayAminoAcidsNormally(DisplayList3D& list) { DisplayRuns(list, false); }

void AminoAcidChain::DisplayAminoAcidsQuickly(DisplayList3D& list) { DisplayRuns(list, true); }

void AminoAcidChain::DisplayRuns(DisplayList3D& list, bool fast) { DisplayRuns(list, fast, AminoAcidsOf(this)); }

void AminoAcidChain::DisplayRuns(DisplayList3D& list, bool fast, const std::vector<AminoAcid*>& residues)
{
    const auto drawable = [](const AminoAcid* residue) { return residue->IsVisible() && !residue->IsClipped(); };

    // One pass spans all runs, so that several runs of the same style do not each draw the same
    // bridges.
    BeginDisulfidePass();
    OrdCollection run;
    std::size_t i = 0;
    while (i < residues.size()) {
        if (!drawable(residues[i])) {
            ++i;
            continue;
        }
        const int style = residues[i]->GetDisplayStyle();
        // A run ends at a change of style or at a hidden or clipped residue. For styles 5, 5, 5,
        // 5, 2, 2 the first run is 0 to 4 and is drawn; the second has two residues, fewer than
        // three, and is skipped.
        std::size_t end = i + 1;
        while (end < residues.size() && drawable(residues[end]) && residues[end]->GetDisplayStyle() == style)
            ++end;
        if (end - i >= 3) {
            for (std::size_t k = i; k < end; ++k)
                run.Add(residues[k]);
            DisplayRun(list, style, run, fast);
            run.RemoveAll();
        }
        i = end;
    }
    EndDisulfidePass();
}

void AminoAcidChain::DisplayRun(DisplayList3D& list, int style, const OrdCollection& run, bool fast)
{
    switch (style) {
    case RibbonLine:
    case RibbonFlat:
    case RibbonTube:
        // The ribbon methods below take no residues: they draw what this call leaves in the
        // strand, normal and owner members, so it must come first for each run.
        GenerateSplines(run);
        if (fast || style == RibbonLine)
            DisplayLineRibbon(list);
        else if (style == RibbonFlat)
            DisplayFlatRibbon(list);
        else
            DisplayTubeRibbon(list);
        break;
    case CAlphaStick: DisplayCAlpha(list, fast ? Wire : Stick, run); break;
    case Tube: DisplayTube(list, run); break;
    case CAlphaWire: DisplayCAlpha(list, Wire, run); break;
    // Schematic draws the chain as a whole and is handled before the runs are made, so residues
    // with that style inside a Mixed chain draw nothing here, like those with no style.
    default: break;
    }
}

// C-alpha trace, tube and disulfides

namespace {

std::vector<Protein::CAlphaPoint> CollectCAlphaPoints(const OrdCollection& residues)
{
    std::vector<Protein::CAlphaPoint> points;
    points.reserve(static_cast<std::size_t>(residues.GetSize()));
    CollectionIterator it(&residues);
    while (Object* o = it.GetNext()) {
        if (!o->IsA(AminoAcid::classType))
            continue;
        const auto* residue = static_cast<const AminoAcid*>(o);
        // A residue without a C-alpha gives no point, so the points can be fewer than the
        // residues; each carries its residue's id and colour with it.
        if (const Atom3d* ca = residue->GetCAlpha())
            points.push_back({ca->GetXYZ(), ResidueDrawColor(*residue), residue->GetOID()});
    }
    return points;
}

} // namespace

void AminoAcidChain::DisplayCAlpha(DisplayList3D& list, RepresentationType representation,
                                   const OrdCollection& residues)
{
    Protein::AddCAlphaTrace(CollectCAlphaPoints(residues), representation, TraceRadius(), list);
    if (GetDisulfideDisplay()) {
        if (representation == Stick)
            DisplayDisulfides(list, CAlphaStick, Stick);
        else
            DisplayDisulfides(list, CAlphaWire, Wire);
    }
}

void AminoAcidChain::DisplayTube(DisplayList3D& list, const OrdCollection& residues)
{
    tubeTessellation = Protein::TubeTessellation(GetDisplayQuality(), tubeTessellation);
    const std::vector<Protein::CAlphaPoint> points = CollectCAlphaPoints(residues);
    if (list.GetRenderMode() == DisplayList3D::Normal) {
        // The tube takes parallel arrays: entry k of each belongs to the same residue, so they are
        // filled together.
        Point3d::Array positions;
        ColorArray colors;
        OIDArray ids;
        positions.reserve(points.size());
        colors.reserve(points.size());
        ids.reserve(points.size());
        for (const Protein::CAlphaPoint& p : points) {
            positions.push_back(p.position);
            colors.push_back(p.color);
            ids.push_back(p.id);
        }
        DisplaySplineTube(positions, colors, static_cast<int>(positions.size()), nullptr, nullptr,
                          tubeTessellation.steps, tubeTessellation.sides, 0.6 * m_displaySize, 2.0, 0, GetOID(), ids,
                          list);
    } else {
        Protein::AddFastTube(points, GetOID(), list);
    }
    if (GetDisulfideDisplay())
        DisplayDisulfides(list, Tube, Stick);
}

void AminoAcidChain::BeginDisulfidePass()
{
    m_disulfides.active = true;
    m_disulfides.gathered = false;
    m_disulfides.bonds.clear();
    m_disulfides.drawn = 0;
}

void AminoAcidChain::EndDisulfidePass()
{
    // The gathered bonds are plain pointers, so they are dropped with the pass; one kept until the
    // next drawing might have been deleted by then.
    m_disulfides.active = false;
    m_disulfides.gathered = false;
    m_disulfides.bonds.clear();
}

void AminoAcidChain::DisplayDisulfides(DisplayList3D& list, int style, RepresentationType representation)
{
    if (m_disulfides.active) {
        // Each style has two bits, the upper one for sticks: CAlphaStick, style 4, with sticks
        // uses bit 9, and CAlphaWire, style 7, with wire uses bit 14. The mask of 15 keeps the
        // shift at 31 or below, within 32 bits.
        const unsigned bit = 1u << (2 * (style & 15) + (representation == Stick ? 1 : 0));
        if ((m_disulfides.drawn & bit) != 0)
            return;
        m_disulfides.drawn |= bit;
    }
    // Within a pass the bonds are gathered once and reused by the other styles; outside a pass
    // each call gathers them anew.
    if (!m_disulfides.active || !m_disulfides.gathered) {
        m_disulfides.bonds.clear();
        // The parent's direct bonds are searched as well as the chain's own, since a bridge need
        // not be stored under this chain.
        for (const Object* holder : {static_cast<const Object*>(this), static_cast<const Object*>(GetParent())}) {
            if (holder == nullptr)
                continue;
            ChildIterator bonds(holder, Bond::classType);
            while (Object* o = bonds.GetNext())
                m_disulfides.bonds.push_back(static_cast<Bond*>(o));
        }
        m_disulfides.gathered = true;
    }
    const float radius = TraceRadius() * 0.6666667f;
    // Both residues must be shown in the style being drawn, so a bridge from a tube residue to a
    // stick residue appears in neither style.
    const auto drawn = [style](const Object* residue) {
        return residue != nullptr && residue->IsVisible() && !residue->IsClipped() &&
               residue->GetDisplayStyle() == style;
    };
    for (const Bond* bond : m_disulfides.bonds) {
        const Bondable* a1 = bond->GetAtom1();
        const Bondable* a2 = bond->GetAtom2();
        if (a1 == nullptr || a2 == nullptr || a1->GetLabel() != "SG" || a2->GetLabel() != "SG")
            continue;
        const Object* r1 = a1->GetParent();
        const Object* r2 = a2->GetParent();
        if (!drawn(r1) || !drawn(r2))
            continue;
        // The bridge is drawn between the C-alphas, where the trace and the tube run, and not
        // between the sulfurs. Its colour and selection come from the first atom's side alone.
        const Object* ca1 = r1->FindChild("CA", Geometric::classType);
        const Object* ca2 = r2->FindChild("CA", Geometric::classType);
        if (ca1 == nullptr || ca2 == nullptr)
            continue;
        const Color color = r1->IsSelected() ? Color::Selected() : a1->GetColor();
        Protein::AddDisulfideBridge(static_cast<const Geometric*>(ca1)->GetXYZ(),
                                    static_cast<const Geometric*>(ca2)->GetXYZ(), color, representation, radius,
                                    list);
    }
}

// Ribbons

void AminoAcidChain::GenerateSplines()
{
    // Only the Schematic style profits from this cache, as the other styles mark the geometry
    // stale after each drawing.
    if (!m_geometryStale)
        return;
    OrdCollection residues;
    ChildIterator children(this, AminoAcid::classType);
    while (Object* o = children.GetNext())
        residues.Add(o);
    GenerateSplines(residues);
    m_geometryStale = false;
}

void AminoAcidChain::GenerateSplines(const OrdCollection& residues)
{
    Spline& spline = RibbonSpline();
    // The same granularity must serve the strands and AssignRibbonOwners below, or points would be
    // given to the wrong residues.
    const int granularity = Protein::RibbonGranularity(GetDisplayQuality(), spline.GetGranularity());
    spline.SetGranularity(granularity);

    std::vector<AminoAcid*> run;
    run.reserve(static_cast<std::size_t>(residues.GetSize()));
    CollectionIterator it(&residues);
    while (Object* o = it.GetNext())
        if (o->IsA(AminoAcid::classType))
            run.push_back(static_cast<AminoAcid*>(o));

    const auto clearGeometry = [this] {
        for (int k = 0; k < Protein::kRibbonStrands; ++k) {
            m_strands[k].clear();
            m_normals[k].clear();
        }
        m_owners.clear();
    };
    // Clearing matters here: the ribbon methods are called after this one regardless, and would
    // otherwise draw the previous run again.
    if (run.size() < 3) {
        clearGeometry();
        return;
    }
    // The prediction covers the whole chain even when only one run is being built. It must come
    // before the loop below, which reads the environments and ribbon sizes it sets.
    if (!HasSecondaryStructure())
        CalcSecondaryStructure();

    std::vector<Protein::RibbonResidue> backbone(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        const AminoAcid& residue = *run[i];
        Protein::RibbonResidue& r = backbone[i];
        if (const Atom3d* ca = residue.GetCAlpha()) {
            r.hasCAlpha = true;
            r.cAlpha = ca->GetXYZ();
        }
        if (const Atom3d* o = residue.GetAmideOxygen()) {
            r.hasOxygen = true;
            r.oxygen = o->GetXYZ();
        }
        r.environment = residue.GetEnvironment();
        r.halfWidth = residue.GetRibbonSize() * m_displaySize;
    }
    std::vector<int> ribbonResidues;
    if (Protein::BuildRibbonGuides(backbone, m_guides, ribbonResidues) < 2) {
        clearGeometry();
        return;
    }
    Protein::BuildRibbonStrands(spline, m_guides, m_strands);
    std::vector<int> owners;
    Protein::AssignRibbonOwners(static_cast<int>(m_strands[0].size()), granularity,
                                static_cast<int>(ribbonResidues.size()), owners);
    m_owners.resize(owners.size());
    // Two look-ups lead from a strand point to its residue, because not every residue need have a
    // guide: an owner of 2 with ribbonResidues[2] equal to 3 means run[3].
    for (std::size_t j = 0; j < owners.size(); ++j)
        m_owners[j] = run[static_cast<std::size_t>(ribbonResidues[static_cast<std::size_t>(owners[j])])];
    GenerateNormals();
}

void AminoAcidChain::GenerateNormals() { Protein::ComputeRibbonNormals(m_strands, m_normals); }

void AminoAcidChain::FillPointStyle()
{
    const std::size_t m = m_owners.size();
    m_pointStyle.colors.resize(m);
    m_pointStyle.ids.resize(m);
    const AminoAcid* last = nullptr;
    Color color;
    uint32_t id = 0;
    for (std::size_t j = 0; j < m; ++j) {
        // Neighbouring points mostly share an owner, so colour and id are fetched only when it
        // changes: owners A, A, A, B need two look-ups for four points.
        if (m_owners[j] != last) {
            last = m_owners[j];
            color = ResidueDrawColor(*last);
            id = last->GetOID();
        }
        m_pointStyle.colors[j] = color;
        m_pointStyle.ids[j] = id;
    }
}

void AminoAcidChain::DisplayLineRibbon(DisplayList3D& list)
{
    FillPointStyle();
    Protein::AddLineRibbon(m_strands, m_pointStyle, list);
}

void AminoAcidChain::DisplayFlatRibbon(DisplayList3D& list)
{
    FillPointStyle();
    Protein::BuildFlatRibbonMesh(m_strands, m_normals, m_pointStyle, m_mesh);
    Protein::AddRibbonMesh(m_mesh, list);
}

void AminoAcidChain::DisplayTubeRibbon(DisplayList3D& list)
{
    FillPointStyle();
    Protein::BuildThickRibbonMesh(m_strands, m_normals, m_pointStyle, m_mesh);
    Protein::AddRibbonMesh(m_mesh, list);
}

// Schematic

void AminoAcidChain::DisplaySchematic(DisplayList3D& list)
{
    std::vector<Protein::SchematicResidue> residues;
    ChildIterator children(this, AminoAcid::classType);
    while (Object* o = children.GetNext()) {
        const auto* residue = static_cast<const AminoAcid*>(o);
        Protein::SchematicResidue r;
        if (const Atom3d* ca = residue->GetCAlpha()) {
            r.hasCAlpha = true;
            r.cAlpha = ca->GetXYZ();
        }
        r.environment = residue->GetEnvironment();
        // The residue's own colour is taken even when it is selected; selection is passed to
        // AddSchematic for the chain as a whole.
        r.color = residue->GetColor();
        residues.push_back(r);
    }
    if (residues.size() < 3)
        return;
    schematicTessellation = Protein::SchematicTessellation(GetDisplayQuality(), schematicTessellation);
    Protein::AddSchematic(residues, IsSelected(), GetOID(), schematicTessellation, list);
}

// Persistence

// A display size that is no finite number would spoil every drawing: the current one stays.
const PropertyList<AminoAcidChain> AminoAcidChain::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&AminoAcidChain::m_hasSecondaryStructure>("AminoAcid Has Secondary Structure"),
    prop::Field<&AminoAcidChain::m_displaySize, float, prop::IsFiniteValue>("AminoAcid Display Size"),
    prop::Field<&AminoAcidChain::m_colorScheme>("AminoAcid Color Scheme"),
    prop::Field<&AminoAcidChain::m_disulfideDisplay>("AminoAcidChain Disulfide Display"),
}};

void AminoAcidChain::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Chain::GetSetObjectProperties(archive); });
}

void AminoAcidChain::Serialize(CArchive& ar)
{
    Chain::Serialize(ar);
    if (ar.IsStoring()) {
        // Loading reads these in the same order, so a change here needs a new schema there. The
        // disulfide display is not among them; the property list carries it.
        ar << static_cast<uint8_t>(m_hasSecondaryStructure ? 1 : 0) << m_displaySize << m_colorScheme;
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    // Schema 1 holds none of this class's fields, schema 2 has size and scheme without the flag,
    // and the others have all three. Fields that are not stored keep their current values.
    if (schema != 1) {
        if (schema != 2) {
            uint8_t flag = 0;
            ar >> flag;
            m_hasSecondaryStructure = flag != 0;
        }
        float size = 0;
        // The size is read into a local first, so that an unusable number is still consumed and
        // the scheme after it is read from the right place.
        ar >> size >> m_colorScheme;
        if (std::isfinite(size))
            m_displaySize = size;
    }
    ReapplyDisplayStyle();
}

void AminoAcidChain::PostProcess(bool storing, unsigned)
{
    if (!storing)
        ReapplyDisplayStyle();
}

void AminoAcidChain::ReapplyDisplayStyle()
{
    const int style = GetDisplayStyle();
    if (style == StyleNone) {
        // For a chain without style the residue callbacks are all that is needed, the same state
        // SetDisplayStyle(StyleNone) leaves.
        RegisterAminoAcidDisplayEvent(true);
    } else if (style == Mixed) {
        // Passing through style 0 would give every residue style 0 and lose their own styles.
        RegisterAminoAcidDisplayEvent(false);
        RegisterChainEvent(true);
    } else {
        // SetDisplayStyle returns at once when the style is unchanged, so setting the loaded style
        // directly would register nothing. Going through StyleNone makes the second call a real
        // change, which styles the residues and registers both kinds of callback.
        SetDisplayStyle(StyleNone);
        SetDisplayStyle(style);
    }
}

} // namespace Halcyne
