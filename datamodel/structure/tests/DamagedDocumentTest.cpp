// Documents with atoms, bonds, chains, crystals and trajectories under damage: unclaimed bonded
// atoms, huge tiles, strings announced through pipes, endless header searches, trees too deep
// to load, duplicate logical identifiers, mutations of every kind; and exact undo.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/structure/tests/StructureTestObjects.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Halcyne::damagetest {

using Bytes = std::vector<uint8_t>;

Bytes Save(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

void Load(ChemDoc& doc, const Bytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

std::vector<std::size_t> FindAll(const Bytes& bytes, const std::string& text)
{
    std::vector<std::size_t> at;
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), text.begin(), text.end())) != bytes.end(); ++it)
        at.push_back(static_cast<std::size_t>(it - bytes.begin()));
    return at;
}

// The document as a text: per node in pre-order its class, label, position, flags and logical
// identifier, and per bondable object its bonds in list order, each as the other end's path.
std::string Describe(const TreeNode& top)
{
    std::string out;
    std::vector<const TreeNode*> stack{&top};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        out += std::string(n->GetClassName()) + "," + std::to_string(n->GetLID()) + "," + std::to_string(n->IsSelected());
        if (const auto* o = dynamic_cast<const Object*>(n))
            out += "," + o->GetLabel() + "," + o->GetPropertyAsString("XYZ");
        if (n->IsA(Bondable::classType)) {
            const auto* b = static_cast<const Bondable*>(n);
            out += " bonds:";
            for (int i = 0; i < b->GetNumBonds(); ++i) {
                const Bond* bond = b->GetBond(i);
                const Bondable* other = bond->GetAtom1() == b ? bond->GetAtom2() : bond->GetAtom1();
                out += other->GetInvariant() + "/" + std::to_string(bond->GetType()) + " ";
            }
        }
        out += ";\n";
        for (int i = n->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(n->GetChild(i));
    }
    return out;
}

int CountBonds(const TreeNode& top)
{
    int n = 0;
    std::vector<const TreeNode*> stack{&top};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        n += node->IsA(Bond::classType) ? 1 : 0;
        for (int i = 0; i < node->GetNumChildren(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return n;
}

// A molecule of three bonded atoms: the smallest document whose unclaimed atoms own bonds.
Bytes SmallBondedDocument()
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    Atom3d* a = realistic::AddAtom(molecule, "C", "C1", Point3d(0, 0, 0));
    Atom3d* b = realistic::AddAtom(molecule, "C", "C2", Point3d(1.5f, 0, 0));
    Atom3d* c = realistic::AddAtom(molecule, "O", "O3", Point3d(2.2f, 1.1f, 0));
    a->MakeBond(b, Bond::Single);
    b->MakeBond(c, Bond::Double);
    return Save(doc);
}

// A damaged "Children" name leaves the molecule's atoms and bonds to no one: each unclaimed
// atom would take its bonds along, which are unclaimed too. Every change of every byte of the
// name fails cleanly (ASan builds check that nothing is freed twice).
TEST(DamagedDocument, UnclaimedBondedAtomsAreDestroyedOnce)
{
    const Bytes clean = SmallBondedDocument();
    const std::vector<std::size_t> names = FindAll(clean, "Children");
    ASSERT_FALSE(names.empty());
    ChemDoc target;
    new Object(target.GetTreeRoot());
    const std::string before = Describe(*target.GetTreeRoot());
    int refused = 0;
    for (const std::size_t at : names) {
        for (std::size_t i = 0; i < 8; ++i) {
            for (const uint8_t value : {uint8_t('X'), uint8_t(clean[at + i] ^ 0x20), uint8_t(0)}) {
                Bytes bytes = clean;
                bytes[at + i] = value;
                try {
                    Load(target, bytes);
                    target.GetTreeRoot()->Empty();
                    new Object(target.GetTreeRoot());
                } catch (const CArchiveException&) {
                    ++refused;
                    EXPECT_EQ(Describe(*target.GetTreeRoot()), before);
                }
            }
        }
    }
    EXPECT_GT(refused, 0);
}

// Objects that may own one another, destroyed one by one: one taken along by another is
// skipped (the old object graph's unclaimed objects go the same way).
TEST(DamagedDocument, DestroyEachSkipsObjectsTakenAlong)
{
    struct Owner : CObject {
        std::unique_ptr<CObject> part;
    };
    std::vector<std::unique_ptr<CObject>> objects;
    auto* owner = new Owner;
    auto* part = new Owner;
    owner->part.reset(part);
    // Newest first: the owner goes first and takes its part along, which is then skipped.
    objects.emplace_back(part);
    objects.emplace_back(owner);
    DestroyEach(objects);
    EXPECT_TRUE(objects.empty());
}

Bytes PatchTile(Bytes bytes, int32_t perAxis)
{
    // The build record: method, tolerance, proximity flag, then the tile's three 32-bit parts.
    const int32_t method = SymBuildDefault;
    const double tol = 0.05;
    const int32_t proximity = 1;
    const int32_t one = 1;
    Bytes record(28);
    std::memcpy(record.data(), &method, 4);
    std::memcpy(record.data() + 4, &tol, 8);
    std::memcpy(record.data() + 12, &proximity, 4);
    for (int i = 0; i < 3; ++i)
        std::memcpy(record.data() + 16 + 4 * i, &one, 4);
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end())
        return bytes;
    for (int i = 0; i < 3; ++i)
        std::memcpy(&*(at + 16 + 4 * i), &perAxis, 4);
    return bytes;
}

