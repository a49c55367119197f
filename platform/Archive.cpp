// CArchive over a CFile, with its own read and write buffer.
#include "platform/Archive.h"

#include "platform/DeepStack.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Object.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// What the object-graph operations remember: written classes and objects by index while
// storing; read classes and objects by index, and the objects made, while loading.
struct CArchive::ObjectGraph {
    struct Entry {
        const CRuntimeClass* record = nullptr; // a class entry
        CObject* object = nullptr;             // an object entry
        uint32_t schema = 0;                   // the schema a class was stored with
    };
    struct Made {
        CObject* object;
        bool claimed;
        bool inProgress;    // being read
        std::size_t owner;  // the made object that claimed it
    };
    static constexpr std::size_t noOwner = static_cast<std::size_t>(-1);

    std::unordered_map<const void*, uint32_t> stored; // classes and objects written
    uint32_t nextIndex = 1;                           // 0 stands for null
    std::vector<Entry> loaded = std::vector<Entry>(1); // index 0: null
    std::vector<Made> made;
    std::unordered_map<const CObject*, std::size_t> madeIndex;
    std::vector<std::size_t> reading; // made objects whose Serialize is running, innermost last
    // Set once an object was claimed while it was still being read: from then on claims are
    // checked for ownership loops (none can form otherwise).
    bool claimedInProgress = false;
    unsigned depth = 0;

    ~ObjectGraph()
    {
        // Unclaimed objects may own one another: one destroyed along with another is marked
        // and skipped, never destroyed twice. Links that no owner backs go before anything
        // does, since what they name may be destroyed first.
        const CObjectDestructionWatch watch(
            [](void* context, const CObject* destroyed) {
                auto& graph = *static_cast<ObjectGraph*>(context);
                if (const auto it = graph.madeIndex.find(destroyed); it != graph.madeIndex.end())
                    graph.made[it->second].claimed = true;
            },
            this);
        for (const Made& entry : made) {
            if (!entry.claimed)
                entry.object->ForgetUnbackedLinks();
        }
        for (std::size_t i = made.size(); i-- > 0;) {
            if (!made[i].claimed) {
                made[i].claimed = true;
                std::unique_ptr<CObject>(made[i].object).reset();
            }
        }
    }
};

namespace {

constexpr uint16_t nullTag = 0;
constexpr uint16_t newClassTag = 0xFFFF;
constexpr uint16_t classTag = 0x8000;
constexpr uint16_t bigObjectTag = 0x7FFF;
constexpr uint32_t bigClassTag = 0x80000000u;
// The class library's bound on stored class names.
constexpr uint16_t maxClassNameLength = 64;

} // namespace

CArchive::CArchive(CFile* file, unsigned mode, unsigned bufferSize)
    : m_file(file), m_loading((mode & load) != 0), m_flushOnDelete((mode & bNoFlushOnDelete) == 0),
      m_buffer(std::max(bufferSize, 128u)), m_bufferSize(m_buffer.size())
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

CArchive::ObjectGraph& CArchive::Graph()
{
    if (!m_graph)
        m_graph = std::make_unique<ObjectGraph>();
    return *m_graph;
}

void CArchive::WriteClass(const CRuntimeClass* record)
{
    if (record->m_wSchema == 0xFFFFu)
        AfxThrowNotSupportedException();
    ObjectGraph& graph = Graph();
    const auto known = graph.stored.find(record);
    if (known != graph.stored.end()) {
        if (known->second < bigObjectTag)
            *this << static_cast<uint16_t>(classTag | known->second);
        else
            *this << bigObjectTag << (bigClassTag | known->second);
        return;
    }
    const std::string_view name = record->m_lpszClassName;
    *this << newClassTag << static_cast<uint16_t>(record->m_wSchema) << static_cast<uint16_t>(name.size());
    WriteString(name);
    graph.stored.emplace(record, graph.nextIndex++);
}

