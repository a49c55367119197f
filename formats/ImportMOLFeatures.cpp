// ImportMOL: the 3-D query features of a record ("M  $3D" lines), read into the feature objects
// of the data model and written back. Members are numbered as in the record: its atoms first,
// then its features in file order.
#include "formats/ImportMOL.h"

#include "core/Color.h"
#include "core/StringUtils.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/Annotation.h"
#include "formats/ImportMOLRecord.h"
#include "formats/MolScan.h"

#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {
namespace mdl_features {

using namespace molscan;

constexpr const char* kBadPointOffset = "Unrecognizable MDL Mol file format (Point Offset).";
constexpr const char* kBadLine = "Unrecognizable MDL Mol file format (Line).";
constexpr const char* kBadPlane = "Unrecognizable MDL Mol file format (Plane).";
constexpr const char* kBadCentroid = "Unrecognizable MDL Mol file format (Centroid).";
constexpr const char* kBadNormal = "Unrecognizable MDL Mol file format (Normal).";
constexpr const char* kBadDistance = "Unrecognizable MDL Mol file format (Distance).";
constexpr const char* kBadAngle = "Unrecognizable MDL Mol file format (Angle).";
constexpr const char* kBadDihedral = "Unrecognizable MDL Mol file format (Dihedral).";
constexpr const char* kBadExclusion = "Unrecognizable MDL Mol file format (Exclusion).";
constexpr const char* kBadLocation = "Unrecognizable MDL Mol file format (Location).";

// A member line holds at most this many three-character fields in 255 characters, and a
// three-character field numbers at most 999 members.
constexpr int kMaxMembers = 83;
constexpr intptr_t kMaxMemberNumber = 999;
// Body lines, like heads, are read from this character on: "M  $3D" and its blanks before.
constexpr std::size_t kBodyStart = 6;

// The numbers of a body line, read as the "%d...%f" patterns read them: in order, up to the
// first field that is not the number its place asks for.
struct BodyFields {
    // Four integers cover the longest body, a dihedral's four ends; two reals cover a range's
    // lower and upper limit.
    int ints[4] = {};
    float reals[2] = {};
    // Integers and reals counted together. ReadFeature compares this with what the feature type
    // needs, so a short or malformed line shows up as a low count.
    int count = 0;
};

// Stops at the first field that fails and returns what was read before it, leaving the caller to
// decide whether that is enough. For a point offset (two integers, two reals), a body of "  1  2
// 1.5000" gives a count of 3.
BodyFields ScanBody(std::string_view line, int ints, int reals)
{
    BodyFields fields;
    std::string_view rest = From(line, kBodyStart);
    for (int i = 0; i < ints; ++i) {
        if (!ScanInt(rest, fields.ints[i]))
            return fields;
        ++fields.count;
    }
    for (int i = 0; i < reals; ++i) {
        // An infinite or not-a-number value ends the scan like a missing field, so it is not
        // counted and cannot satisfy a caller that requires that number.
        if (!ScanFloat(rest, fields.reals[i]) || !std::isfinite(fields.reals[i]))
            return fields;
        ++fields.count;
    }
    return fields;
}

// Field i of a member line: characters 6 + 3i to 8 + 3i; past the line's end a blank, 0.
std::vector<int> MemberNumbers(std::string_view line, int count)
{
    std::vector<int> numbers;
    // The count comes from the file, so it is capped here before it drives the loop; zero or a
    // negative count gives an empty list. Field 2, for example, is cut from index 12, that is 6 +
    // 3 * 2.
    for (int i = 0; i < std::min(count, kMaxMembers); ++i)
        numbers.push_back(Atoi(Cut(line, kBodyStart + 3 * static_cast<std::size_t>(i), 3)));
    return numbers;
}

// Null passes through, so the result of FindMember can be handed in directly; an object of another
// class also becomes null instead of being cast wrongly.
Geometric* AsGeometric(Object* o)
{
    return o != nullptr && o->IsA(Geometric::classType) ? static_cast<Geometric*>(o) : nullptr;
}

// The width of 3 is a minimum and does not truncate. The columns hold only for numbers up to 999,
// which CanWriteFeature checks for members before anything is written.
void AppendField(std::string& out, intptr_t number)
{
    out += FormatText("%3d", static_cast<int>(number));
}

// The components must be equal exactly; a nearby shade does not match.
bool SameRGB(const Color& a, const Color& b)
{
    return a.GetR() == b.GetR() && a.GetG() == b.GetG() && a.GetB() == b.GetB();
}

} // namespace mdl_features
} // namespace