TEST(DamagedDocument, TileBeyondTheImageLimitIsRefused)
{
    ChemDoc doc;
    realistic::AddCrystal(doc.GetTreeRoot());
    const Bytes clean = Save(doc);
    // 1000 per axis: 10^9 cells. 200 per axis (8 * 10^6 cells) loads, and the build leaves the
    // tile out since its images would pass the limit.
    ChemDoc target;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Load(target, PatchTile(clean, 1000)), CArchiveException);
    EXPECT_NO_THROW(Load(target, PatchTile(clean, 200)));
    EXPECT_NO_THROW(Load(target, PatchTile(clean, 2)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    Cell3d cell;
    EXPECT_FALSE(cell.SetTileSettings(LatticeOffset(1000, 1000, 1000)));
    EXPECT_FALSE(cell.SetTileSettings(LatticeOffset(-1, 1, 1)));
    EXPECT_TRUE(cell.SetTileSettings(LatticeOffset(10, 10, 10)));
    EXPECT_TRUE(Cell3d::TileFits(LatticeOffset(100, 100, 100), 10));
    EXPECT_FALSE(Cell3d::TileFits(LatticeOffset(100, 100, 100), 11));
    EXPECT_FALSE(Cell3d::TileFits(LatticeOffset(32767, 32767, 32767), 1));
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 56 bytes through a pipe, the last ones announcing a string of 4 GB: the load fails once the
// bytes end, without setting aside the announced length.
TEST(DamagedDocument, HugeStringThroughAPipeFailsWithBoundedMemory)
{
    ChemDoc doc;
    const Bytes clean = Save(doc);
    Bytes bytes(56, 'x');
    std::copy(clean.begin(), clean.begin() + 44, bytes.begin());
    const uint8_t announce[] = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(announce), std::end(announce), bytes.begin() + 44);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        const ssize_t n = ::write(fds[1], bytes.data(), bytes.size());
        EXPECT_EQ(n, static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
    });
    const long peakBefore = PeakResidentKilobytes();
    ChemDoc target;
    {
        CFile file(std::string("/dev/fd/") + std::to_string(fds[0]), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.BytesLeft(), CArchive::unknownSize);
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, 256 * 1024);
    EXPECT_EQ(target.GetTreeRoot()->GetNumChildren(), 0);
}

