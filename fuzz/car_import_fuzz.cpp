// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes into the car and mdf reader. The input is split at its first line "#MDF":
// the part before it is the car file, the part after it (when there is one) its mdf file, both
// written into a private folder made once per run. Without the line there is no mdf file.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportCAR.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The run's private folder, removed when the program ends.
struct PrivateFolder {
    PrivateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "carfuzzXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder()
{
    static const PrivateFolder folder;
    return folder.path;
}

// The reader alone: the post-processing pipeline is fuzzed through the XYZ target, and leaving
// it out here lets several times more inputs run.
class Reader : public Halcyne::ImportCAR {
public:
    void PostProcess(Halcyne::Object*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    const std::string& folder = Folder();
    if (folder.empty())
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMark = "\n#MDF\n";
    const std::size_t mark = input.find(kMark);
    const std::string carPath = folder + "/input.car";
    const std::string mdfPath = folder + "/input.mdf";
    std::ofstream(carPath, std::ios::binary | std::ios::trunc) << input.substr(0, mark);
    std::error_code ignored;
    std::filesystem::remove(mdfPath, ignored);
    if (mark != std::string_view::npos)
        std::ofstream(mdfPath, std::ios::binary | std::ios::trunc) << input.substr(mark + kMark.size());
    try {
        CFile file(carPath, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ChemDoc doc;
        Reader car;
        car.Import(ar, doc.GetTreeRoot());
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
