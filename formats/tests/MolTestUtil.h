// Helpers of the MOL tests: records built from rows, the reader without post-processing, and
// the objects below a root in tree order.
#pragma once

#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportMOL.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/NumberText.h"

#include <string>
#include <vector>

namespace moltest {

struct AtomRow {
    const char* symbol;
    double x, y, z;
    int chargeCode = 0;
    int mapping = 0;
};

struct BondRow {
    int first, second, type;
    int stereo = 0;
};

// One V2000 record, "M  END" and then the tail (property lines, data items); oldLists are the
// lines of the old atom-list block.
inline std::string Record(const std::string& title, const std::vector<AtomRow>& atoms,
                          const std::vector<BondRow>& bonds, const std::string& tail = "",
                          const std::vector<std::string>& oldLists = {})
{
    std::string text = title + "\n  test              3D\n\n";
    text += FormatText("%3d%3d%3d  0  0  0  0  0  0  0999 V2000\n", static_cast<int>(atoms.size()),
                       static_cast<int>(bonds.size()), static_cast<int>(oldLists.size()));
    for (const AtomRow& a : atoms)
        text += FormatText("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0%3d\n", a.x, a.y, a.z, a.symbol,
                           a.chargeCode, a.mapping);
    for (const BondRow& b : bonds)
        text += FormatText("%3d%3d%3d%3d  0  0  0\n", b.first, b.second, b.type, b.stereo);
    for (const std::string& line : oldLists)
        text += line + "\n";
    return text + tail + "M  END\n";
}

// The reader with the pipeline switched off where a test looks at what was read.
class PlainMOL : public Halcyne::ImportMOL {
public:
    void PostProcess(Halcyne::Object*) override { ++postProcessed; }
    int postProcessed = 0;
};

inline bool ReadMolText(Halcyne::Importer& format, const std::string& text, Halcyne::Object& root)
{
    formats_test::TextArchive archive(text);
    return format.Import(archive.ar, &root);
}

template <class T>
std::vector<T*> ObjectsBelow(const Halcyne::Object& o)
{
    std::vector<T*> found;
    Halcyne::ForEachBelowOfClass<T>(o, [&](T* t) { found.push_back(t); });
    return found;
}

inline std::vector<Halcyne::Molecule*> MolMoleculesBelow(const Halcyne::Object& o) { return ObjectsBelow<Halcyne::Molecule>(o); }
inline std::vector<Halcyne::Atom3d*> MolAtomsBelow(const Halcyne::Object& o) { return ObjectsBelow<Halcyne::Atom3d>(o); }
inline std::vector<Halcyne::Bond*> MolBondsBelow(const Halcyne::Object& o) { return ObjectsBelow<Halcyne::Bond>(o); }

// What a format writes for the root.
inline std::string WrittenText(Halcyne::Importer& format, Halcyne::Object& root, bool* result = nullptr)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const bool ok = format.Export(ar, &root);
        if (result != nullptr)
            *result = ok;
        ar.Close();
    }
    const auto& bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace moltest