TEST(DamagedDocument, HeaderSearchEndsPromptly)
{
    const Bytes zeros(1 << 20, 0);
    CMemFile file(zeros.data(), zeros.size());
    CArchive ar(&file, CArchive::load);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ChemDoc::FindAndReadHeader(ar), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // An endless device: the search stops at its bound.
    CFile device("/dev/zero", CFile::modeRead);
    CArchive endless(&device, CArchive::load);
    EXPECT_EQ(ChemDoc::FindAndReadHeader(endless), -1);

    // Stray bytes up to the bound are skipped; past it the header is not looked for.
    ChemDoc doc;
    const Bytes clean = Save(doc);
    for (const int stray : {ChemDoc::kMaxHeaderOffset - 2, ChemDoc::kMaxHeaderOffset - 1}) {
        Bytes bytes(static_cast<std::size_t>(stray), 'T');
        bytes.insert(bytes.end(), clean.begin(), clean.end());
        CMemFile in(bytes.data(), bytes.size());
        CArchive a(&in, CArchive::load);
        // The header's length byte counts among the bytes before it.
        EXPECT_EQ(ChemDoc::FindAndReadHeader(a), stray + 1 < ChemDoc::kMaxHeaderOffset ? stray + 1 : -1) << stray;
    }
}

// A chain of plain objects levels deep below the root.
void AddChainOfLevels(ChemDoc& doc, int levels)
{
    Object* parent = nullptr;
    for (int i = 0; i < levels; ++i)
        parent = new Object(parent != nullptr ? static_cast<TreeNode*>(parent) : doc.GetTreeRoot());
}

TEST(DamagedDocument, WhatSavesLoadsAndTooDeepATreeIsRefusedAtSave)
{
    ChemDoc deepest;
    AddChainOfLevels(deepest, TreeNode::kMaxLoadedTreeDepth);
    ChemDoc loaded;
    EXPECT_NO_THROW(Load(loaded, Save(deepest)));
    EXPECT_EQ(Describe(*loaded.GetTreeRoot()).size(), Describe(*deepest.GetTreeRoot()).size());

    ChemDoc tooDeep;
    AddChainOfLevels(tooDeep, TreeNode::kMaxLoadedTreeDepth + 1);
    try {
        Save(tooDeep);
        ADD_FAILURE() << "saved a tree that cannot load";
    } catch (const CTreeDepthException& e) {
        EXPECT_STREQ(e.what(), CTreeDepthException::kMessage);
    }

    // Among leaves and shallow branches, the deepest branch decides, wherever it lies.
    for (const int levels : {TreeNode::kMaxLoadedTreeDepth, TreeNode::kMaxLoadedTreeDepth + 1}) {
        ChemDoc branched;
        new Object(branched.GetTreeRoot());
        AddChainOfLevels(branched, 3);
        AddChainOfLevels(branched, levels);
        AddChainOfLevels(branched, 2);
        new Object(branched.GetTreeRoot());
        if (levels > TreeNode::kMaxLoadedTreeDepth)
            EXPECT_THROW(Save(branched), CTreeDepthException);
        else
            EXPECT_NO_THROW(Save(branched));
    }
}

// Two nodes that hold one logical identifier: the file is refused, so that no later save
// renumbers the live document.
TEST(DamagedDocument, DuplicateLogicalIdentifiersAreRefused)
{
    ChemDoc doc;
    auto* first = new Object(doc.GetTreeRoot());
    auto* second = new Object(doc.GetTreeRoot());
    second->SetLID(first->GetLID()); // as a damaged file would have it
    const Bytes bytes = Save(doc);
    ChemDoc target;
    EXPECT_THROW(Load(target, bytes), CArchiveException);
    EXPECT_EQ(target.GetTreeRoot()->GetNumChildren(), 0);

    // A sound document keeps its identifiers through save and load.
    ChemDoc sound;
    realistic::BuildDocument(sound, 3);
    ChemDoc again;
    Load(again, Save(sound));
    EXPECT_EQ(Describe(*again.GetTreeRoot()), Describe(*sound.GetTreeRoot()));
}

