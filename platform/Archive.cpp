// CArchive over a CFile, with its own read and write buffer.
#include "platform/Archive.h"

#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>

CArchive::CArchive(CFile* file, unsigned mode, unsigned bufferSize)
    : m_file(file), m_loading((mode & load) != 0), m_flushOnDelete((mode & bNoFlushOnDelete) == 0),
      m_buffer(std::max(bufferSize, 128u))
{
    if (file != nullptr)
        m_strFileName = file->GetFilePath();
}

CArchive::~CArchive()
{
    if (!m_closed && !m_loading && m_flushOnDelete) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

void CArchive::CheckMode(bool wantLoading) const
{
    if (m_loading != wantLoading)
        throw CArchiveException(wantLoading ? CArchiveException::writeOnly : CArchiveException::readOnly,
                                m_strFileName);
}

std::size_t CArchive::Fill()
{
    // Keep what was already read at the front of the buffer so that PutBack can step over it.
    const std::size_t keep = std::min<std::size_t>(m_cursor, m_buffer.size() / 2);
    const std::size_t unread = m_filled - m_cursor;
    std::memmove(m_buffer.data(), m_buffer.data() + m_cursor - keep, keep + unread);
    m_cursor = keep;
    m_filled = keep + unread;
    if (m_file == nullptr)
        return 0;
    const unsigned got = m_file->Read(m_buffer.data() + m_filled, static_cast<unsigned>(m_buffer.size() - m_filled));
    m_filled += got;
    return got;
}

unsigned CArchive::Read(void* buffer, unsigned count)
{
    CheckMode(true);
    auto* out = static_cast<uint8_t*>(buffer);
    unsigned done = 0;
    while (done < count) {
        if (m_cursor == m_filled && Fill() == 0)
            break;
        const std::size_t n = std::min<std::size_t>(count - done, m_filled - m_cursor);
        std::memcpy(out + done, m_buffer.data() + m_cursor, n);
        m_cursor += n;
        done += static_cast<unsigned>(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, std::size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
        if (Read(out, chunk) != chunk)
            throw CArchiveException(CArchiveException::endOfFile, m_strFileName);
        out += chunk;
        count -= chunk;
    }
}

void CArchive::Write(const void* buffer, unsigned count)
{
    CheckMode(false);
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (count >= m_buffer.size()) {
        Flush();
        if (m_file != nullptr)
            m_file->Write(in, count);
        return;
    }
    if (m_cursor + count > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_cursor, in, count);
    m_cursor += count;
}

uint64_t CArchive::BytesLeft() const
{
    const uint64_t buffered = m_loading ? m_filled - m_cursor : 0;
    if (m_file == nullptr)
        return buffered;
    try {
        const uint64_t length = m_file->GetLength();
        const uint64_t position = m_file->GetPosition();
        return buffered + (length > position ? length - position : 0);
    } catch (const CException&) {
        return unknownSize;
    }
}

void CArchive::RequireBytes(uint64_t count) const
{
    const uint64_t left = BytesLeft();
    if (left != unknownSize && count > left)
        throw CArchiveException(CArchiveException::endOfFile, m_strFileName);
}

bool CArchive::PutBack(std::size_t count)
{
    if (!m_loading)
        return false;
    if (count <= m_cursor) {
        m_cursor -= count;
        return true;
    }
    // Not in the buffer any more: ask the file to step back.
    if (m_file == nullptr)
        return false;
    try {
        const uint64_t position = m_file->GetPosition();
        const uint64_t back = count + (m_filled - m_cursor);
        if (back > position)
            return false;
        m_file->Seek(static_cast<int64_t>(position - back), CFile::begin);
        m_cursor = m_filled = 0;
        return true;
    } catch (const CException&) {
        return false;
    }
}

void CArchive::Flush()
{
    if (m_loading) {
        // Hand unread bytes back to the file so that it stands where the reader stopped.
        if (m_file != nullptr && m_filled > m_cursor) {
            try {
                m_file->Seek(-static_cast<int64_t>(m_filled - m_cursor), CFile::current);
            } catch (const CException&) {
            }
        }
        m_cursor = m_filled = 0;
        return;
    }
    if (m_cursor > 0 && m_file != nullptr)
        m_file->Write(m_buffer.data(), static_cast<unsigned>(m_cursor));
    m_cursor = 0;
    if (m_file != nullptr)
        m_file->Flush();
}

void CArchive::Close()
{
    if (m_closed)
        return;
    Flush();
    m_closed = true;
    m_file = nullptr;
}

void CArchive::Abort()
{
    m_closed = true;
    m_file = nullptr;
    m_cursor = m_filled = 0;
}

void CArchive::WriteCount(uint32_t count)
{
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << count;
    }
}

uint32_t CArchive::ReadCount()
{
    uint16_t small = 0;
    *this >> small;
    if (small != 0xFFFF)
        return small;
    uint32_t large = 0;
    *this >> large;
    return large;
}

void CArchive::WriteString(std::string_view text)
{
    Write(text.data(), static_cast<unsigned>(text.size()));
}

bool CArchive::ReadString(std::string& line)
{
    CheckMode(true);
    line.clear();
    bool any = false;
    for (;;) {
        if (m_cursor == m_filled && Fill() == 0)
            return any;
        const char c = static_cast<char>(m_buffer[m_cursor++]);
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            if ((m_cursor < m_filled || Fill() > 0) && m_buffer[m_cursor] == '\n')
                ++m_cursor;
            return true;
        }
        line.push_back(c);
    }
}

CArchive& CArchive::operator>>(bool& v)
{
    uint8_t b = 0;
    GetValue(b);
    v = b != 0;
    return *this;
}

CArchive& operator<<(CArchive& ar, const std::string& text)
{
    const std::size_t n = text.size();
    if (n < 0xFF) {
        ar << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        ar << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else {
        ar << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(n);
    }
    ar.WriteString(text);
    return ar;
}

CArchive& operator<<(CArchive& ar, const char* text)
{
    return ar << std::string(text != nullptr ? text : "");
}

CArchive& operator>>(CArchive& ar, std::string& text)
{
    uint8_t small = 0;
    ar >> small;
    uint32_t n = small;
    if (small == 0xFF) {
        uint16_t middle = 0;
        ar >> middle;
        n = middle;
        if (middle == 0xFFFF)
            ar >> n;
    }
    ar.RequireBytes(n);
    std::string value(n, '\0');
    ar.ReadExact(value.data(), n);
    text = std::move(value);
    return ar;
}