void CArchive::WriteObject(const CObject* object)
{
    if (object == nullptr) {
        *this << nullTag;
        return;
    }
    ObjectGraph& graph = Graph();
    const auto known = graph.stored.find(object);
    if (known != graph.stored.end()) {
        if (known->second < bigObjectTag)
            *this << static_cast<uint16_t>(known->second);
        else
            *this << bigObjectTag << known->second;
        return;
    }
    const CRuntimeClass* record = object->GetRuntimeClass();
    WriteClass(record);
    graph.stored.emplace(object, graph.nextIndex++);
    // Object graphs nest as deep as their references go: deep ones get a large stack.
    RunNested(graph.depth, [&] {
        ++graph.depth;
        // Written within the schema its class is stored with, as the reader will read it.
        struct Leave {
            CArchive& ar;
            uint32_t schema;
            ~Leave()
            {
                --ar.m_graph->depth;
                ar.m_objectSchema = schema;
            }
        } leave{*this, m_objectSchema};
        m_objectSchema = static_cast<uint16_t>(record->m_wSchema);
        const_cast<CObject*>(object)->Serialize(*this);
    });
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectTag)
{
    ObjectGraph& graph = Graph();
    uint16_t tag = 0;
    *this >> tag;
    uint32_t fullTag = 0;
    if (tag == bigObjectTag)
        *this >> fullTag;
    else
        fullTag = (static_cast<uint32_t>(tag & classTag) << 16) | (tag & ~classTag & 0xFFFFu);
    if ((fullTag & bigClassTag) == 0) {
        if (objectTag != nullptr)
            *objectTag = fullTag;
        return nullptr;
    }

    const CRuntimeClass* record = nullptr;
    uint32_t storedSchema = 0;
    if (tag == newClassTag) {
        uint16_t classSchema = 0;
        uint16_t length = 0;
        *this >> classSchema >> length;
        if (length >= maxClassNameLength)
            throw CArchiveException(CArchiveException::badClass, m_strFileName);
        std::string name(length, '\0');
        ReadExact(name.data(), name.size());
        // Only registered classes are ever created.
        record = CRuntimeClass::FromName(name);
        if (record == nullptr)
            throw CArchiveException(CArchiveException::badClass, m_strFileName);
        if ((record->m_wSchema & ~VERSIONABLE_SCHEMA) != classSchema && (record->m_wSchema & VERSIONABLE_SCHEMA) == 0)
            throw CArchiveException(CArchiveException::badSchema, m_strFileName);
        storedSchema = classSchema;
        graph.loaded.push_back(ObjectGraph::Entry{record, nullptr, storedSchema});
        ++graph.nextIndex;
    } else {
        const uint32_t index = fullTag & ~bigClassTag;
        if (index == 0 || index >= graph.loaded.size() || graph.loaded[index].record == nullptr)
            throw CArchiveException(CArchiveException::badIndex, m_strFileName);
        record = graph.loaded[index].record;
        storedSchema = graph.loaded[index].schema;
    }
    if (requested != nullptr && !record->IsDerivedFrom(requested))
        throw CArchiveException(CArchiveException::badClass, m_strFileName);
    if (schema != nullptr)
        *schema = storedSchema;
    return record;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    ObjectGraph& graph = Graph();
    if (graph.depth >= m_maxObjectDepth)
        throw CArchiveException(CArchiveException::generic, m_strFileName);
    uint32_t schema = 0;
    uint32_t objectTag = 0;
    const CRuntimeClass* record = ReadClass(requested, &schema, &objectTag);
    if (record == nullptr) {
        // An object read before, by index; an index that names a class is damage.
        if (objectTag >= graph.loaded.size() || (objectTag != 0 && graph.loaded[objectTag].object == nullptr))
            throw CArchiveException(CArchiveException::badIndex, m_strFileName);
        CObject* object = graph.loaded[objectTag].object;
        if (object != nullptr && requested != nullptr && !object->IsKindOf(requested))
            throw CArchiveException(CArchiveException::badClass, m_strFileName);
        return object;
    }
    std::unique_ptr<CObject> created(record->CreateObject());
    if (!created)
        throw CArchiveException(CArchiveException::badClass, m_strFileName);
    CObject* object = created.release();
    const std::size_t madeAt = graph.made.size();
    graph.madeIndex[object] = madeAt;
    graph.made.push_back(ObjectGraph::Made{object, false, true, ObjectGraph::noOwner});
    graph.reading.push_back(madeAt);
    // Entered before it is read, so that references back to it resolve.
    graph.loaded.push_back(ObjectGraph::Entry{nullptr, object, 0});
    ++graph.nextIndex;
    RunNested(graph.depth, [&] {
        ++graph.depth;
        const uint32_t saved = m_objectSchema;
        struct Leave {
            CArchive& ar;
            uint32_t schema;
            ~Leave()
            {
                ObjectGraph& g = *ar.m_graph;
                --g.depth;
                g.made[g.reading.back()].inProgress = false;
                g.reading.pop_back();
                ar.m_objectSchema = schema;
            }
        } leave{*this, saved};
        m_objectSchema = schema;
        object->Serialize(*this);
    });
    return object;
}