// Every node below the root holds its own logical identifier, and the root finds it by it.
void ExpectEveryIdentifierRecorded(const TreeRoot& root)
{
    std::vector<LogicalIdentifier> seen;
    WalkBelow(root, [&](TreeNode* node) {
        EXPECT_NE(node->GetLID(), 0u) << node->GetClassName();
        seen.push_back(node->GetLID());
        EXPECT_EQ(root.GetLogicalObject(node->GetLID()), dynamic_cast<Object*>(node)) << node->GetClassName();
        return WalkStep::Descend;
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// Turns the "Parent" name of the molecule's class entry (which follows the class name) into
// "Praent": the molecule's record then sets no parent, and it ends below no root.
void DamageMoleculeParentName(Bytes& bytes)
{
    const std::size_t cls = FindAll(bytes, "Molecule").at(0);
    const std::vector<std::size_t> names = FindAll(bytes, "Parent");
    const auto at = std::find_if(names.begin(), names.end(), [cls](std::size_t n) { return n > cls; });
    ASSERT_NE(at, names.end());
    std::swap(bytes[*at + 1], bytes[*at + 2]);
}

// A molecule stored without its logical identifier before siblings that hold theirs, or with
// its class's "Parent" name damaged (it then ends its record below no root), or both. The load
// numbers it only once the whole tree is read, with a number no stored node holds, and records
// every node with the root, so that what it writes reads back. Numbered as its record ended,
// it took a later sibling's number: the load, or the load of what was written from it, failed
// with "unknown archive error".
TEST(DamagedDocument, NodesStoredWithoutIdentifierAreNumberedAfterTheStoredOnes)
{
    struct Case {
        bool withoutIdentifier;
        bool parentNameDamaged;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.withoutIdentifier) + std::to_string(c.parentNameDamaged));
        ChemDoc doc;
        auto* molecule = new Molecule(doc.GetTreeRoot());
        Atom3d* a = realistic::AddAtom(molecule, "C", "C1", Point3d(0, 0, 0));
        Atom3d* b = realistic::AddAtom(molecule, "O", "O2", Point3d(1.2f, 0, 0));
        a->MakeBond(b, Bond::Double);
        for (int i = 0; i < 6; ++i)
            new Object(doc.GetTreeRoot());
        if (c.withoutIdentifier)
            molecule->SetLID(0); // as a damaged file would have it
        Bytes bytes = Save(doc);
        if (c.parentNameDamaged)
            DamageMoleculeParentName(bytes);
        ChemDoc loaded;
        try {
            Load(loaded, bytes);
        } catch (const CArchiveException& e) {
            ADD_FAILURE() << "first load: " << e.what();
            continue;
        }
        ExpectEveryIdentifierRecorded(*loaded.GetTreeRoot());
        const Bytes written = Save(loaded);
        ChemDoc again;
        try {
            Load(again, written);
        } catch (const CArchiveException& e) {
            ADD_FAILURE() << "what was written does not read back: " << e.what();
            continue;
        }
        EXPECT_EQ(Describe(*again.GetTreeRoot()), Describe(*loaded.GetTreeRoot()));
        EXPECT_EQ(Save(again).size(), written.size());
    }
}

// The tree's record read alone, not as a document: two atoms of a molecule that ends its record
// below no root hold one identifier. The root's end finds them and the record is refused; it
// was taken, and what was written from it failed to read with "unknown archive error".
TEST(DamagedDocument, DuplicateIdentifiersBelowANodeWithoutParentAreRefused)
{
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    auto* molecule = new Molecule(root);
    Atom3d* a = realistic::AddAtom(molecule, "C", "C1", Point3d(0, 0, 0));
    Atom3d* b = realistic::AddAtom(molecule, "O", "O2", Point3d(1.2f, 0, 0));
    b->SetLID(a->GetLID()); // as a damaged file would have it
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ar.SetObjectSchema(10);
        SchemaDictionaryArchive archive(ar);
        archive.AddOIDMapEntry(root->GetOID(), root->GetOID());
        root->WriteProperties(archive, root->GetOID());
    }
    Bytes bytes = out.Detach();
    DamageMoleculeParentName(bytes);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    ar.SetObjectSchema(10);
    SchemaDictionaryArchive archive(ar);
    EXPECT_THROW(Catalog::ReadProperties(archive), CArchiveException);
}

