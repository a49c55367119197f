// CTextArchiveParser: the character and line reader of every text format. Accepts CR LF, LF CR,
// LF and CR line ends (the first break decides whether CR and LF pair up), ends the text at the
// bytes 0x00, 0x03, 0x04, 0x1A and 0xFF, and can give the last character back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CArchive;

namespace Halcyne {

class CTextArchiveParser {
public:
    // Stands in for a character at the end of the text.
    static constexpr uint8_t kEndOfText = 0xFF;

    // The archive is not owned and must outlive the parser.
    explicit CTextArchiveParser(CArchive& ar) : m_ar(&ar) {}
    CTextArchiveParser(const CTextArchiveParser&) = default;
    CTextArchiveParser& operator=(const CTextArchiveParser&) = default;
    virtual ~CTextArchiveParser();

    // The next line, or its next size - 1 characters when it is longer (a line break met just
    // as the buffer fills is consumed with it), terminated; null at the end of the text, the
    // buffer then untouched.
    char* ReadString(char* buffer, int size);
    // The whole next line, whatever its length; false at the end of the text. Scans the
    // archive's buffer in place: nothing is allocated per line once the string has room.
    bool ReadString(std::string& line);
    // Whether the next character is c; it stays unread.
    bool CheckNextCharacter(char c);
    // Reads from the start of the archive's file again; false without a file or when it cannot
    // seek. Line-break pairing, once off, stays off.
    bool Rewind();

protected:
    uint8_t GetNextCharacter();
    // One character from the archive, a line break (single or paired) as LF.
    uint8_t ReadCharacter();
    void SaveCharacter(uint8_t c);
    // Steps the archive back over the bytes of the last character read from it.
    bool PutCharacterBack();
    uint8_t GetSavedCharacter() const { return m_savedCharacter; }
    bool HasSavedCharacter() const { return m_hasSaved; }

private:
    // One byte, an end-of-text byte (or the end of the data) as kEndOfText.
    uint8_t ReadByte();
    // Ends a line at the break byte view[at] that the scan stopped at, view being the buffered
    // bytes from the start of the line's part in the buffer.
    bool FinishBreakAt(std::size_t at, std::string_view view);

    CArchive* m_ar;
    bool m_endOfText = false;
    bool m_hasSaved = false;
    bool m_pairBreaks = true;
    uint8_t m_savedCharacter = 0;
    // Archive bytes behind the last character read (two for a paired break, none for one that
    // came from the saved character), so that giving it back keeps a pair whole.
    uint8_t m_lastBytes = 0;
};

} // namespace Halcyne