std::unique_ptr<CObject> CArchive::ClaimObject(CObject* object)
{
    if (object == nullptr || !m_graph)
        return nullptr;
    ObjectGraph& graph = *m_graph;
    const auto it = graph.madeIndex.find(object);
    if (it == graph.madeIndex.end() || graph.made[it->second].claimed)
        return nullptr;
    const std::size_t index = it->second;
    // The claimer is the object whose Serialize is running (none at the outermost level).
    const std::size_t claimer = graph.reading.empty() ? ObjectGraph::noOwner : graph.reading.back();
    if (graph.made[index].inProgress || graph.claimedInProgress) {
        // An object may not come to own what owns it.
        constexpr int maxOwnerSteps = 4096;
        int steps = 0;
        for (std::size_t i = claimer; i != ObjectGraph::noOwner; i = graph.made[i].owner) {
            if (i == index || ++steps > maxOwnerSteps)
                return nullptr;
        }
        graph.claimedInProgress = graph.claimedInProgress || graph.made[index].inProgress;
    }
    graph.made[index].claimed = true;
    graph.made[index].owner = claimer;
    return std::unique_ptr<CObject>(object);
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
    const std::size_t keep = std::min<std::size_t>(m_cursor, m_bufferSize / 2);
    const std::size_t unread = m_filled - m_cursor;
    std::memmove(m_buffer.data(), m_buffer.data() + m_cursor - keep, keep + unread);
    m_cursor = keep;
    m_filled = keep + unread;
    if (m_buffer.size() > m_bufferSize && m_filled <= m_bufferSize) {
        // Back to the usual size after a read-ahead.
        m_buffer.resize(m_bufferSize);
        m_buffer.shrink_to_fit();
    }
    if (m_file == nullptr)
        return 0;
    const unsigned got = m_file->Read(m_buffer.data() + m_filled, static_cast<unsigned>(m_buffer.size() - m_filled));
    m_filled += got;
    if (m_fileKnown && m_filePosition != unknownSize)
        m_filePosition += got;
    return got;
}

void CArchive::BufferAhead(uint64_t count)
{
    if (m_filled - m_cursor >= count)
        return;
    if (m_cursor == m_filled)
        Fill(); // compacts and may shrink the buffer
    while (m_filled - m_cursor < count) {
        if (m_filled == m_buffer.size()) {
            // Double, but never past what is asked for: memory follows the bytes that came.
            const uint64_t wanted = m_cursor + count;
            const uint64_t doubled = uint64_t{m_buffer.size()} * 2;
            m_buffer.resize(static_cast<std::size_t>(std::min(wanted, doubled)));
        }
        const std::size_t room = std::min<std::size_t>(m_buffer.size() - m_filled, 1u << 30);
        const unsigned got = m_file != nullptr ? m_file->Read(m_buffer.data() + m_filled, static_cast<unsigned>(room)) : 0;
        if (got == 0)
            throw CArchiveException(CArchiveException::endOfFile, m_strFileName);
        m_filled += got;
    }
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

void CArchive::ReadExactSlow(void* buffer, std::size_t count)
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

void CArchive::WriteSlow(const void* buffer, unsigned count)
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
    if (m_loading) {
        if (!m_fileKnown) {
            // Once: from here on the archive counts what it reads itself.
            m_fileKnown = true;
            try {
                m_fileLength = m_file->GetLength();
                m_filePosition = m_file->GetPosition();
            } catch (const CException&) {
                m_filePosition = unknownSize;
            }
        }
        if (m_filePosition == unknownSize)
            return unknownSize;
        return buffered + (m_fileLength > m_filePosition ? m_fileLength - m_filePosition : 0);
    }
    try {
        const uint64_t length = m_file->GetLength();
        const uint64_t position = m_file->GetPosition();
        return buffered + (length > position ? length - position : 0);
    } catch (const CException&) {
        return unknownSize;
    }
}

void CArchive::RequireBytesSlow(uint64_t count)
{
    const uint64_t left = BytesLeft();
    if (left == unknownSize) {
        if (m_loading)
            BufferAhead(count);
        return;
    }
    if (count > left)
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
        m_fileKnown = false;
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
        // The file may be moved by others from here: ask it again when needed.
        m_fileKnown = false;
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
    // Closed even when the final write fails, so that the destructor does not try again.
    struct Done {
        CArchive& ar;
        ~Done()
        {
            ar.m_closed = true;
            ar.m_file = nullptr;
            ar.m_cursor = 0;
        }
    } done{*this};
    Flush();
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
    if (const char* held = ar.ReadInPlace(n)) {
        text.assign(held, n);
        return ar;
    }
    std::string value(n, '\0');
    ar.ReadExact(value.data(), n);
    text = std::move(value);
    return ar;
}

std::string_view CArchive::PeekBuffered()
{
    CheckMode(true);
    if (m_cursor == m_filled)
        Fill();
    return {reinterpret_cast<const char*>(m_buffer.data() + m_cursor), m_filled - m_cursor};
}

void CArchive::SkipBuffered(std::size_t count)
{
    m_cursor += std::min(count, m_filled - m_cursor);
}

bool CArchive::Restart()
{
    if (!m_loading || m_file == nullptr)
        return false;
    try {
        m_file->Seek(0, CFile::begin);
    } catch (const CFileException&) {
        return false;
    }
    m_cursor = m_filled = 0;
    return true;
}