// Undo is exact: a checkpoint and a restore keep every atom's bonds in their order, also where
// an atom's bonds sit under different parents (the peptide nitrogen: its bond to the previous
// residue's carbon lives under the chain and was made first).
TEST(DocumentUndo, CheckpointsKeepEachAtomsBondOrder)
{
    ChemDoc doc;
    realistic::BuildDocument(doc);
    const std::string original = Describe(*doc.GetTreeRoot());
    ASSERT_GT(CountBonds(*doc.GetTreeRoot()), 40);

    std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    EXPECT_EQ(Describe(*checkpoint->GetTreeRoot()), original);

    // Edits, then back: twice, from the same checkpoint.
    for (int round = 0; round < 2; ++round) {
        Object* chain = doc.GetTreeRoot()->FindDescendent("A");
        ASSERT_NE(chain, nullptr);
        auto* n = static_cast<Atom*>(chain->GetChild(1)->FindDescendent("N"));
        ASSERT_NE(n, nullptr);
        n->MakeBond(static_cast<Atom*>(chain->GetChild(0)->FindDescendent("O")), Bond::Single);
        structuretest::DestroyNode(chain->GetChild(0)->FindDescendent("CB"));
        ASSERT_NE(Describe(*doc.GetTreeRoot()), original);
        EXPECT_TRUE(doc.RestoreCheckpoint(checkpoint.get()));
        EXPECT_EQ(Describe(*doc.GetTreeRoot()), original) << "round " << round;
    }
    // A checkpoint of a checkpoint, and a copy of one residue alone (its peptide bond stays
    // behind: the copy lists only what it holds).
    std::unique_ptr<ChemDoc> again = checkpoint->CreateCheckpoint();
    EXPECT_EQ(Describe(*again->GetTreeRoot()), original);
    Object* chain = doc.GetTreeRoot()->FindDescendent("A");
    TreeNode* second = nullptr;
    for (int i = 0, residues = 0; i < chain->GetNumChildren() && second == nullptr; ++i) {
        if (chain->GetChild(i)->IsA(AminoAcid::classType) && ++residues == 2)
            second = chain->GetChild(i);
    }
    ASSERT_NE(second, nullptr);
    std::unique_ptr<TreeNode> residue(second->TreeCopy());
    ASSERT_NE(residue, nullptr);
    auto* n = static_cast<const Atom*>(static_cast<Object*>(residue.get())->FindDescendent("N"));
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->GetNumBonds(), 2); // to CA and to H; the peptide bond is the chain's
    for (int i = 0; i < n->GetNumBonds(); ++i) {
        const Bond* bond = n->GetBond(i);
        EXPECT_TRUE(bond->GetAtom1() == n || bond->GetAtom2() == n);
    }
}

// Save, load and save again: the same document, in as many bytes (only object identifiers,
// which every process hands out afresh, may differ).
TEST(DocumentUndo, SaveLoadSaveKeepsTheDocument)
{
    ChemDoc doc;
    realistic::BuildDocument(doc, 5);
    const Bytes first = Save(doc);
    ChemDoc loaded;
    Load(loaded, first);
    const Bytes second = Save(loaded);
    ChemDoc again;
    Load(again, second);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(Describe(*loaded.GetTreeRoot()), Describe(*doc.GetTreeRoot()));
    EXPECT_EQ(Describe(*again.GetTreeRoot()), Describe(*doc.GetTreeRoot()));
    EXPECT_EQ(Save(again).size(), second.size());
}

