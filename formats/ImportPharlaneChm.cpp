// ImportPharlaneChm: the query file's recognition, reading and writing.
#include "formats/ImportPharlaneChm.h"

#include "formats/TextArchiveParser.h"

#include <string>

namespace Halcyne {

// Recognises query files by their first and third lines and drives the inherited reader and query
// writer for them. An export runs inside one bracket: StartWriting makes the state that
// ExportQuery works on, and EndWriting drops it whatever the result.
ImportPharlaneChm::~ImportPharlaneChm() = default;

std::unique_ptr<Importer> ImportPharlaneChm::Copy() const
{
    return std::make_unique<ImportPharlaneChm>(*this);
}

bool ImportPharlaneChm::Test(CArchive& ar)
{
    CTextArchiveParser parser(ar);
    char line[1024];
    if (parser.ReadString(line, sizeof line) == nullptr)
        return false;
    // A first line shorter than four characters compares unequal.
    if (std::string(line).compare(0, 4, std::string(kHeaderLine), 0, 4) != 0)
        return false;
    // When a line cannot be read, the last one read is compared.
    for (int i = 0; i < 2; ++i) {
        if (parser.ReadString(line, sizeof line) == nullptr)
            break;
    }
    return std::string(line).compare(0, 4, "QUER") == 0;
}

bool ImportPharlaneChm::Import(CArchive& ar, Object* target)
{
    const bool result = ImportPharlane::Import(ar, target);
    PostProcess(target);
    return result;
}

bool ImportPharlaneChm::Export(CArchive& ar, Object* root)
{
    StartWriting();
    ExportHeader(ar);
    // A null root gives false, with the header already written.
    const bool result = root != nullptr && ExportQuery(ar, root);
    EndWriting();
    return result;
}

} // namespace Halcyne
