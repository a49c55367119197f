// CTextArchiveParser: characters one at a time for the piece-wise reader and the peek, and a
// scan of the archive's buffer for whole lines (the path every text reader takes).
#include "formats/TextArchiveParser.h"

#include "platform/Archive.h"

#include <array>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Halcyne {

namespace {

constexpr uint8_t kCR = '\r';
constexpr uint8_t kLF = '\n';

constexpr bool IsEndOfTextByte(uint8_t b)
{
    return b == 0x00 || b == 0x03 || b == 0x04 || b == 0x1A || b == 0xFF;
}

// The bytes at which the line scan stops: line breaks and end-of-text bytes.
constexpr std::array<bool, 256> kStopBytes = [] {
    std::array<bool, 256> stops{};
    for (int b = 0; b < 256; ++b)
        stops[static_cast<std::size_t>(b)] = b == kCR || b == kLF || IsEndOfTextByte(static_cast<uint8_t>(b));
    return stops;
}();

// The length of the run of ordinary characters at the start of the bytes. Sixteen at a time
// where the processor allows: every stop byte b has (b + 1) mod 256 at most 0x1B, so a wider
// test finds the candidates and the table decides (tabs and a few other controls pass).
std::size_t OrdinaryRun(const uint8_t* bytes, std::size_t size)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    const __m128i limit = _mm_set1_epi8(0x1B);
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i shifted = _mm_add_epi8(v, one);
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, limit), shifted));
        while (mask != 0) {
            const int bit = __builtin_ctz(static_cast<unsigned>(mask));
            if (kStopBytes[bytes[i + static_cast<std::size_t>(bit)]])
                return i + static_cast<std::size_t>(bit);
            mask &= mask - 1;
        }
        i += 16;
    }
#endif
    while (i < size && !kStopBytes[bytes[i]])
        ++i;
    return i;
}

} // namespace

CTextArchiveParser::~CTextArchiveParser() = default;

uint8_t CTextArchiveParser::ReadByte()
{
    uint8_t b = 0;
    if (m_ar->Read(&b, 1) != 1)
        return kEndOfText;
    ++m_lastBytes;
    return IsEndOfTextByte(b) ? kEndOfText : b;
}

uint8_t CTextArchiveParser::ReadCharacter()
{
    m_lastBytes = 0;
    const uint8_t c = ReadByte();
    if ((c != kCR && c != kLF) || !m_pairBreaks)
        return c == kCR ? kLF : c;
    const uint8_t next = ReadByte();
    if (next == (c == kCR ? kLF : kCR))
        return kLF;
    // The first break decides: unpaired here, unpaired for the rest of the text.
    m_pairBreaks = false;
    m_lastBytes = next == kEndOfText ? 0 : 1;
    SaveCharacter(next);
    m_lastBytes = 1;
    return kLF;
}

uint8_t CTextArchiveParser::GetNextCharacter()
{
    if (m_hasSaved) {
        m_hasSaved = false;
        m_lastBytes = 0;
        return m_savedCharacter;
    }
    if (m_endOfText)
        return kEndOfText;
    return ReadCharacter();
}

void CTextArchiveParser::SaveCharacter(uint8_t c)
{
    if (c == kEndOfText) {
        m_endOfText = true;
        m_hasSaved = false;
        return;
    }
    if (!m_hasSaved && PutCharacterBack()) {
        m_hasSaved = false;
        return;
    }
    m_savedCharacter = c;
    m_hasSaved = true;
}

bool CTextArchiveParser::PutCharacterBack()
{
    if (m_lastBytes == 0 || !m_ar->PutBack(m_lastBytes))
        return false;
    m_lastBytes = 0;
    return true;
}

char* CTextArchiveParser::ReadString(char* buffer, int size)
{
    if (m_endOfText || buffer == nullptr || size <= 0)
        return nullptr;
    int n = 0;
    while (n < size - 1) {
        const uint8_t c = GetNextCharacter();
        if (c == kLF)
            break;
        if (c == kEndOfText) {
            m_endOfText = true;
            if (n == 0)
                return nullptr;
            break;
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (n == size - 1) {
        // A break right after a full piece belongs to that piece, not to an empty line after it.
        const uint8_t c = GetNextCharacter();
        if (c != kLF)
            SaveCharacter(c);
    }
    buffer[n] = '\0';
    return buffer;
}

bool CTextArchiveParser::FinishBreakAt(std::size_t at, std::string_view view)
{
    // Decided in the buffer where its bytes are there, as ReadCharacter would decide it; the
    // line and its break are skipped in one step.
    const auto c = static_cast<uint8_t>(view[at]);
    if (!m_pairBreaks) {
        m_ar->SkipBuffered(at + 1);
        m_lastBytes = 1;
        return true;
    }
    if (at + 1 < view.size() && static_cast<uint8_t>(view[at + 1]) == (c == kCR ? kLF : kCR)) {
        m_ar->SkipBuffered(at + 2);
        m_lastBytes = 2;
        return true;
    }
    m_ar->SkipBuffered(at);
    ReadCharacter();
    return true;
}

bool CTextArchiveParser::ReadString(std::string& line)
{
    line.clear();
    bool any = false;
    if (m_hasSaved) {
        const uint8_t c = GetNextCharacter();
        if (c == kLF)
            return true;
        line.push_back(static_cast<char>(c));
        any = true;
    } else if (m_endOfText) {
        return false;
    }
    for (;;) {
        const std::string_view view = m_ar->PeekBuffered();
        if (view.empty()) {
            m_endOfText = true;
            m_lastBytes = 0;
            return any;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(view.data());
        const std::size_t i = OrdinaryRun(bytes, view.size());
        if (i > 0) {
            line.append(view.data(), i);
            any = true;
        }
        if (i == view.size()) {
            m_ar->SkipBuffered(i);
            continue;
        }
        if (bytes[i] == kCR || bytes[i] == kLF)
            return FinishBreakAt(i, view);
        m_ar->SkipBuffered(i + 1);
        m_endOfText = true;
        m_lastBytes = 0;
        return any;
    }
}

bool CTextArchiveParser::CheckNextCharacter(char c)
{
    const uint8_t next = GetNextCharacter();
    SaveCharacter(next);
    return next == static_cast<uint8_t>(c);
}

bool CTextArchiveParser::Rewind()
{
    if (!m_ar->Restart())
        return false;
    m_endOfText = false;
    m_hasSaved = false;
    m_lastBytes = 0;
    return true;
}

} // namespace Halcyne