// Every truncation, single-byte flips, patched counts and swapped blocks of a realistic
// document: each load ends or fails with the archive exception, promptly, and a failed load
// leaves the document it was read into as it was.
TEST(DamagedDocument, MutationsLoadOrFailCleanly)
{
    ChemDoc source;
    realistic::BuildDocument(source, 4);
    const Bytes clean = Save(source);

    ChemDoc target;
    Load(target, clean);
    const TreeRoot* rootBefore = target.GetTreeRoot();
    const int childrenBefore = rootBefore->GetNumChildren();
    const float viewBefore = target.GetViewSize();
    int loaded = 0;
    int failed = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    auto attempt = [&](const Bytes& bytes) {
        ChemDoc scratch;
        const auto start = std::chrono::steady_clock::now();
        try {
            Load(scratch, bytes);
            ++loaded;
        } catch (const CArchiveException&) {
            ++failed;
        }
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    };
    // Failed loads into the kept document: it must stay as it was.
    auto attemptInto = [&](const Bytes& bytes) {
        try {
            ChemDoc probe;
            Load(probe, bytes);
        } catch (const CArchiveException&) {
            try {
                Load(target, bytes);
                ADD_FAILURE() << "loaded the second time";
            } catch (const CArchiveException&) {
            }
            EXPECT_EQ(target.GetTreeRoot(), rootBefore);
            EXPECT_EQ(target.GetTreeRoot()->GetNumChildren(), childrenBefore);
            EXPECT_EQ(target.GetViewSize(), viewBefore);
        }
    };

    for (std::size_t keep = 0; keep < clean.size(); ++keep)
        attempt(Bytes(clean.begin(), clean.begin() + static_cast<long>(keep)));
    EXPECT_EQ(loaded, 0);

    std::mt19937 random(19);
    auto position = [&] { return std::uniform_int_distribution<std::size_t>(0, clean.size() - 1)(random); };
    for (int i = 0; i < 10000; ++i) {
        Bytes bytes = clean;
        bytes[position()] ^= static_cast<uint8_t>(1u << (random() % 8));
        attempt(bytes);
        if (i % 50 == 0)
            attemptInto(bytes);
    }
    const uint32_t counts[] = {0, 1, 0xFF, 0xFFFF, 0x7FFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 1000000};
    for (int i = 0; i < 10000; ++i) {
        Bytes bytes = clean;
        const std::size_t at = position();
        const uint32_t value = counts[random() % std::size(counts)];
        const std::size_t width = std::min<std::size_t>(random() % 2 == 0 ? 2 : 4, clean.size() - at);
        std::memcpy(bytes.data() + at, &value, width);
        attempt(bytes);
        if (i % 50 == 0)
            attemptInto(bytes);
    }
    for (int i = 0; i < 2000; ++i) {
        Bytes bytes = clean;
        const std::size_t length = 1 + random() % 64;
        const std::size_t a = position() % (clean.size() - length);
        const std::size_t b = position() % (clean.size() - length);
        std::swap_ranges(bytes.begin() + static_cast<long>(a), bytes.begin() + static_cast<long>(a + length),
                         bytes.begin() + static_cast<long>(b));
        attempt(bytes);
    }
    EXPECT_GT(failed, 10000);
    EXPECT_LT(slowest, std::chrono::seconds(1));
    std::cout << "mutations over " << clean.size() << " bytes: " << loaded << " loaded, " << failed
              << " refused, slowest " << std::chrono::duration<double, std::milli>(slowest).count() << " ms\n";
}

} // namespace Halcyne::damagetest
