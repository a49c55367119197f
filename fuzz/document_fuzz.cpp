// links: brisane
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp
//
// Arbitrary bytes as a whole document, read into a document that already holds one. The first
// byte chooses the file: even, a memory file; odd, a stream that cannot tell its size (a pipe).
// A failed load must leave the document as it was; a document that loads must save, load again
// to a tree of the same size, and survive a checkpoint and its restore unchanged.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halcyne {
namespace {

// A memory file that, like a pipe, answers neither its length nor its position.
class StreamFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    uint64_t GetLength() const override { throw CFileException(CFileException::badSeek); }
    uint64_t GetPosition() const override { throw CFileException(CFileException::badSeek); }
};

[[noreturn]] void Fail()
{
    __builtin_trap();
}

std::vector<uint8_t> Save(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

int CountNodes(const TreeNode& top)
{
    int n = 0;
    std::vector<const TreeNode*> stack{&top};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        ++n;
        for (int i = 0; i < node->GetNumChildren(); ++i) {
            if (const TreeNode* child = node->GetChild(i))
                stack.push_back(child);
        }
    }
    return n;
}

void FuzzDocument(bool stream, const uint8_t* data, std::size_t size)
{
    ChemDoc doc;
    new Object(doc.GetTreeRoot()); // something to keep
    const TreeRoot* before = doc.GetTreeRoot();
    try {
        std::unique_ptr<CMemFile> file =
            stream ? std::make_unique<StreamFile>(data, size) : std::make_unique<CMemFile>(data, size);
        CArchive ar(file.get(), CArchive::load);
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
        if (doc.GetTreeRoot() != before || before->GetNumChildren() != 1)
            Fail();
        return;
    }
    const int nodes = CountNodes(*doc.GetTreeRoot());
    const std::vector<uint8_t> written = Save(doc);
    ChemDoc again;
    try {
        CMemFile file(written);
        CArchive ar(&file, CArchive::load);
        again.Serialize(ar);
        if (ar.BytesLeft() != 0)
            Fail();
    } catch (const CArchiveException&) {
        Fail();
    }
    if (CountNodes(*again.GetTreeRoot()) != nodes)
        Fail();
    // Undo: a checkpoint, an edit, the restore.
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    doc.GetTreeRoot()->Empty();
    doc.RestoreCheckpoint(checkpoint.get());
    if (CountNodes(*doc.GetTreeRoot()) != CountNodes(*checkpoint->GetTreeRoot()))
        Fail();
}

} // namespace
} // namespace Halcyne

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Halcyne::FuzzDocument((data[0] & 1) != 0, data + 1, size - 1);
    return 0;
}
