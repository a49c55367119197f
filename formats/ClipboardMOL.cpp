// ClipboardMOL: line records to MOL text and back.
#include "formats/ClipboardMOL.h"

#include "formats/ImportMOL.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cstdint>

namespace Halcyne {

std::unique_ptr<Importer> ClipboardMOL::Copy() const
{
    return std::make_unique<ClipboardMOL>(*this);
}

bool ClipboardMOL::Import(CArchive& ar, Object* parent)
{
    std::string text;
    // A length byte names at most 255 characters, so each record fits.
    char line[256];
    for (;;) {
        uint8_t length = 0;
        if (ar.Read(&length, 1) != 1)
            break;
        // Length 0 is an empty line with no characters to read; a record cut short is dropped
        // whole.
        if (length > 0 && ar.Read(line, length) != length)
            break;
        text.append(line, length);
        text += '\n';
    }
    CMemFile file(text.data(), text.size());
    CArchive reader(&file, CArchive::load);
    return ImportMOL().Import(reader, parent);
}

bool ClipboardMOL::Export(CArchive& ar, Object* root)
{
    // The text is built in memory first, so a refusal leaves ar untouched.
    CMemFile file;
    {
        CArchive writer(&file, CArchive::store);
        if (!ImportMOL().Export(writer, root))
            return false;
        writer.Close();
    }
    file.SeekToBegin();
    CArchive reader(&file, CArchive::load);
    CTextArchiveParser parser(reader);
    // Room for 127 characters and the ending zero: a line of 300 becomes records of 127, 127 and
    // 46.
    char piece[kMaxRecordLength + 1];
    while (parser.ReadString(piece, static_cast<int>(sizeof piece)) != nullptr) {
        // At most 127, so one byte holds it; an empty line becomes a lone 0 byte.
        const auto length = static_cast<uint8_t>(std::char_traits<char>::length(piece));
        ar.Write(&length, 1);
        ar.Write(piece, length);
    }
    ar.Flush();
    return true;
}

} // namespace Halcyne