// Atoms are tried first, then the number is taken relative to the atom count. With 20 atoms,
// number 22 is the second feature, features[1]. A number beyond the features read so far gives
// null, so a feature can name only those before it in the file.
Object* ImportMOL::RecordState::FindMember(int number) const
{
    if (Atom3d* atom = Find(number))
        return atom;
    const int feature = number - static_cast<int>(atoms.size());
    return feature >= 1 && feature <= static_cast<int>(features.size()) ? features[static_cast<std::size_t>(feature - 1)]
                                                                        : nullptr;
}

// The caller has already read the head line and passes its type and label. This reads one body
// line and, for types -4, -5, -7, -16 and -17, a member line after it. The new feature is created
// under the record's molecule. A null result usually comes with an error message, but for a
// location without a usable member it comes without one, so the two cases must be told apart.
GeometryMonitor* ImportMOL::ReadFeature(molscan::LineReader& lines, RecordState& record, int type,
                                        const std::string& name)
{
    using namespace mdl_features;
    const auto fail = [this](const char* message) -> GeometryMonitor* {
        SetErrorMessage(message);
        return nullptr;
    };
    // Chosen before the body is read, so that running out of lines also reports the feature's own
    // type. An unknown type fails here without consuming a line.
    const char* message = nullptr;
    switch (type) {
    case -1: case -2: case -3: message = kBadPointOffset; break;
    case -4: message = kBadLine; break;
    case -5: message = kBadPlane; break;
    case -7: message = kBadCentroid; break;
    case -8: message = kBadNormal; break;
    case -9: message = kBadDistance; break;
    case -12: message = kBadAngle; break;
    case -15: message = kBadDihedral; break;
    case -16: message = kBadExclusion; break;
    case -17: message = kBadLocation; break;
    default: return fail("Unrecognizable MDL Mol file format (Features).");
    }
    std::string_view body;
    if (!lines.Next(body))
        return fail(message);
    // The members a member line names, those found in the record's table.
    const auto readMembers = [&](int count, OrdCollection& members, std::vector<int>* numbers) {
        // A member line is a line of the block: anything else (such as "M  END") is not
        // taken as one, so the record's end is not read as members.
        std::string_view memberLine;
        if (!lines.Next(memberLine) || !StartsWith(memberLine, "M  $3D"))
            return false;
        for (const int number : MemberNumbers(memberLine, count)) {
            // The raw number is kept even when it finds nothing, because the location case needs
            // the last number by its position in the line.
            if (numbers != nullptr)
                numbers->push_back(number);
            // Numbers that match neither an atom nor a feature are skipped, so the collection can
            // end up smaller than the count.
            if (Object* member = record.FindMember(number))
                members.Add(member);
        }
        return true;
    };
    Object* parent = record.molecule;
    GeometryMonitor* made = nullptr;
    switch (type) {
    case -1: case -2: case -3: {
        const BodyFields f = ScanBody(body, 2, 2);
        // Both ends and the offset are required; a fourth number may follow but is not used. The
        // writer puts out just these three.
        if (f.count < 3)
            return fail(message);
        Geometric* a = AsGeometric(record.FindMember(f.ints[0]));
        Geometric* b = AsGeometric(record.FindMember(f.ints[1]));
        if (a == nullptr || b == nullptr)
            return fail(message);
        made = new PointOffsetFeature(parent, a, b, f.reals[0], type == -2);
        break;
    }
    case -4: case -5: case -7: {
        // A centroid's body holds only the member count. Lines and planes must also have a number
        // after it, whose value is not used.
        const BodyFields f = ScanBody(body, 1, type == -7 ? 0 : 1);
        OrdCollection members;
        // The member line is read only once the body has passed, since the count that limits it
        // comes from there.
        if (f.count < (type == -7 ? 1 : 2) || !readMembers(f.ints[0], members, nullptr))
            return fail(message);
        if (type == -4)
            made = new LineFeature(parent, members);
        else if (type == -5)
            made = new PlaneFeature(parent, members);
        else
            made = new CentroidFeature(parent, members);
        break;
    }
    case -8: {
        // Only the two member numbers are required. Reals that follow are scanned but not used.
        const BodyFields f = ScanBody(body, 2, 2);
        if (f.count < 2)
            return fail(message);
        Object* centroid = record.FindMember(f.ints[0]);
        Object* plane = record.FindMember(f.ints[1]);
        // The classes are checked by position: the body names the centroid first and the plane
        // second, and the reverse order is refused.
        if (centroid == nullptr || !centroid->IsA(CentroidFeature::classType) || plane == nullptr ||
            !plane->IsA(PlaneFeature::classType))
            return fail(message);
        OrdCollection members;
        // The collection takes the plane first, the opposite of the body line. WriteFeature swaps
        // them back by writing item 1 before item 0, so the two places must change together.
        members.Add(plane);
        members.Add(centroid);
        made = new NormalFeature(parent, members);
        break;
    }
    case -9: case -12: case -15: {
        // The type fixes how many ends the body names, and two limits follow them. An angle
        // therefore needs a count of 3 + 2 = 5 fields.
        const int ends = type == -9 ? 2 : type == -12 ? 3 : 4;
        const BodyFields f = ScanBody(body, ends, 2);
        if (f.count != ends + 2)
            return fail(message);
        OrdCollection members;
        for (int i = 0; i < ends; ++i) {
            if (Object* member = AsGeometric(record.FindMember(f.ints[i])))
                members.Add(member);
        }
        // Every end is needed: a range over fewer objects measures nothing.
        if (members.GetSize() != ends)
            return fail(message);
        if (type == -9)
            made = new DistanceFeature(parent, members, f.reals[0], f.reals[1]);
        else if (type == -12)
            made = new AngleFeature(parent, members, f.reals[0], f.reals[1]);
        else
            made = new DihedralFeature(parent, members, f.reals[0], f.reals[1]);
        AnnotationProperty::Create(made, "Range", false);
        break;
    }
    case -16: {
        // Of the three integers only the third, the member count, is used; with the radius that
        // makes the four required fields.
        const BodyFields f = ScanBody(body, 3, 1);
        OrdCollection members;
        if (f.count != 4 || !readMembers(f.ints[2], members, nullptr))
            return fail(message);
        made = new ExclusionFeature(parent, members, f.reals[0]);
        break;
    }
    case -17: {
        const BodyFields f = ScanBody(body, 1, 0);
        OrdCollection members;
        std::vector<int> numbers;
        if (f.count != 1 || !readMembers(f.ints[0], members, &numbers))
            return fail(message);
        // The last number names the member; none found is no feature and no message.
        Geometric* member = numbers.empty() ? nullptr : AsGeometric(record.FindMember(numbers.back()));
        if (member == nullptr)
            return nullptr;
        // The record's lines supply only the member, so the last two arguments are the same for
        // every location read.
        made = new LocationFeature(parent, member, 1.5f, false);
        break;
    }
    default:
        return nullptr;
    }
    made->SetLabel(name);
    return made;
}

