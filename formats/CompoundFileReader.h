// CompoundFileReader: our own reader of the published OLE2 compound-file layout (header, FAT
// with its DIFAT, directory, mini FAT and mini stream). Compound files are outside input, and
// libgsf's reader loses memory on some damaged directories, so files are read here and only
// written through libgsf.
//
// The whole tree is read into memory or nothing is: a chain that loops, leaves its table or
// the file, a directory entry reached twice or out of range, storages nested deeper than any
// real document, a name that is not UTF-16, or streams holding more bytes than the file, all
// make the file damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Halcyne {

class CompoundFileReader {
public:
    struct Item {
        std::string name; // UTF-8
        bool isStorage = false;
        std::vector<uint8_t> data;        // a stream's bytes
        // A stream left where it is (see Read): its bytes are the file's from inPlaceOffset on.
        bool inPlace = false;
        std::size_t inPlaceOffset = 0;
        std::size_t inPlaceSize = 0;
        std::array<uint8_t, 16> classId{}; // a storage's class id
        std::vector<Item> children;       // a storage's entries, in the order of its directory tree
    };

    // Deeper storages than any real document holds are taken for damage.
    static constexpr int maxDepth = 32;

    // The root storage of the file into root; false when the bytes are not a sound compound
    // file (root is then left empty). With leaveInPlace, a stream whose sectors follow one
    // another is not copied out of the file but told by its place in it.
    static bool Read(const uint8_t* data, std::size_t size, Item& root, bool leaveInPlace = false);
};

} // namespace Halcyne
