// The viewer document's history: recording, merging, forced checkpoints, trimming, undo and redo.
#include "control/core/ViewerDocument.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <zstd.h>

#include <algorithm>
#include <new>

using Halcyne::ChemDoc;
using Halcyne::Command;

namespace {

using Block = CDocumentCheckpoint::Block;

// Level 1: most of what compression gains, at several hundred megabytes a second.
constexpr int kCompressionLevel = 1;
constexpr int kCompressionThreads = 2;

// A write-only file that compresses what the archive writes into blocks, so the uncompressed
// bytes never exist whole.
class CompressingFile : public CFile {
public:
    CompressingFile() : m_stream(ZSTD_createCCtx())
    {
        if (m_stream == nullptr)
            throw std::bad_alloc();
        ZSTD_CCtx_setParameter(m_stream, ZSTD_c_compressionLevel, kCompressionLevel);
        // Compressing on two threads of zstd's own keeps the store's walk the only cost on this
        // one; a library built without threads ignores it.
        ZSTD_CCtx_setParameter(m_stream, ZSTD_c_nbWorkers, kCompressionThreads);
    }
    ~CompressingFile() override { ZSTD_freeCCtx(m_stream); }

    void Write(const void* buffer, unsigned count) override
    {
        m_written += count;
        ZSTD_inBuffer in{buffer, count, 0};
        while (in.pos < in.size)
            Step(in, ZSTD_e_continue);
    }
    uint64_t GetPosition() const override { return m_written; }
    uint64_t GetLength() const override { return m_written; }
    void Flush() override {}
    void Close() override {}

    // Ends the frame and hands the compressed blocks over.
    std::vector<Block> Finish()
    {
        ZSTD_inBuffer in{nullptr, 0, 0};
        while (Step(in, ZSTD_e_end) != 0) {
        }
        if (!m_blocks.empty() && m_blocks.back().size < m_blocks.back().capacity) {
            // The last block is cut to its bytes: a copy of at most one block.
            Block& last = m_blocks.back();
            auto exact = std::make_unique_for_overwrite<uint8_t[]>(last.size);
            std::copy(last.bytes.get(), last.bytes.get() + last.size, exact.get());
            last.bytes = std::move(exact);
            last.capacity = last.size;
        }
        return std::move(m_blocks);
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    std::size_t Step(ZSTD_inBuffer& in, ZSTD_EndDirective mode)
    {
        if (m_blocks.empty() || m_blocks.back().size == m_blocks.back().capacity)
            m_blocks.push_back(Block{std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes), 0, kBlockBytes});
        Block& block = m_blocks.back();
        ZSTD_outBuffer out{block.bytes.get(), block.capacity, block.size};
        const std::size_t left = ZSTD_compressStream2(m_stream, &out, &in, mode);
        if (ZSTD_isError(left))
            throw CFileException(CFileException::generic);
        block.size = out.pos;
        return left;
    }

    ZSTD_CCtx* m_stream;
    std::vector<Block> m_blocks;
    uint64_t m_written = 0;
};

// A read-only file over compressed bytes that it decompresses as the archive reads; its length
// is that of the bytes before compression, so the archive's bounds checks hold as over a file.
class DecompressingFile : public CFile {
public:
    DecompressingFile(const std::vector<Block>& blocks, uint64_t length)
        : m_stream(ZSTD_createDCtx()), m_blocks(blocks), m_length(length)
    {
        if (m_stream == nullptr)
            throw std::bad_alloc();
    }
    ~DecompressingFile() override { ZSTD_freeDCtx(m_stream); }

    unsigned Read(void* buffer, unsigned count) override
    {
        ZSTD_outBuffer out{buffer, count, 0};
        while (out.pos < out.size && m_position + out.pos < m_length) {
            if (m_in.pos == m_in.size && m_next < m_blocks.size()) {
                m_in = ZSTD_inBuffer{m_blocks[m_next].bytes.get(), m_blocks[m_next].size, 0};
                ++m_next;
            }
            const std::size_t produced = out.pos;
            const std::size_t consumed = m_in.pos;
            const std::size_t result = ZSTD_decompressStream(m_stream, &out, &m_in);
            if (ZSTD_isError(result))
                throw CFileException(CFileException::generic);
            if (out.pos == produced && m_in.pos == consumed && m_next == m_blocks.size())
                break; // the frame ended early
        }
        m_position += out.pos;
        return static_cast<unsigned>(out.pos);
    }
    uint64_t Seek(int64_t, unsigned) override { throw CFileException(CFileException::badSeek); }
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }
    void Close() override {}

private:
    ZSTD_DCtx* m_stream;
    const std::vector<Block>& m_blocks;
    std::size_t m_next = 0;
    ZSTD_inBuffer m_in{nullptr, 0, 0};
    uint64_t m_length;
    uint64_t m_position = 0;
};

} // namespace

