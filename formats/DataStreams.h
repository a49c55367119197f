// InputDataStream and OutputDataStream: one named stream of a compound file read or written
// through an archive. Each opens (or creates) a storage, puts a CArchive with a 4096-byte
// buffer on the stream of contents and hands it to the subclass's LoadData or SaveData.
#pragma once

#include <memory>
#include <string>

class CArchive;

namespace Halcyne {

class CompoundStorage;

class InputDataStream {
public:
    // Reads from the storage itself (not owned; it must outlive this object).
    explicit InputDataStream(const CompoundStorage* storage);
    // Reads from the sub-storage of that name; without one, Load fails.
    InputDataStream(const CompoundStorage* parent, const std::string& name);
    InputDataStream(const InputDataStream&) = delete;
    InputDataStream& operator=(const InputDataStream&) = delete;
    virtual ~InputDataStream();

    // Opens "CONTENTS" and hands an archive on it to LoadData; false when the stream is
    // missing or a class-library exception ends the reading.
    bool Load();

    static constexpr const char* kContentsName = "CONTENTS";

protected:
    virtual bool LoadData(CArchive& ar) = 0;

    // The root storage of the compound file at the path; null when it is not one.
    static std::unique_ptr<CompoundStorage> OpenRootStorage(const std::string& path);

private:
    const CompoundStorage* m_storage = nullptr;
    std::unique_ptr<CompoundStorage> m_owned;
};

class OutputDataStream {
public:
    // Writes into the transacted sub-storage of that name, opened or created in parent.
    OutputDataStream(CompoundStorage* parent, const std::string& name);
    OutputDataStream(const OutputDataStream&) = delete;
    OutputDataStream& operator=(const OutputDataStream&) = delete;
    virtual ~OutputDataStream();

    // Creates "Contents", hands an archive on it to SaveData and commits the sub-storage; false
    // (nothing committed) when SaveData fails or a class-library exception ends the writing.
    bool Save();

    static constexpr const char* kContentsName = "Contents";

protected:
    virtual bool SaveData(CArchive& ar) = 0;

private:
    std::unique_ptr<CompoundStorage> m_storage;
};

} // namespace Halcyne
