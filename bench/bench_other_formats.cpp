// links: corlith
// The Vantor2 and Merrow readers and the two scene writers at scale, on generated data:
// - ImportZEL/read: a version-3 crystal (P-1, a 10 x 10 x 10 cell per 1000 atoms) whose every
//   tenth atom has its inversion image in the file, bonded in chains, read and linked and its
//   display built, without the post-processing pipeline;
// - ImportMerrow/read: a version-98 file of alanine residues (ten atoms each) in one segment,
//   bonded from the residue templates, without the pipeline;
// - ExportPOVRay, ExportVRML: a mesh of 10^6 coloured triangles written to /dev/null.
// Sizes 10^4 to 10^6 atoms; counters: atoms (triangles) per second and heap bytes per atom.
#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ExportPOVRay.h"
#include "formats/ExportVRML.h"
#include "formats/ImportMerrow.h"
#include "formats/ImportZEL.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

// The empty override makes Import end with the reader's own work, so the pipeline's cost stays out
// of the figures.
class ZelReader : public ImportZEL {
public:
    void PostProcess(Object*) override {}
};

class MerrowReader : public ImportMerrow {
public:
    void PostProcess(Object*) override {}
};

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Objects are numbered through the whole text: the model is 1, then come the atoms, the images and
// the bonds. For 10000 atoms that is 2 to 9001, 9002 to 10001, and bonds from 10002 up. References
// use these numbers, while Id is one less.
std::string ZelCrystal(int atoms)
{
    // The cube's edge grows with the cube root of the count, which keeps the density the same at
    // each size: 1000 atoms give 10, 8000 give 20.
    const double edge = 10.0 * std::cbrt(atoms / 1000.0);
    std::string text = "# ZEL VANTOR2 DataModel File Version 3 1\n(1 Model\n  (A C Label \"Crystal\")\n";
    text += FormatText("  (A D A3 (%g 0 0))\n  (A D B3 (0 %g 0))\n  (A D C3 (0 0 %g))\n", edge, edge, edge);
    text += "  (A C SpaceGroup \"2 1\")\n  (A I PeriodicType 100)\n";
    const int images = atoms / 10;
    const int own = atoms - images;
    for (int i = 0; i < own; ++i) {
        // Fractional parts of multiples of a constant spread the atoms over the cell without a
        // random generator, so each run reads the same text. With edge 10, atom 2 has x = 0.236068
        // * 10, written as 2.3607.
        const double x = std::fmod(i * 0.618034, 1.0) * edge;
        const double y = std::fmod(i * 0.414214, 1.0) * edge;
        const double z = std::fmod(i * 0.732051, 1.0) * edge;
        text += FormatText("(%d Atom\n  (A C ACL \"6 C\")\n  (A D XYZ (%.4f %.4f %.4f))\n  (A I Id %d)\n", i + 2, x, y, z,
                           i + 1);
        // Only the first tenth of the written atoms names an image; the number is that of the
        // object which the next loop writes for the same i.
        if (i < images)
            text += FormatText("  (A O SymChildren (%d))\n", own + i + 2);
        text += ")\n";
    }
    // Images carry no coordinates of their own, only the symmetry type and an Id that continues
    // the count.
    for (int i = 0; i < images; ++i)
        text += FormatText("(%d Atom\n  (A C SymType \"Symmetric\")\n  (A I Id %d)\n)\n", own + i + 2, own + i + 1);
    // Chains are ten atoms long: i = 9 gets no bond to i = 10. The loop stops one short of own, so
    // no bond reaches into the images.
    for (int i = 0; i + 1 < own; ++i) {
        if (i % 10 != 9)
            text += FormatText("(%d Bond\n  (A O Atom1 %d)\n  (A O Atom2 %d)\n)\n", atoms + i + 2, i + 2, i + 3);
    }
    // The last parenthesis closes the model opened in the first line.
    return text + ")\n";
}