// CDocumentCheckpoint

CDocumentCheckpoint::~CDocumentCheckpoint() = default;

std::unique_ptr<CDocumentCheckpoint> CDocumentCheckpoint::Take(const ChemDoc& doc)
{
    try {
        std::unique_ptr<CDocumentCheckpoint> checkpoint(new CDocumentCheckpoint());
        doc.GetOptions(checkpoint->m_options);
        try {
            CompressingFile file;
            {
                CArchive ar(&file, CArchive::store, 1 << 16);
                // Storing reads the document only; Serialize is one operation for both ways.
                const_cast<ChemDoc&>(doc).Serialize(ar);
                ar.Close();
            }
            checkpoint->m_storedBytes = file.GetLength();
            checkpoint->m_blocks = file.Finish();
        } catch (const CException&) {
            // What a save refuses is still a state to go back to.
            checkpoint->m_blocks.clear();
            checkpoint->m_copy = doc.CreateCheckpoint();
        }
        return checkpoint;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t CDocumentCheckpoint::GetHeldBytes() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(Block);
    for (const Block& block : m_blocks)
        bytes += block.capacity;
    return bytes;
}

bool CDocumentCheckpoint::RestoreInto(ChemDoc& doc) const
{
    if (m_copy != nullptr)
        return doc.RestoreCheckpoint(m_copy.get());
    try {
        DecompressingFile file(m_blocks, m_storedBytes);
        CArchive ar(&file, CArchive::load, 1 << 16);
        doc.Serialize(ar);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The stored view block is a part of the options: all of them come back as they were,
    // while the process-wide view synchronisation stays as it is now.
    Halcyne::DataModelOptions options = m_options;
    options.SetSyncronizeViews(ChemDoc::GetSyncronizedViews());
    doc.SetOptions(options);
    return true;
}

// CHistoryEntry

CHistoryEntry::CHistoryEntry(const Command& command, const ChemDoc& doc) : m_command(command.Copy())
{
    if (m_command != nullptr && command.WantsCheckpoint() == Command::NeedsCheckpoint)
        m_checkpoint = CDocumentCheckpoint::Take(doc);
}

CHistoryEntry::CHistoryEntry(const ChemDoc& doc) : m_checkpoint(CDocumentCheckpoint::Take(doc)) {}

CHistoryEntry::~CHistoryEntry() = default;

std::string CHistoryEntry::GetName() const
{
    if (m_command != nullptr) {
        const char* name = m_command->GetName();
        return name != nullptr ? name : "";
    }
    return "Checkpoint";
}

void CHistoryEntry::DropCommand()
{
    m_command.reset();
    m_replayCommand = false;
}

bool CHistoryEntry::Apply(ChemDoc& doc)
{
    if (m_checkpoint != nullptr)
        return Restore(doc);
    if (m_command != nullptr)
        return m_command->Do(&doc);
    return false;
}

bool CHistoryEntry::Restore(ChemDoc& doc)
{
    if (m_checkpoint == nullptr || !m_checkpoint->RestoreInto(doc))
        return false;
    if (m_replayCommand && m_command != nullptr)
        return m_command->Do(&doc);
    return true;
}

bool CHistoryEntry::Merge(const Command& newer, ChemDoc&)
{
    if (m_command == nullptr)
        return false;
    if (m_checkpoint == nullptr && !m_checkpointPending)
        return m_command->Merge(&newer);
    // With a checkpoint the entry may still refuse after its command took the newer one, so
    // the merge runs on a copy that replaces the stored command only when the entry takes it.
    std::unique_ptr<Command> merged = m_command->Copy();
    if (merged == nullptr || !merged->Merge(&newer))
        return false;
    if (m_checkpointPending || merged->WantsCheckpoint() != Command::NoCheckpoint) {
        // The fresh checkpoint waits for the end of the gesture: one copy of the document per
        // drag rather than one per step.
        m_command = std::move(merged);
        m_checkpoint.reset();
        m_replayCommand = false;
        m_checkpointPending = true;
        return true;
    }
    // Keep the old checkpoint and replay the newer command on restore, once only.
    if (m_replayCommand)
        return false;
    std::unique_ptr<Command> copy = newer.Copy();
    if (copy == nullptr)
        return false;
    m_command = std::move(copy);
    m_replayCommand = true;
    return true;
}

bool CHistoryEntry::RetakeCheckpoint(const ChemDoc& doc)
{
    m_checkpoint.reset();
    m_checkpoint = CDocumentCheckpoint::Take(doc);
    // The new checkpoint already holds the stored command's effect.
    m_replayCommand = false;
    m_checkpointPending = false;
    return m_checkpoint != nullptr;
}

void CHistoryEntry::TakePendingCheckpoint(const ChemDoc& doc)
{
    if (m_checkpointPending)
        RetakeCheckpoint(doc);
}

void CHistoryEntry::ForgetPendingCheckpoint()
{
    m_checkpointPending = false;
}

// CHistoryList

void CHistoryList::Truncate(int count)
{
    while (static_cast<int>(m_entries.size()) > std::max(count, 0))
        m_entries.pop_back();
}

std::unique_ptr<CHistoryEntry> CHistoryList::RemoveHead()
{
    if (m_entries.empty())
        return nullptr;
    std::unique_ptr<CHistoryEntry> head = std::move(m_entries.front());
    m_entries.pop_front();
    return head;
}

// CViewerDocument

CViewerDocument::CViewerDocument(int historyDepth) : m_doc(std::make_unique<ChemDoc>()), m_historyDepth(historyDepth)
{
    if (m_historyDepth >= 1)
        m_undoList.AddHead(std::make_unique<CHistoryEntry>(*m_doc));
}

CViewerDocument::~CViewerDocument() = default;

void CViewerDocument::ResetHistory()
{
    EndGesture();
    m_commandsSinceCheckpoint = 0;
    std::unique_ptr<CHistoryEntry> head;
    if (m_undoList.GetCount() >= 2)
        head = m_undoList.RemoveHead();
    m_undoList.Truncate(0);
    // A replaying entry's checkpoint is the state before its command, not the document.
    if (head != nullptr && head->HasCheckpoint() && !head->GetReplayCommand()) {
        head->DropCommand();
        m_undoList.AddHead(std::move(head));
    } else {
        head.reset();
        m_undoList.AddHead(std::make_unique<CHistoryEntry>(*m_doc));
    }
    m_redoList.Truncate(0);
}

bool CViewerDocument::Execute(Command& command, bool merge)
{
    CHistoryEntry* head = m_undoList.GetHead();
    // A pending checkpoint must be taken while the document still is in the newest entry's state.
    if (head != nullptr && head->IsCheckpointPending() && !(merge && NewestWouldMerge(command)))
        head->TakePendingCheckpoint(*m_doc);
    if (!command.Do(m_doc.get()))
        return false;
    if (merge && MergeIntoNewest(command))
        return true;
    if (head != nullptr && head->IsCheckpointPending()) {
        // The merge was refused after all and the state it needed is gone: the entry keeps its
        // command and replays it.
        head->ForgetPendingCheckpoint();
    }
    Record(command);
    return true;
}

bool CViewerDocument::NewestWouldMerge(const Command& command) const
{
    const CHistoryEntry* head = m_undoList.GetHead();
    if (head == nullptr || head->GetCommand() == nullptr)
        return false;
    std::unique_ptr<Command> probe = head->GetCommand()->Copy();
    return probe != nullptr && probe->Merge(&command);
}

void CViewerDocument::CheckpointNow()
{
    if (m_historyDepth <= 0)
        return;
    if (CHistoryEntry* head = m_undoList.GetHead())
        head->RetakeCheckpoint(*m_doc);
    else
        m_undoList.AddHead(std::make_unique<CHistoryEntry>(*m_doc));
}

std::string CViewerDocument::GetRedoName() const
{
    const CHistoryEntry* head = m_redoList.GetHead();
    return head != nullptr ? head->GetName() : std::string();
}

std::string CViewerDocument::GetUndoName() const
{
    const CHistoryEntry* head = m_undoList.GetHead();
    return head != nullptr ? head->GetName() : std::string();
}

bool CViewerDocument::CanRedo() const
{
    return !m_redoList.IsEmpty();
}

bool CViewerDocument::CanUndo() const
{
    return m_undoList.GetCount() > 1;
}

bool CViewerDocument::Undo()
{
    EndGesture();
    if (!CanUndo() || !m_undoList.GetHead()->HasCommand())
        return false;
    std::unique_ptr<CHistoryEntry> entry = m_undoList.RemoveHead();
    if (ReplayToNewest()) {
        --m_commandsSinceCheckpoint;
        m_redoList.AddHead(std::move(entry));
        return true;
    }
    RecoverFromFailedReplay(std::move(entry));
    return false;
}

bool CViewerDocument::Redo()
{
    EndGesture();
    std::unique_ptr<CHistoryEntry> entry = m_redoList.RemoveHead();
    if (entry == nullptr || !entry->HasCommand())
        return false;
    if (entry->Apply(*m_doc)) {
        if (entry->HasCheckpoint())
            NotifyObservers(1);
        ++m_commandsSinceCheckpoint;
        m_undoList.AddHead(std::move(entry));
        return true;
    }
    // The entry stays to be redone, and the document goes back to the newest recorded state.
    m_redoList.AddHead(std::move(entry));
    if (!ReplayToNewest())
        RecoverFromFailedReplay(nullptr);
    return false;
}

void CViewerDocument::RecoverFromFailedReplay(std::unique_ptr<CHistoryEntry> undone)
{
    int moved = 0;
    if (undone != nullptr) {
        m_redoList.AddHead(std::move(undone));
        ++moved;
    }
    while (m_undoList.GetCount() > 1 && !m_undoList.GetHead()->HasCheckpoint()) {
        m_redoList.AddHead(m_undoList.RemoveHead());
        ++moved;
    }
    m_commandsSinceCheckpoint -= moved;
    CHistoryEntry* newest = m_undoList.GetHead();
    if (newest == nullptr || newest->GetCheckpoint() == nullptr)
        return;
    if (!newest->Restore(*m_doc))
        newest->GetCheckpoint()->RestoreInto(*m_doc);
    NotifyObservers(1);
}

void CViewerDocument::AddObserver(CDocumentObserver* observer)
{
    if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CViewerDocument::RemoveObserver(CDocumentObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CViewerDocument::NotifyObservers(int code)
{
    for (CDocumentObserver* observer : m_observers)
        if (observer->WantsNotification(code))
            observer->Notify(*m_doc, code);
}

void CViewerDocument::EndGesture()
{
    if (CHistoryEntry* head = m_undoList.GetHead())
        head->TakePendingCheckpoint(*m_doc);
}

bool CViewerDocument::MergeIntoNewest(const Command& command)
{
    CHistoryEntry* head = m_undoList.GetHead();
    return head != nullptr && head->Merge(command, *m_doc);
}

bool CViewerDocument::ReplayToNewest()
{
    const int count = m_undoList.GetCount();
    if (count == 0)
        return false;
    int start = 0;
    while (start < count && !m_undoList.GetAt(start)->HasCheckpoint())
        ++start;
    if (start == count)
        start = count - 1;
    bool result = false;
    for (int i = start; i >= 0; --i) {
        CHistoryEntry* entry = m_undoList.GetAt(i);
        result = entry->Apply(*m_doc);
        if (!result)
            return false;
        if (entry->HasCheckpoint())
            NotifyObservers(1);
    }
    return result;
}

void CViewerDocument::ForceCheckpointIfDue()
{
    if (m_commandsSinceCheckpoint < m_historyDepth)
        return;
    TrimHistory();
    CHistoryEntry* head = m_undoList.GetHead();
    if (head != nullptr && !head->HasCheckpoint())
        head->RetakeCheckpoint(*m_doc);
    m_commandsSinceCheckpoint = 0;
}

void CViewerDocument::Record(const Command& command)
{
    if (m_historyDepth <= 0 || !command.IsUndoable())
        return;
    m_redoList.Truncate(0);
    ++m_commandsSinceCheckpoint;
    try {
        m_undoList.AddHead(std::make_unique<CHistoryEntry>(command, *m_doc));
    } catch (const std::bad_alloc&) {
        // No entry; recording goes on.
    }
    ForceCheckpointIfDue();
}

void CViewerDocument::TrimHistory()
{
    const int count = m_undoList.GetCount();
    if (count <= m_historyDepth)
        return;
    int i = m_historyDepth + 1;
    while (i < count && !m_undoList.GetAt(i)->HasCheckpoint())
        ++i;
    if (i < count - 1)
        m_undoList.Truncate(i + 1);
}
