// InputDataStream and OutputDataStream over CompoundStorage.
#include "formats/DataStreams.h"

#include "formats/CompoundStorage.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

namespace Halcyne {

namespace {

// Joins a subclass's reading or writing code to one stream of a storage. Load wraps the opened
// stream in an archive for LoadData; Save lets SaveData fill a memory file first and touches the
// storage only once that has succeeded.
constexpr unsigned kStreamBufferSize = 4096;

} // namespace

InputDataStream::InputDataStream(const CompoundStorage* storage) : m_storage(storage) {}

InputDataStream::InputDataStream(const CompoundStorage* parent, const std::string& name)
    : m_owned(parent != nullptr ? parent->OpenStorage(name) : nullptr)
{
    // Set in the body because m_storage is declared before m_owned and so is initialised before
    // it.
    m_storage = m_owned.get();
}

InputDataStream::~InputDataStream() = default;

std::unique_ptr<CompoundStorage> InputDataStream::OpenRootStorage(const std::string& path)
{
    return CompoundStorage::OpenRoot(path);
}

bool InputDataStream::Load()
{
    if (m_storage == nullptr)
        return false;
    std::unique_ptr<CMemFile> stream = m_storage->OpenStream(kContentsName);
    if (stream == nullptr)
        return false;
    try {
        CArchive ar(stream.get(), CArchive::load | CArchive::bNoFlushOnDelete, kStreamBufferSize);
        const bool loaded = LoadData(ar);
        // Closed inside the try, so an exception from closing also counts as a failed load.
        ar.Close();
        return loaded;
    } catch (const CException&) {
        return false;
    }
}

OutputDataStream::OutputDataStream(CompoundStorage* parent, const std::string& name)
    : m_storage(parent != nullptr ? parent->CreateStorage(name) : nullptr)
{
}

OutputDataStream::~OutputDataStream() = default;

bool OutputDataStream::Save()
{
    if (m_storage == nullptr)
        return false;
    CMemFile stream;
    try {
        CArchive ar(&stream, CArchive::store | CArchive::bNoFlushOnDelete, kStreamBufferSize);
        if (!SaveData(ar))
            return false;
        // The archive does not flush when destroyed, so it must be closed before Detach takes the
        // bytes.
        ar.Close();
    } catch (const CException&) {
        return false;
    }
    m_storage->SetStream(kContentsName, stream.Detach());
    return m_storage->Commit();
}

} // namespace Halcyne