void ImportZELRead(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    // Made once, outside the loop, so that formatting the text isn't timed; it also has to outlive
    // the memory file that reads from it.
    const std::string text = ZelCrystal(atoms);
    std::size_t heap = 0;
    for (auto _ : state) {
        CMemFile file(text.data(), text.size());
        CArchive ar(&file, CArchive::load);
        ChemDoc doc;
        // Taken once the archive and the empty document exist, so their own memory isn't counted.
        // The second reading comes while the document still holds the atoms.
        const std::size_t before = HeapInUse();
        ZelReader reader;
        benchmark::DoNotOptimize(reader.Import(ar, doc.GetTreeRoot()));
        heap = HeapInUse() - before;
    }
    state.counters["atoms_per_s"] = benchmark::Counter(atoms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_atom"] = static_cast<double>(heap) / atoms;
    state.SetComplexityN(atoms);
}
BENCHMARK(ImportZELRead)->Name("ImportZEL/read")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Most significant byte first, whatever the host's order: 226 becomes 00 00 00 E2.
void Be32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The marker that ends one record and the one that begins the next. Both are zero here, not the
// record's length.
void Marker(std::string& s)
{
    Be32(s, 0);
    Be32(s, 0);
}

// Copies the bits instead of converting the value: 1.0f is written as 3F 80 00 00.
void BeReal(std::string& s, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Be32(s, bits);
}

// The count is rounded down to whole residues of ten atoms. The three tables share one index, so
// an atom must keep the same row in each. After the header the data lie in columns, one record per
// property, and their order must stay as it is.
std::string MerrowPeptide(int atoms)
{
    static const char* const kNames[10] = {"N", "CA", "C", "O", "CB", "H", "HA", "HB1", "HB2", "HB3"};
    static const int kTypes[10] = {30, 10, 10, 40, 10, 1, 1, 1, 1, 1};
    static const double kOffsets[10][3] = {{0, 0, 0},     {1.46, 0, 0},   {2.0, 1.42, 0},  {1.25, 2.39, 0},
                                           {1.98, -0.76, -1.2}, {-0.4, -0.9, 0}, {1.8, -0.5, 0.9}, {3.0, -0.6, -1.2},
                                           {1.6, -0.3, -2.1}, {1.6, -1.8, -1.1}};
    const int residues = atoms / 10;
    std::string s;
    Be32(s, 226);
    Be32(s, 1);
    Be32(s, static_cast<uint32_t>(residues));
    Be32(s, static_cast<uint32_t>(residues * 10));
    s += "MERROWR98 ";
    s += std::string(200, '\0');
    Be32(s, 0); // the marker before the one text record, of 3 bytes
    Be32(s, 3);
    s += "END";
    Marker(s);
    s += "PROT";
    for (int k = 0; k < 2; ++k) {
        Marker(s);
        Be32(s, 0);
    }
    Marker(s);
    // Each number takes exactly six characters. The remainder keeps it to five digits; at a
    // million atoms the last residue is 99999, so nothing wraps yet.
    for (int r = 0; r < residues; ++r)
        s += FormatText("%6d", r % 100000);
    Marker(s);
    for (int r = 0; r < residues; ++r)
        s += "ALA ";
    for (int k = 0; k < 3; ++k) {
        Marker(s);
        for (int r = 0; r < residues; ++r)
            Be32(s, k == 2 ? 1 : 0);
    }
    for (int k = 0; k < 4; ++k) {
        Marker(s);
        for (int r = 0; r < residues; ++r)
            BeReal(s, 0);
    }
    // One record each for x, y and z. Residues stand on a grid of 100 by 100 per layer: residue
    // 12345 is moved by 3.8 * 45 = 171, 4.0 * 23 = 92 and 5.0 * 1 = 5.
    for (int k = 0; k < 3; ++k) {
        Marker(s);
        for (int r = 0; r < residues; ++r)
            for (int a = 0; a < 10; ++a)
                BeReal(s, static_cast<float>(kOffsets[a][k] + (k == 0 ? 3.8 * (r % 100) : k == 1 ? 4.0 * (r / 100 % 100) : 5.0 * (r / 10000))));
    }
    Marker(s);
    // Names are padded on the right to six characters, since no separator stands between them.
    for (int r = 0; r < residues; ++r)
        for (int a = 0; a < 10; ++a)
            s += FormatText("%-6s", kNames[a]);
    // Residue numbers per atom count from 1, unlike the column of residue labels above, which
    // starts at 0.
    Marker(s);
    for (int r = 0; r < residues; ++r)
        for (int a = 0; a < 10; ++a)
            Be32(s, static_cast<uint32_t>(r + 1));
    Marker(s);
    for (int r = 0; r < residues; ++r)
        for (int a = 0; a < 10; ++a)
            Be32(s, static_cast<uint32_t>(kTypes[a]));
    Marker(s);
    for (int i = 0; i < residues * 10; ++i)
        BeReal(s, 0.1f);
    // A single marker, as no record follows the last one.
    Be32(s, 0);
    return s;
}

void ImportMerrowRead(benchmark::State& state)
{
    const int atoms = static_cast<int>(state.range(0));
    const std::string bytes = MerrowPeptide(atoms);
    std::size_t heap = 0;
    for (auto _ : state) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        ChemDoc doc;
        const std::size_t before = HeapInUse();
        MerrowReader reader;
        // A refused file would otherwise show up as a very fast read.
        if (!reader.Import(ar, doc.GetTreeRoot()))
            state.SkipWithError("the generated file was refused");
        heap = HeapInUse() - before;
    }
    state.counters["atoms_per_s"] = benchmark::Counter(atoms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_atom"] = static_cast<double>(heap) / atoms;
    state.SetComplexityN(atoms);
}
BENCHMARK(ImportMerrowRead)->Name("ImportMerrow/read")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A sheet of 10^6 triangles in a rainbow of vertex colours.
void FillMesh(DisplayList3D& list, int triangles)
{
    // Two triangles per square; the added one makes up for the root being cut down. For 10^6
    // triangles, 707 + 1 = 708 squares a side give room for 1002528.
    const int side = static_cast<int>(std::sqrt(triangles / 2.0)) + 1;
    TriangleMeshPrimitive::VertexArray vertices;
    TriangleMeshPrimitive::TriangleArray faces;
    vertices.reserve(static_cast<std::size_t>((side + 1) * (side + 1)));
    for (int j = 0; j <= side; ++j)
        for (int i = 0; i <= side; ++i)
            vertices.emplace_back(Point3d(i * 0.1, j * 0.1, std::sin(i * 0.05) * std::cos(j * 0.05)), Point3d(0, 0, 1),
                                  Color(static_cast<float>(i % 256) / 255.0f, static_cast<float>(j % 256) / 255.0f, 0.5f));
    // Both loops stop once enough triangles exist. They are added in pairs, so an even count is
    // met exactly.
    for (int j = 0; j < side && static_cast<int>(faces.size()) < triangles; ++j)
        for (int i = 0; i < side && static_cast<int>(faces.size()) < triangles; ++i) {
            // A row has side + 1 vertices. With side 2, the square at i = 1, j = 1 has a = 4 and
            // gives (4, 5, 7) and (5, 8, 7), both wound the same way.
            const int a = j * (side + 1) + i;
            faces.emplace_back(a, a + 1, a + side + 1);
            faces.emplace_back(a + 1, a + side + 2, a + side + 1);
        }
    list.Add(TriangleMeshPrimitive(vertices, faces, 1));
}

template <class Writer>
class MeshWriter : public Writer {
public:
    // Only a reference is kept, so the list must outlive the writer.
    explicit MeshWriter(const DisplayList3D& list) : m_list(list) {}

protected:
    // Puts the prepared mesh in place of the list handed in, so exporting an empty document still
    // writes all triangles. The qualified call reaches the real writer and not this override
    // again.
    void Render(const DisplayList3D&) override { Writer::Render(m_list); }

private:
    const DisplayList3D& m_list;
};

template <class Writer>
void ExportMesh(benchmark::State& state)
{
    const int triangles = static_cast<int>(state.range(0));
    DisplayList3D list;
    FillMesh(list, triangles);
    for (auto _ : state) {
        CFile file;
        if (!file.Open("/dev/null", CFile::modeCreate | CFile::modeWrite)) {
            state.SkipWithError("cannot open /dev/null");
            break;
        }
        CArchive ar(&file, CArchive::store);
        ChemDoc doc;
        MeshWriter<Writer> writer(list);
        writer.Export(ar, doc.GetTreeRoot());
        // Closed inside the loop, while the file is still open, so that any last write falls
        // within the timed pass.
        ar.Close();
    }
    state.counters["triangles_per_s"] = benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
}
// A single size, so no growth is fitted here, unlike for the readers.
BENCHMARK(ExportMesh<ExportPOVRay>)->Name("ExportPOVRay")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportMesh<ExportVRML>)->Name("ExportVRML")->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
