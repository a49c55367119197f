// A real protein at any size: the atoms of one PDB entry (Debian pymol-data's 1tii.pdb, an
// enterotoxin of 5,684 atoms in seven chains and waters) copied side by side on a grid until the
// count is reached, whole copies only. Each copy's chains get chain identifiers of their own
// (62 letters, then residue numbers moved on by a stride), its HELIX and SHEET records follow
// them, and serials run on in hybrid-36. CRYST1 is left out, so no reader packs the copies into
// the entry's cell. Used by the load benchmarks and read by the same files' peer.
#pragma once

#include "formats/PDBColumns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchdata {

inline constexpr const char* kPymol1tii = "/usr/share/pymol/data/demo/1tii.pdb";

struct TiledPdb {
    std::string text;
    long atoms = 0;
};

namespace tiled {

inline constexpr char kIds[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr int kNumIds = sizeof kIds - 1;

inline std::string Field(const std::string& line, std::size_t at, std::size_t width)
{
    return at < line.size() ? line.substr(at, width) : std::string();
}

inline void Put(std::string& line, std::size_t at, const std::string& value)
{
    if (line.size() < at + value.size())
        line.resize(at + value.size(), ' ');
    line.replace(at, value.size(), value);
}

inline std::string Right(long value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
    return buffer;
}

} // namespace tiled

// Empty text when the entry cannot be read.
inline TiledPdb TilePDB(const std::string& path, long atoms)
{
    using namespace tiled;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> atomLines, helices, sheets;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string record = line.substr(0, std::min<std::size_t>(6, line.size()));
        if (record == "ATOM  " || record == "HETATM")
            atomLines.push_back(line);
        else if (record == "HELIX ")
            helices.push_back(line);
        else if (record == "SHEET ")
            sheets.push_back(line);
    }
    TiledPdb tiled;
    if (atomLines.empty() || atoms <= 0)
        return tiled;

    std::map<char, int> chainIndex;
    long maxSeq = 0;
    std::array<double, 3> low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
    for (const std::string& a : atomLines) {
        const char chain = Field(a, 21, 1)[0];
        chainIndex.emplace(chain, static_cast<int>(chainIndex.size()));
        maxSeq = std::max(maxSeq, std::strtol(Field(a, 22, 4).c_str(), nullptr, 10));
        for (int k = 0; k < 3; ++k) {
            const double v = std::strtod(Field(a, 30 + 8 * k, 8).c_str(), nullptr);
            low[k] = std::min(low[k], v);
            high[k] = std::max(high[k], v);
        }
    }
    std::map<std::string, int> sheetIndex;
    for (const std::string& s : sheets)
        sheetIndex.emplace(Field(s, 11, 3), static_cast<int>(sheetIndex.size()));

    const long perCopy = static_cast<long>(atomLines.size());
    const long copies = (atoms + perCopy - 1) / perCopy;
    const long side = static_cast<long>(std::ceil(std::cbrt(static_cast<double>(copies)) - 1e-9));
    const long stride = (maxSeq / 100 + 1) * 100;
    const int chains = static_cast<int>(chainIndex.size());
    // A copy's chain names its identifier and how far its residue numbers move.
    auto chainOf = [&](long copy, char chain, std::string& id, long& shift) {
        const auto it = chainIndex.find(chain);
        const long instance = copy * chains + (it != chainIndex.end() ? it->second : 0);
        id = std::string(1, kIds[instance % kNumIds]);
        shift = (instance / kNumIds) * stride;
        if (shift + maxSeq > 9999)
            throw std::runtime_error("too many copies for four-digit residue numbers");
    };
    auto moveResidue = [&](std::string& out, long copy, std::size_t chainAt, std::size_t seqAt) {
        std::string id;
        long shift = 0;
        chainOf(copy, Field(out, chainAt, 1)[0], id, shift);
        Put(out, chainAt, id);
        Put(out, seqAt, Right(std::strtol(Field(out, seqAt, 4).c_str(), nullptr, 10) + shift, 4));
    };

    std::string& text = tiled.text;
    text.reserve(static_cast<std::size_t>(copies * perCopy) * 81 + 4096);
    long helixNumber = 0;
    for (long copy = 0; copy < copies; ++copy) {
        for (std::string h : helices) {
            ++helixNumber;
            Put(h, 7, Right(helixNumber % 1000, 3));
            Put(h, 11, Right(helixNumber % 1000, 3));
            moveResidue(h, copy, 19, 21);
            moveResidue(h, copy, 31, 33);
            text += h + "\n";
        }
        for (std::string s : sheets) {
            const long sheet = copy * static_cast<long>(sheetIndex.size()) + sheetIndex[Field(s, 11, 3)];
            Put(s, 11, Right(sheet % 1000, 3));
            moveResidue(s, copy, 21, 22);
            moveResidue(s, copy, 32, 33);
            if (Field(s, 49, 1) != " " && !Field(s, 49, 1).empty())
                moveResidue(s, copy, 49, 50);
            if (Field(s, 64, 1) != " " && !Field(s, 64, 1).empty())
                moveResidue(s, copy, 64, 65);
            text += s + "\n";
        }
    }
    long serial = 0;
    for (long copy = 0; copy < copies; ++copy) {
        const std::array<long, 3> cell{copy % side, (copy / side) % side, copy / (side * side)};
        char previous = 0;
        for (std::string a : atomLines) {
            const char chain = Field(a, 21, 1)[0];
            if (previous != 0 && chain != previous)
                text += "TER\n";
            previous = chain;
            std::string number;
            Halcyne::pdb::FormatHybrid36(++serial, 5, number);
            Put(a, 6, number);
            moveResidue(a, copy, 21, 22);
            for (int k = 0; k < 3; ++k) {
                const double v = std::strtod(Field(a, 30 + 8 * k, 8).c_str(), nullptr) +
                                 static_cast<double>(cell[k]) * (high[k] - low[k] + 8.0);
                char coordinate[16];
                std::snprintf(coordinate, sizeof coordinate, "%8.3f", v);
                Put(a, 30 + 8 * k, coordinate);
            }
            text += a + "\n";
        }
        text += "TER\n";
    }
    text += "END\n";
    tiled.atoms = serial;
    return tiled;
}

} // namespace benchdata
