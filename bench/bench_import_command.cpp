// links: dunmere
// Importing a protein the way a user does: a file on disk read through the import command and
// the importer registry (type by extension, the whole post-processing pipeline, default styles),
// on the generated proteins of GeneratedProtein.h, as PDB and as mmCIF of the same atoms.
// - ImportCommand/pdb, ImportCommand/cif: CmdImport into a document; heap bytes per atom that
//   the document holds afterwards;
// - LoadNewFile/pdb, LoadNewFile/cif: the viewer control's LoadNewFile (Qt's offscreen
//   platform); heap bytes per atom that the control holds afterwards (document, undo history
//   and display lists);
// - ImportProcess/pdb: a fresh process that does only the import command and ends (the
//   benchmark program run again on itself); wall time as the benchmark's time, and the
//   process's peak resident memory in MiB and bytes per atom. peer_gemmi_process.py gives the
//   peer's whole process (gemmi read and contacts) on the same file.
// Files are written to HALCYNE_BENCH_PDB_DIR when set (pdb_<atoms>.pdb and .cif), else to a
// temporary folder that is removed at the end.
#include "bench/ControlBench.h"
#include "bench/GeneratedProtein.h"
#include "commands/CmdImport.h"
#include "control/core/ControlModule.h"
#include "control/core/ControlSite.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "formats/MoleculeIO.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

extern char** environ;

namespace {

using namespace Halcyne;

constexpr const char* kChildVariable = "HALCYNE_BENCH_IMPORT_ONE";
constexpr const char* kReportVariable = "HALCYNE_BENCH_IMPORT_REPORT";

// Heap in use, the large blocks that malloc maps on their own included (the node slabs are).
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The child's whole life: one import command of the named file, then exit before main runs.
const bool kChild = [] {
    const char* path = std::getenv(kChildVariable);
    if (path == nullptr)
        return false;
    MoleculeIO io;
    RegisterFormats(io);
    ChemDoc doc;
    CmdImport command(io, path, CmdImport::LoadMolecule, true);
    const bool ok = command.Do(&doc);
    // The process's own peak: the rusage of a spawned child also counts the parent's memory
    // that it shared until exec.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            if (const char* report = std::getenv(kReportVariable))
                std::ofstream(report) << std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    _exit(ok && doc.GetTreeRoot()->GetNumChildren() > 0 ? 0 : 1);
}();

const std::string& Folder()
{
    static QTemporaryDir temporary;
    static const std::string folder = [] {
        const char* dir = std::getenv("HALCYNE_BENCH_PDB_DIR");
        return std::string(dir != nullptr && *dir != '\0' ? dir : temporary.path().toStdString());
    }();
    return folder;
}

// The generated file of that many atoms in that form ("pdb" or "cif"), written once.
std::string FileOf(long atoms, const std::string& form)
{
    static std::map<std::pair<long, std::string>, std::string> made;
    const auto key = std::make_pair(atoms, form);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    const std::string path = Folder() + "/pdb_" + std::to_string(atoms) + "." + form;
    const std::string pdbText = benchdata::MakePDB(atoms);
    std::ofstream(path, std::ios::binary) << (form == "pdb" ? pdbText : benchdata::PdbAsMmCIF(pdbText));
    made.emplace(key, path);
    return path;
}

long AtomsOf(const ChemDoc& doc)
{
    long atoms = 0;
    std::vector<const TreeNode*> stack{doc.GetTreeRoot()};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetNumChildren(); ++i) {
            const TreeNode* child = node->GetChild(i);
            if (child->IsA(Atom::classType))
                ++atoms;
            stack.push_back(child);
        }
    }
    return atoms;
}

void Count(benchmark::State& state, long atoms, double heap)
{
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["heap B/atom"] = heap / static_cast<double>(atoms);
    state.SetComplexityN(atoms);
}

void ImportCommand(benchmark::State& state, const std::string& form)
{
    const long atoms = state.range(0);
    const std::string path = FileOf(atoms, form);
    MoleculeIO io;
    RegisterFormats(io);
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<ChemDoc>();
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        CmdImport command(io, path.c_str(), CmdImport::LoadMolecule, true);
        if (!command.Do(doc.get()) || AtomsOf(*doc) != atoms) {
            state.SkipWithError("the import failed or lost atoms");
            break;
        }
        state.PauseTiming();
        heap = static_cast<double>(HeapInUse() - before);
        doc.reset();
        state.ResumeTiming();
    }
    Count(state, atoms, heap);
}
BENCHMARK_CAPTURE(ImportCommand, pdb, std::string("pdb"))->Name("ImportCommand/pdb")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ImportCommand, cif, std::string("cif"))->Name("ImportCommand/cif")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

using controlbench::Application;
using controlbench::QuietSite;

void LoadNewFile(benchmark::State& state, const std::string& form)
{
    Application();
    const long atoms = state.range(0);
    const std::string path = FileOf(atoms, form);
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QuietSite site;
        auto control = std::make_unique<CqvxVeskCtrl>();
        control->SetSite(&site);
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        if (control->LoadNewFile(path) != 0 || site.messages != 0 || AtomsOf(control->GetDoc()) != atoms) {
            state.SkipWithError("the load failed or lost atoms");
            break;
        }
        state.PauseTiming();
        heap = static_cast<double>(HeapInUse() - before);
        control.reset();
        state.ResumeTiming();
    }
    Count(state, atoms, heap);
}
BENCHMARK_CAPTURE(LoadNewFile, pdb, std::string("pdb"))->Name("LoadNewFile/pdb")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(LoadNewFile, cif, std::string("cif"))->Name("LoadNewFile/cif")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImportProcess(benchmark::State& state, const std::string& form)
{
    const long atoms = state.range(0);
    const std::string path = FileOf(atoms, form);
    const std::string variable = std::string(kChildVariable) + "=" + path;
    const std::string reportPath = Folder() + "/peak_" + std::to_string(atoms);
    const std::string report = std::string(kReportVariable) + "=" + reportPath;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(const_cast<char*>(report.c_str()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    double peak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, self, nullptr, nullptr, argv, env.data()) != 0) {
            state.SkipWithError("could not start the child");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child's import failed");
            break;
        }
        state.SetIterationTime(seconds);
        long kib = 0;
        std::ifstream(reportPath) >> kib;
        std::filesystem::remove(reportPath);
        peak = static_cast<double>(kib) * 1024.0;
    }
    state.counters["peak MiB"] = peak / (1024.0 * 1024.0);
    state.counters["peak B/atom"] = peak / static_cast<double>(atoms);
    state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms), benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(atoms);
}
BENCHMARK_CAPTURE(ImportProcess, pdb, std::string("pdb"))->Name("ImportProcess/pdb")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
