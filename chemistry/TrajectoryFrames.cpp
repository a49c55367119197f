// The dynamics frames: their stored properties (keys without a class prefix, matched exactly),
// copies and how they apply to atoms and cells.
#include "chemistry/TrajectoryFrames.h"

#include "datamodel/object/PropertyList.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"

namespace Halcyne {

namespace {

// A point as a raw block: three floats (three doubles in documents older than schema 7).
template <auto Member>
StoredProperty<typename property_list_detail::MemberOf<decltype(Member)>::Class> PointBlock(const char* name)
{
    using C = typename property_list_detail::MemberOf<decltype(Member)>::Class;
    // Point3d::Serialize works in both directions and is not const, so the saving side has to cast
    // the const away before calling it; the loading side gets a frame it may change. The member is
    // a template argument, so neither lambda captures anything.
    return prop::Block(
        name, [](const C& frame, CArchive& ar) { const_cast<Point3d&>(frame.*Member).Serialize(ar); },
        [](C& frame, CArchive& ar) { (frame.*Member).Serialize(ar); });
}

} // namespace

// AtomFrame

HALCYNE_IMPLEMENT_PLAIN_NAMED_CLASS(AtomFrame, ObjectFrame)

const PropertyList<AtomFrame> AtomFrame::kProperties{NameMatch::Exact, {
    PointBlock<&AtomFrame::m_position>("Position"),
    PointBlock<&AtomFrame::m_velocity>("Velocity"),
}};

AtomFrame::AtomFrame() = default;

AtomFrame::AtomFrame(const Point3d& position, const Point3d& velocity) : m_position(position), m_velocity(velocity) {}

// Written out by hand: a member added to the class has to be added here too, or ShallowCopy gives
// a copy without it. Passing other to ObjectFrame carries over whatever the base's copy
// constructor copies.
AtomFrame::AtomFrame(const AtomFrame& other) : ObjectFrame(other), m_position(other.m_position), m_velocity(other.m_velocity) {}

AtomFrame::~AtomFrame() = default;

std::unique_ptr<Base> AtomFrame::ShallowCopy() const
{
    return std::unique_ptr<Base>(new AtomFrame(*this));
}

void AtomFrame::GetSetObjectProperties(PropertyArchive& archive)
{
    // The base class goes in as a callback, so Visit decides when ObjectFrame handles its part of
    // the archive. Without the callback this override would leave the inherited properties out.
    kProperties.Visit(*this, archive, [&] { ObjectFrame::GetSetObjectProperties(archive); });
}

void AtomFrame::Apply(Object* target)
{
    // The type test has to come before the cast, which checks nothing itself. A null target or an
    // object of another class is left as it is, without an error.
    if (target != nullptr && target->IsA(Atom3d::classType))
        static_cast<Atom3d*>(target)->SetXYZ(m_position);
}

// CellFrame

HALCYNE_IMPLEMENT_PLAIN_NAMED_CLASS(CellFrame, ObjectFrame)

const PropertyList<CellFrame> CellFrame::kProperties{NameMatch::Exact, {
    PointBlock<&CellFrame::m_angles>("Angles"),
    PointBlock<&CellFrame::m_lengths>("Lengths"),
}};

CellFrame::CellFrame() = default;

CellFrame::CellFrame(const Point3d& angles, const Point3d& lengths) : m_angles(angles), m_lengths(lengths) {}

CellFrame::CellFrame(const CellFrame& other) : ObjectFrame(other), m_angles(other.m_angles), m_lengths(other.m_lengths) {}

CellFrame::~CellFrame() = default;

std::unique_ptr<Base> CellFrame::ShallowCopy() const
{
    return std::unique_ptr<Base>(new CellFrame(*this));
}

void CellFrame::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { ObjectFrame::GetSetObjectProperties(archive); });
}

void CellFrame::Apply(Object* target)
{
    if (target == nullptr || !target->IsA(Cell3d::classType))
        return;
    auto* cell = static_cast<Cell3d*>(target);
    // The points serve here as plain triples: x, y and z are the three angles, then the three
    // lengths, in the order the cell's setters take them.
    cell->SetAngles(m_angles.GetX(), m_angles.GetY(), m_angles.GetZ());
    cell->SetLengths(m_lengths.GetX(), m_lengths.GetY(), m_lengths.GetZ());
}

// DynamicsFrame

HALCYNE_IMPLEMENT_PLAIN_NAMED_CLASS(DynamicsFrame, TrajectoryFrame)

const PropertyList<DynamicsFrame> DynamicsFrame::kProperties{NameMatch::Exact, {
    prop::Field<&DynamicsFrame::m_energy>("Frame Energy"),
    prop::Field<&DynamicsFrame::m_frameNumber>("Frame Number"),
    prop::Field<&DynamicsFrame::m_temperature>("Frame Temperature"),
    prop::Field<&DynamicsFrame::m_time>("Frame Time"),
}};

DynamicsFrame::DynamicsFrame() = default;

// Energy, temperature and time are all doubles, so swapped arguments still compile. The
// initialisers follow the order in which the members are declared, energy first, and not the order
// of the parameters.
DynamicsFrame::DynamicsFrame(int frameNumber, double energy, double temperature, double time)
    : m_energy(energy), m_frameNumber(frameNumber), m_temperature(temperature), m_time(time)
{
}

DynamicsFrame::DynamicsFrame(const DynamicsFrame& other)
    : TrajectoryFrame(other), m_energy(other.m_energy), m_frameNumber(other.m_frameNumber),
      m_temperature(other.m_temperature), m_time(other.m_time)
{
}

DynamicsFrame::~DynamicsFrame() = default;

std::unique_ptr<Base> DynamicsFrame::ShallowCopy() const
{
    // The copy constructor is private, so std::make_unique could not reach it; new works because
    // this is a member.
    return std::unique_ptr<Base>(new DynamicsFrame(*this));
}

void DynamicsFrame::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { TrajectoryFrame::GetSetObjectProperties(archive); });
}

} // namespace Halcyne
