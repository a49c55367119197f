// The formats library's SMILES reader and writer on standard input, one molecule at a time, for
// the reference script tools/smiles_vs_rdkit.py:
//
//   smiles_check read   SMILES lines in, one SD record per line out (an empty record, with no
//                       atoms, for a line that does not read)
//   smiles_check write  SD records in, one SMILES line per record out (empty when none)
#include "datamodel/object/Object.h"
#include "formats/ImportMOL.h"
#include "formats/ImportSMI.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace Halcyne;

std::string Run(Importer& reader, Importer& writer, const std::string& text)
{
    Object root(nullptr);
    {
        CMemFile in(text.data(), text.size());
        CArchive ar(&in, CArchive::load);
        reader.Import(ar, &root);
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        writer.Export(ar, &root);
        ar.Close();
    }
    const auto& bytes = out.Data();
    return std::string(bytes.begin(), bytes.end());
}

const char kEmptyRecord[] = "\n  empty\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n";

int Read()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        ImportSMI smi;
        ImportMOL mol;
        std::string record = line.empty() ? std::string() : Run(smi, mol, line + "\n");
        // A single molecule is written as a MOL file, without the record end.
        if (!record.empty() && record.find("$$$$") == std::string::npos)
            record += "$$$$\n";
        std::cout << (record.empty() ? kEmptyRecord : record) << std::flush;
    }
    return 0;
}

int Write()
{
    const std::string all((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find("$$$$", start);
        if (end == std::string::npos)
            end = all.size();
        const std::string record = all.substr(start, end - start);
        start = all.find('\n', end);
        start = start == std::string::npos ? all.size() : start + 1;
        if (record.find_first_not_of(" \r\n") == std::string::npos)
            continue;
        ImportMOL mol;
        ImportSMI smi;
        std::string line = Run(mol, smi, record + "$$$$\n");
        // One line per record, whatever the molecule count.
        for (char& c : line)
            c = c == '\n' ? ' ' : c;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::cout << line << "\n" << std::flush;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "read")
        return Read();
    if (mode == "write")
        return Write();
    std::fprintf(stderr, "usage: smiles_check read|write < input\n");
    return 2;
}
