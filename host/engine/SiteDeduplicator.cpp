// Duplicate images by printed text and by distance (see SiteDeduplicator.h).
#include "host/engine/SiteDeduplicator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Lodrix {

// Accepts an image only if its printed line is new and no accepted site of the same name lies
// within the tolerance. Insert checks the line first, then lets HasNeighbour search the grid
// buckets around the position and, for folded images near a cell face, around the shifted
// positions. The sites of a bucket form a list linked by index through m_sites, and m_slots leads
// from a bucket to the head of its list. A tolerance of zero or less leaves only the line test.
SiteDeduplicator::SiteDeduplicator(const CellFrame& frame, double tolerance, std::size_t expected)
    : m_frame(frame), m_tolerance(tolerance), m_bucketSize(tolerance > 0.0 ? 2.0 * tolerance : 1.0)
{
    m_lines.reserve(expected);
    m_sites.reserve(expected);
    std::size_t slots = 64;
    // Doubling from 64 keeps the size a power of two, which the masks rely on: 100 expected images
    // give 256 slots.
    while (tolerance > 0.0 && slots < 2 * expected)
        slots *= 2;
    m_slots.resize(slots);
}

// The table is at most half full, so the probe reaches an empty slot. The pointer is valid only
// until InsertHead, which may grow the table.
const std::uint32_t* SiteDeduplicator::FindHead(const Key& key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = KeyHash()(key) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.head == kNoSite)
            return nullptr;
        if (slot.key == key)
            return &slot.head;
    }
}

std::uint32_t* SiteDeduplicator::FindHead(const Key& key)
{
    return const_cast<std::uint32_t*>(std::as_const(*this).FindHead(key));
}

// The key must not be in the table yet; this is not checked, and a second slot for it would never
// be found.
void SiteDeduplicator::InsertHead(const Key& key, std::uint32_t site)
{
    // Growing comes before the mask is taken, as it changes the size. With 64 slots the 33rd key
    // triggers it.
    if (2 * (m_used + 1) > m_slots.size())
        Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = KeyHash()(key) & mask;
    while (m_slots[i].head != kNoSite)
        i = (i + 1) & mask;
    m_slots[i] = {key, site};
    ++m_used;
}

void SiteDeduplicator::Grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    // InsertHead counts the entries again. The doubled table has room for them all, so it does not
    // call back into Grow.
    m_used = 0;
    for (const Slot& slot : old)
        if (slot.head != kNoSite)
            InsertHead(slot.key, slot.head);
}

std::size_t SiteDeduplicator::KeyHash::operator()(const Key& k) const
{
    // splitmix64 finaliser over the three packed coordinates
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull;
    // The shifts carry high bits down, because the mask keeps only the low ones.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

SiteDeduplicator::Key SiteDeduplicator::KeyOf(const Vec3& p) const
{
    // Clamped so that absurd coordinates still give valid integers (they only share a bucket).
    return {BucketOf(p.x), BucketOf(p.y), BucketOf(p.z)};
}

std::int64_t SiteDeduplicator::BucketOf(double v) const
{
    // Clamped so that absurd coordinates still give valid integers (they only share a bucket).
    return static_cast<std::int64_t>(std::floor(std::clamp(v / m_bucketSize, -1e15, 1e15)));
}

bool SiteDeduplicator::HasNeighbour(std::string_view name, const Vec3& p, bool foldedOnly) const
{
    // Buckets are twice the tolerance wide, so the ball around p meets at most two per axis.
    const Key low = KeyOf(p - Vec3{m_tolerance, m_tolerance, m_tolerance});
    const Key high = KeyOf(p + Vec3{m_tolerance, m_tolerance, m_tolerance});
    const double limit = m_tolerance * m_tolerance;
    for (std::int64_t x = low.x; x <= high.x; ++x)
        for (std::int64_t y = low.y; y <= high.y; ++y)
            for (std::int64_t z = low.z; z <= high.z; ++z) {
                const std::uint32_t* head = FindHead({x, y, z});
                if (head == nullptr)
                    continue;
                for (std::uint32_t index = *head; index != kNoSite; index = m_sites[index].next) {
                    const Site& site = m_sites[index];
                    if ((foldedOnly && !site.folded) || site.name != name)
                        continue;
                    const Vec3 d = site.cartesian - p;
                    if (Dot(d, d) <= limit)
                        return true;
                }
            }
    return false;
}

bool SiteDeduplicator::Insert(const Image& image)
{
    // Looking up by string_view through the transparent hash avoids building a string for each
    // repeated line.
    if (m_lines.find(image.line) != m_lines.end())
        return false;
    if (m_tolerance > 0.0) {
        if (HasNeighbour(image.name, image.cartesian, false))
            return false;
        if (image.folded != nullptr) {
            // Images across a cell face: shift by a lattice vector where the site lies within
            // the tolerance of the face (the face distance along axis i is f_i / |row i of N|).
            const Vec3& f = *image.folded;
            int choices[3][3];
            int count[3];
            for (int i = 0; i < 3; ++i) {
                // The tolerance as a fraction of the cell: for a cubic cell of 10 and a tolerance
                // of 0.5 it is 0.05, so a fraction of 0.02 is also tried at 1.02, where it meets a
                // site at 0.99.
                const double reach = m_tolerance * Length(m_frame.toFractional.Row(i));
                count[i] = 0;
                choices[i][count[i]++] = 0;
                if (f[i] < reach)
                    choices[i][count[i]++] = 1;
                if (f[i] > 1.0 - reach)
                    choices[i][count[i]++] = -1;
            }
            // Combining the choices covers edges and corners: near three faces at once there are
            // seven shifted places.
            for (int a = 0; a < count[0]; ++a)
                for (int b = 0; b < count[1]; ++b)
                    for (int c = 0; c < count[2]; ++c) {
                        const Vec3 shift{double(choices[0][a]), double(choices[1][b]), double(choices[2][c])};
                        // The unshifted place was already searched above.
                        if (shift.x == 0 && shift.y == 0 && shift.z == 0)
                            continue;
                        // Only folded sites count here, since an unfolded one stands at its real
                        // position and not for its lattice copies.
                        if (HasNeighbour(image.name, m_frame.toCartesian * (f + shift), true))
                            return false;
                    }
        }
    }
    m_lines.emplace(image.line);
    const auto index = static_cast<std::uint32_t>(m_sites.size());
    const Key key = KeyOf(image.cartesian);
    // This points into m_slots, so the push_back on m_sites leaves it valid. The new site links to
    // the old head and then becomes the head itself.
    std::uint32_t* head = FindHead(key);
    m_sites.push_back({image.name, image.cartesian, image.folded != nullptr, head != nullptr ? *head : kNoSite});
    if (head != nullptr)
        *head = index;
    else
        InsertHead(key, index);
    return true;
}

}  // namespace Lodrix