int ImportMOL::GetMDLFeature(const GeometryMonitor* feature) const
{
    if (feature == nullptr)
        return 0;
    if (feature->IsA(PointOffsetFeature::classType)) {
        const auto* offset = static_cast<const PointOffsetFeature*>(feature);
        // Percent is tested before the normal, so an offset that has both is written as -2.
        return offset->GetIsPercent() ? -2 : offset->HasNormal() ? -3 : -1;
    }
    struct Code {
        unsigned classType;
        int code;
    };
    // The first matching class decides. Point and centroid features share -7, which ReadFeature
    // turns into a CentroidFeature, so a point feature comes back as a centroid.
    const Code codes[] = {{LineFeature::classType, -4},      {PlaneFeature::classType, -5},
                          {PointFeature::classType, -7},     {CentroidFeature::classType, -7},
                          {NormalFeature::classType, -8},    {DistanceFeature::classType, -9},
                          {AngleFeature::classType, -12},    {DihedralFeature::classType, -15},
                          {ExclusionFeature::classType, -16}, {LocationFeature::classType, -17}};
    for (const Code& c : codes) {
        if (feature->IsA(c.classType))
            return c.code;
    }
    // AppendFeatureBlock leaves out a feature with code 0.
    return 0;
}

// Relies on the scratch words set during export: ExportMol clears them all and numbers the atoms,
// then AppendFeatureBlock numbers each feature once it is written. A feature that monitors one
// later in tree order therefore still finds 0 there and is refused.
bool ImportMOL::CanWriteFeature(const GeometryMonitor* feature) const
{
    using namespace mdl_features;
    // The member line must fit in one piece: 6 + 3 * 83 = 255 characters.
    const int items = feature->GetNumItemsMonitoring();
    if (items > kMaxMembers)
        return false;
    for (int i = 0; i < items; ++i) {
        const Object* item = feature->GetItem(i);
        if (item == nullptr)
            return false;
        const auto number = reinterpret_cast<intptr_t>(item->GetTempData());
        if (number <= 0 || number > kMaxMemberNumber)
            return false;
    }
    return true;
}

