// Shared helpers of the PDB tests: atom lines at their standard columns, a reader without the
// post-processing pipeline, and the tree walks the tests look through.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "formats/ImportPDB.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/NumberText.h"

#include <chrono>
#include <string>
#include <vector>

namespace pdb_test {

// One ATOM or HETATM line; name is the four-column field of columns 13-16 as written.
struct AtomSpec {
    const char* record = "ATOM";
    int serial = 1;
    const char* name = " CA ";
    char alt = ' ';
    const char* residue = "ALA";
    char chain = 'A';
    int number = 1;
    char insertion = ' ';
    double x = 0, y = 0, z = 0;
    double occupancy = 1.0;
    double b = 0.0;
    const char* element = "";
};

inline std::string AtomLine(const AtomSpec& a)
{
    return FormatText("%-6s%5d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n", a.record, a.serial,
                      a.name, a.alt, a.residue, a.chain, a.number, a.insertion, a.x, a.y, a.z, a.occupancy, a.b,
                      a.element);
}

// The reader with the pipeline off, so that tests see what the lines made.
class PlainPDB : public Halcyne::ImportPDB {
public:
    void PostProcess(Halcyne::Object*) override {}
    using ImportPDB::ExtractAtomName;
    using ImportPDB::ExtractElement;
};

// The reader with a clock fixed at 2026-12-17 18:18:03 UTC for the writer's date line.
class FixedClockPDB : public PlainPDB {
protected:
    std::chrono::system_clock::time_point Now() const override
    {
        return std::chrono::system_clock::from_time_t(1797531483);
    }
};

// Reads the text into the document's root.
inline bool Read(Halcyne::ImportPDB& reader, const std::string& text, Halcyne::ChemDoc& doc)
{
    formats_test::TextArchive archive(text);
    return reader.Import(archive.ar, doc.GetTreeRoot());
}

template <class T>
std::vector<T*> Below(const Halcyne::Object& top)
{
    std::vector<T*> found;
    Halcyne::ForEachBelowOfClass<T>(top, [&found](T* node) { found.push_back(node); });
    return found;
}

} // namespace pdb_test
