// CArchive: the class library's binary archive over a CFile, little-endian with the Windows
// widths (int and long 32-bit, BOOL 32-bit, bool one byte) and the length-prefixed string form.
// Reads past the end raise CArchiveException(endOfFile).
//
// Object graphs (the persistent object format of documents before version 0x40000): WriteObject
// writes an object once, with its class ahead of it the first time, and as its index after
// that; ReadObject creates objects only of registered classes, checks each against the class
// its slot expects, and gives an object read before back by its index.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFile;
class CObject;
struct CRuntimeClass;

class CArchive {
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };

    static constexpr uint32_t unsetSchema = 0xFFFFFFFFu;
    static constexpr uint64_t unknownSize = std::numeric_limits<uint64_t>::max();

    CArchive(CFile* file, unsigned mode, unsigned bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Flushes a storing archive (errors are swallowed here: a save calls Close, which reports a
    // failed final write).
    ~CArchive();

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }

    // The per-archive object schema; unsetSchema (-1 as signed) until someone sets it.
    uint32_t GetObjectSchema() const { return m_objectSchema; }
    int32_t GetObjectSchemaSigned() const { return static_cast<int32_t>(m_objectSchema); }
    void SetObjectSchema(uint32_t schema) { m_objectSchema = schema; }

    // Raw bytes. Read returns how many it got (fewer only at the end of the data).
    unsigned Read(void* buffer, unsigned count);
    // Bytes that fit the buffer are copied in place; the rest goes through WriteSlow. Always
    // inline: writers call it with a fixed count, which makes the copy a move.
    [[gnu::always_inline]] void Write(const void* buffer, unsigned count)
    {
        if (HasRoomFor(count)) {
            std::memcpy(m_buffer.data() + m_cursor, buffer, count);
            m_cursor += count;
            return;
        }
        WriteSlow(buffer, count);
    }
    // Reads exactly count bytes or raises the end-of-file archive exception.
    void ReadExact(void* buffer, std::size_t count)
    {
        if (const char* held = count != 0 ? ReadInPlace(count) : nullptr) {
            std::memcpy(buffer, held, count);
            return;
        }
        ReadExactSlow(buffer, count);
    }
    // Loading: the next count bytes where the buffer holds them, stepped over, valid until the
    // next read; null, with nothing read, when they are not all at hand.
    const char* ReadInPlace(std::size_t count)
    {
        if (!HoldsUnread(count))
            return nullptr;
        const char* held = reinterpret_cast<const char*>(m_buffer.data() + m_cursor);
        m_cursor += count;
        return held;
    }
    // Storing: the bytes written that wait in the buffer for the file.
    std::size_t GetBufferedWriteCount() const { return m_loading ? 0 : m_cursor; }
    // Storing: where those bytes start, for a writer that takes a short run of bytes from the
    // buffer instead of the file; DiscardBufferedWrites then drops them unwritten.
    const uint8_t* GetBufferedWriteData() const { return m_buffer.data(); }
    void DiscardBufferedWrites()
    {
        if (!m_loading)
            m_cursor = 0;
    }

    // Bytes that can still be read, or unknownSize when the file cannot tell. A loading archive
    // asks its file for length and position once and counts its reads from there on.
    uint64_t BytesLeft() const;
    // Raises the end-of-file archive exception when fewer than count bytes are left: call it
    // before allocating for a count taken from the stream. When the file cannot tell its size
    // (a pipe), the bytes are read ahead into the buffer as they arrive, so that what a count
    // allocates is always backed by bytes that came.
    void RequireBytes(uint64_t count)
    {
        if (HoldsUnread(count))
            return; // at hand already
        RequireBytesSlow(count);
    }
    // Steps back over up to count bytes just read; false when they are no longer at hand.
    bool PutBack(std::size_t count);
    // For text readers that scan in place: the unread bytes at hand, refilled from the file
    // when none are; empty only at the end of the data. SkipBuffered steps over count of them.
    std::string_view PeekBuffered();
    void SkipBuffered(std::size_t count);
    // A loading archive without a file reads only what is in its buffer: this makes count
    // bytes all it has left, forgetting what was read before, and answers where the caller is
    // to put them; null when there is a file or count exceeds the buffer's size.
    uint8_t* ReplaceBufferedBytes(std::size_t count)
    {
        if (!m_loading || m_file != nullptr || count > m_bufferSize || count > m_buffer.size())
            return nullptr;
        m_cursor = 0;
        m_filled = count;
        return m_buffer.data();
    }
    // Drops the buffered bytes and puts the file back at its start; false without a file or
    // when the file cannot seek.
    bool Restart();

    void Flush();
    // Flushes and lets go of the file; a failed write raises CFileException here.
    void Close();
    void Abort();

    // The class library's counts: a 16-bit value below 0xFFFF, else 0xFFFF and a 32-bit value.
    void WriteCount(uint32_t count);
    uint32_t ReadCount();

    // Text without a length prefix or terminator.
    void WriteString(std::string_view text);
    // One line without its end (LF, CR LF or lone CR); false at the end of the data.
    bool ReadString(std::string& line);

    // Inline where they are written, however large the writer (a record's writer is).
    [[gnu::always_inline]] CArchive& operator<<(bool v) { return PutValue(static_cast<uint8_t>(v ? 1 : 0)); }
    [[gnu::always_inline]] CArchive& operator<<(char v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(int8_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(uint8_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(int16_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(uint16_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(int32_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(uint32_t v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(float v) { return PutValue(v); }
    [[gnu::always_inline]] CArchive& operator<<(double v) { return PutValue(v); }

    CArchive& operator>>(bool& v)
    {
        uint8_t b = 0;
        GetValue(b);
        v = b != 0;
        return *this;
    }
    CArchive& operator>>(char& v) { return GetValue(v); }
    CArchive& operator>>(int8_t& v) { return GetValue(v); }
    CArchive& operator>>(uint8_t& v) { return GetValue(v); }
    CArchive& operator>>(int16_t& v) { return GetValue(v); }
    CArchive& operator>>(uint16_t& v) { return GetValue(v); }
    CArchive& operator>>(int32_t& v) { return GetValue(v); }
    CArchive& operator>>(uint32_t& v) { return GetValue(v); }
    CArchive& operator>>(float& v) { return GetValue(v); }
    CArchive& operator>>(double& v) { return GetValue(v); }

    // Object graphs. Tags: 0 null, 0xFFFF a new class (16-bit schema, 16-bit name length, the
    // name), 0x8000 | index a class written before, index an object written before, 0x7FFF
    // followed by a 32-bit index (0x80000000 | index for a class) once indices pass 0x7FFE.
    // Indices count classes and objects together from 1. A class whose schema is 0xFFFF cannot
    // be written (CNotSupportedException).
    void WriteObject(const CObject* object);
    void WriteClass(const CRuntimeClass* record);
    // The object, or null for a null tag. requested (null for any) is the class the object must
    // derive from. Each object is read within the schema its class was stored with. Damaged
    // input raises CArchiveException (badIndex, badClass, badSchema, endOfFile); nesting deeper
    // than GetMaxObjectDepth raises it with cause generic.
    CObject* ReadObject(const CRuntimeClass* requested);
    // The class of the next object, or null with *objectTag set when an object tag follows.
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectTag);
    // Objects that ReadObject creates belong to the archive until one is claimed: the first
    // claim of an object the archive made gets it, any other claim gets null, and so does a
    // claim that would make an object own (through its parts) the object claiming it. The
    // claimer is the object being read when the claim is made. Objects no one claimed are
    // destroyed with the archive, newest first.
    std::unique_ptr<CObject> ClaimObject(CObject* object);

    // Whether the object-graph operations were used (their memory of objects persists).
    bool HasObjectGraph() const { return m_graph != nullptr; }

    static constexpr unsigned defaultMaxObjectDepth = 100000;
    unsigned GetMaxObjectDepth() const { return m_maxObjectDepth; }
    void SetMaxObjectDepth(unsigned depth) { m_maxObjectDepth = depth; }

    // The name of the file the archive was opened on, as exceptions report it.
    std::string m_strFileName;

private:
    // Storing: count bytes go into the buffer as they are (a write as large as the buffer goes
    // to the file). Loading: count bytes wait unread in the buffer.
    bool HasRoomFor(uint64_t count) const
    {
        return !m_loading && count <= m_buffer.size() - m_cursor && count < m_buffer.size();
    }
    bool HoldsUnread(uint64_t count) const { return m_loading && count <= m_filled - m_cursor; }
    // Write and ReadExact for one value: with the size known, the copy is a move instead of a
    // call (documents store and load tens of values per atom).
    template <typename T>
    [[gnu::always_inline]] CArchive& PutValue(T v)
    {
        static_assert(std::endian::native == std::endian::little || sizeof(T) == 1);
        if (HasRoomFor(sizeof v)) {
            std::memcpy(m_buffer.data() + m_cursor, &v, sizeof v);
            m_cursor += sizeof v;
            return *this;
        }
        WriteSlow(&v, sizeof v);
        return *this;
    }
    template <typename T>
    CArchive& GetValue(T& v)
    {
        if (HoldsUnread(sizeof v)) {
            std::memcpy(&v, m_buffer.data() + m_cursor, sizeof v);
            m_cursor += sizeof v;
            return *this;
        }
        ReadExactSlow(&v, sizeof v);
        return *this;
    }
    void WriteSlow(const void* buffer, unsigned count);
    void ReadExactSlow(void* buffer, std::size_t count);
    std::size_t Fill();
    // Reads until count bytes wait in the buffer, growing it as the bytes arrive.
    void BufferAhead(uint64_t count);
    void CheckMode(bool wantLoading) const;
    void RequireBytesSlow(uint64_t count);

    CFile* m_file;
    bool m_loading;
    bool m_flushOnDelete;
    bool m_closed = false;
    uint32_t m_objectSchema = unsetSchema;
    std::vector<uint8_t> m_buffer;
    std::size_t m_cursor = 0; // next byte to read, or bytes waiting to be written
    std::size_t m_filled = 0; // bytes valid in the buffer when loading
    std::size_t m_bufferSize; // the buffer's size outside read-ahead
    // Loading: the file's length and its position after the buffered bytes, asked once.
    mutable bool m_fileKnown = false;
    mutable uint64_t m_fileLength = 0;
    mutable uint64_t m_filePosition = unknownSize; // unknownSize: the file cannot tell

    struct ObjectGraph;
    ObjectGraph& Graph();
    std::unique_ptr<ObjectGraph> m_graph; // made on first use of the object-graph operations
    unsigned m_maxObjectDepth = defaultMaxObjectDepth;
};

// CString's archive form: a length prefix of 1, 3 or 7 bytes, then the characters.
CArchive& operator<<(CArchive& ar, const std::string& text);
CArchive& operator<<(CArchive& ar, const char* text);
CArchive& operator>>(CArchive& ar, std::string& text);
