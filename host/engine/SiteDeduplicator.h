// Drops repeated images of an atom while the coordinate engine generates a structure: the same
// name and the same printed line, or the same name within a distance tolerance (periodic when
// both images were folded into the cell, so 0.9999 and 0.0001 meet). A hash of the printed lines
// and a hash grid of the Cartesian positions keep the work linear in the images generated.
#pragma once

#include "host/engine/UnitCell.h"
#include "host/engine/Vec3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Lodrix {

class SiteDeduplicator {
public:
    // `frame` turns cell fractions into Angstrom; `tolerance` is in Angstrom (0 disables the
    // distance test); `expected` is the number of images to come.
    SiteDeduplicator(const CellFrame& frame, double tolerance, std::size_t expected = 0);

    struct Image {
        std::string_view name;      // must outlive the deduplicator
        std::string_view line;      // the printed record
        Vec3 cartesian;             // position in Angstrom
        const Vec3* folded = nullptr;  // cell fractions in [0, 1) when folded into the cell
    };

    // True when the image is new; it is then remembered.
    bool Insert(const Image& image);

private:
    static constexpr std::uint32_t kNoSite = 0xFFFFFFFFu;

    struct Site {
        std::string_view name;
        Vec3 cartesian;
        bool folded = false;
        std::uint32_t next = kNoSite;  // the next site in the same bucket
    };
    struct Key {
        std::int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    struct LineHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view line) const { return std::hash<std::string_view>()(line); }
    };

    Key KeyOf(const Vec3& p) const;
    std::int64_t BucketOf(double v) const;
    bool HasNeighbour(std::string_view name, const Vec3& p, bool foldedOnly) const;

    CellFrame m_frame;
    double m_tolerance;
    double m_bucketSize;
    std::unordered_set<std::string, LineHash, std::equal_to<>> m_lines;
    std::vector<Site> m_sites;
    // Open addressing from grid bucket to its newest site; most probes miss, so they must be cheap.
    struct Slot {
        Key key;
        std::uint32_t head = kNoSite;  // kNoSite marks an empty slot
    };
    std::uint32_t* FindHead(const Key& key);
    const std::uint32_t* FindHead(const Key& key) const;
    void InsertHead(const Key& key, std::uint32_t site);
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

}  // namespace Lodrix