// Expects CanWriteFeature to have accepted the feature and the type to come from GetMDLFeature,
// because the casts below depend on it. The layouts mirror what ReadFeature scans, so a change to
// one needs the same change in the other.
bool ImportMOL::WriteFeature(std::string& out, const GeometryMonitor* feature, int type) const
{
    using namespace mdl_features;
    std::vector<intptr_t> members;
    for (int i = 0; i < feature->GetNumItemsMonitoring(); ++i) {
        const Object* item = feature->GetItem(i);
        const auto number = item != nullptr ? reinterpret_cast<intptr_t>(item->GetTempData()) : 0;
        if (number > 0)
            members.push_back(number);
    }
    // An index past the collected members gives 0, the number that stands for no member.
    const auto member = [&members](std::size_t i) { return i < members.size() ? members[i] : 0; };
    const auto memberLine = [&] {
        out += "M  $3D";
        for (const intptr_t number : members)
            AppendField(out, number);
        out += '\n';
    };
    out += "M  $3D";
    switch (type) {
    case -1: case -2: case -3:
        AppendField(out, member(0));
        AppendField(out, member(1));
        out += FormatText("%10.4f\n", static_cast<const PointOffsetFeature*>(feature)->GetOffset());
        break;
    case -4: case -5:
        AppendField(out, static_cast<intptr_t>(members.size()));
        // The reader refuses a line or plane whose body has no number after the count, so a zero
        // fills that place.
        out += FormatText("%10.4f\n", 0.0);
        memberLine();
        break;
    case -7:
        // A centroid of atoms 1, 2 and 3 becomes "M  $3D  3" followed by "M  $3D  1  2  3".
        AppendField(out, static_cast<intptr_t>(members.size()));
        out += '\n';
        memberLine();
        break;
    case -8:
        // Items are held as plane, then centroid, while the record names the centroid first.
        AppendField(out, member(1));
        AppendField(out, member(0));
        out += '\n';
        break;
    case -9: case -12: case -15: {
        float lower = 0, upper = 0;
        if (type == -9) {
            lower = static_cast<const DistanceFeature*>(feature)->GetLower();
            upper = static_cast<const DistanceFeature*>(feature)->GetUpper();
        } else if (type == -12) {
            lower = static_cast<const AngleFeature*>(feature)->GetLower();
            upper = static_cast<const AngleFeature*>(feature)->GetUpper();
        } else {
            lower = static_cast<const DihedralFeature*>(feature)->GetLower();
            upper = static_cast<const DihedralFeature*>(feature)->GetUpper();
        }
        // The number of ends must match the one ReadFeature expects for the type, or the limits
        // would be scanned as members.
        for (std::size_t i = 0; i < (type == -9 ? 2u : type == -12 ? 3u : 4u); ++i)
            AppendField(out, member(i));
        out += FormatText("%10.4f%10.4f\n", lower, upper);
        break;
    }
    case -16:
        // The third number is the member count, so that every member reads back.
        AppendField(out, member(0));
        // Keeps the second place filled so that the member count stays third, where the reader
        // looks for it.
        AppendField(out, 0);
        AppendField(out, static_cast<intptr_t>(members.size()));
        out += FormatText("%10.4f\n", static_cast<const ExclusionFeature*>(feature)->GetRadius());
        memberLine();
        break;
    case -17:
        // One member: the reader takes the member line's last number.
        AppendField(out, 1);
        // Ends the body line and opens the member line. The prefix is required, as the reader does
        // not accept a member line without it.
        out += "\nM  $3D";
        AppendField(out, member(0));
        out += '\n';
        break;
    default:
        break;
    }
    return true;
}

// Looks for an exact match in a short table; a colour that is not in it gets 2, the same code as
// pure green, so distinct colours can share a code in the file.
int ImportMOL::GetMDLColor(const Color& color) const
{
    using namespace mdl_features;
    struct Code {
        Color color;
        int code;
    };
    const Code codes[] = {{Color(0.0f, 1.0f, 0.0f), 2},   {Color(1.0f, 1.0f, 0.0f), 3},  {Color(1.0f, 0.5f, 0.5f), 5},
                          {Color(0.3f, 0.3f, 1.0f), 6},   {Color(127, 127, 255), 8},     {Color(255, 0, 0), 11},
                          {Color(255, 0, 255), 15}};
    for (const Code& c : codes) {
        if (SameRGB(color, c.color))
            return c.code;
    }
    return 2;
}

} // namespace Halcyne
