// links: dunmere
// The viewer control's LoadNewFile step by step and as a whole, on Debian pymol-data's 1tii.pdb
// tiled to the size (TiledPdb.h) and on the generated protein (GeneratedProtein.h):
// - LoadNewFileStep/<step>/<input>/<atoms>: each step of a load into a control that already
//   holds the same file (select all, delete, read, post-processing, checkpoint, view fit, first
//   display list), and select all and delete on an empty control; the steps of one load are
//   timed once and each reported as its own row. The checkpoint row gives its stored bytes per
//   atom, the display row the heap the control then holds per atom;
// - LoadNewFile/<input>/<atoms>: the dispatch call LoadNewFile (DISPID 68) into a fresh
//   control, as a container makes it; the heap the control holds afterwards per atom;
// - Process/<what>/<input>/<atoms>: a fresh process that makes a control and calls LoadNewFile
//   through the dispatch call, then builds the first display list ("loadnewfile"), or that only
//   runs the import command on a document ("import"), each iteration followed in turn by the C++
//   peer (peer_gemmi_contacts: gemmi reads the file, fills a neighbour search and finds the
//   contacts within 2 A); wall times, peak resident memory and their ratios to the peer's (times
//   over all iterations), the heap held after the load or the import command per atom, and for
//   a load the peak before the first display list;
// - TwentyLoads/1tii/<atoms>: in a fresh process, twenty LoadNewFile calls in turn of the same
//   file into one control (the history keeps the last loads undoable); resident memory after
//   the first load and the most above it after a later one.
// Files are written to HALCYNE_BENCH_PDB_DIR when set, else to a temporary folder.
#include "bench/ControlBench.h"
#include "bench/GeneratedProtein.h"
#include "bench/TiledPdb.h"
#include "commands/CmdImport.h"
#include "control/api/ViewerControlAbi.h"
#include "control/core/ControlModule.h"
#include "control/core/ControlSite.h"
#include "control/core/VeskControl.h"
#include "control/core/Variant.h"
#include "control/dispatch/DispatchTable.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportPDB.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

extern char** environ;

namespace {

using namespace Halcyne;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "HALCYNE_BENCH_LOAD_CHILD";
constexpr const char* kChildFileVariable = "HALCYNE_BENCH_LOAD_FILE";
constexpr const char* kReportVariable = "HALCYNE_BENCH_LOAD_REPORT";

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Heap in use, the large blocks that malloc maps on their own included.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A line of /proc/self/status in bytes ("VmHWM:", "VmRSS:").
double StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return 1024.0 * static_cast<double>(std::strtol(line.c_str() + std::strlen(key), nullptr, 10));
    return 0;
}

using controlbench::Application;
using controlbench::QuietSite;

// LoadNewFile through the dispatch table, as the container's DunmereInvoke reaches it.
bool DispatchLoadNewFile(CqvxVeskCtrl& control, const std::string& path)
{
    Variant result;
    const Variant argument = Variant::FromString(path);
    return Invoke(control, 68, InvokeKind::Method, {&argument, 1}, result) == kDunmereOk && result.intValue == 0;
}

// The child's whole life, before main runs: one load or one import, a report, exit.
const bool kChild = [] {
    const char* what = std::getenv(kChildVariable);
    const char* path = std::getenv(kChildFileVariable);
    if (what == nullptr || path == nullptr)
        return false;
    bool ok = false;
    double heap = 0;
    double loadPeak = 0;
    double teardown = 0; // the document's destruction, which the process's wall time includes
    if (std::string(what) == "twenty") {
        // Resident memory after the first load, and the most after any later one.
        Application();
        QuietSite site;
        CqvxVeskCtrl control;
        control.SetSite(&site);
        ok = true;
        for (int i = 0; i < 20 && ok; ++i) {
            ok = DispatchLoadNewFile(control, path) && site.messages == 0;
            const double rss = StatusBytes("VmRSS:");
            if (i == 0)
                heap = rss;
            loadPeak = std::max(loadPeak, rss);
        }
    } else if (std::string(what) == "import") {
        MoleculeIO io;
        RegisterFormats(io);
        auto doc = std::make_unique<ChemDoc>();
        const double before = HeapInUse();
        CmdImport command(io, path, CmdImport::LoadMolecule, true);
        ok = command.Do(doc.get()) && doc->GetTreeRoot()->GetNumChildren() > 0;
        heap = HeapInUse() - before;
        const auto start = Clock::now();
        doc.reset();
        teardown = Seconds(start);
    } else {
        Application();
        QuietSite site;
        auto control = std::make_unique<CqvxVeskCtrl>();
        control->SetSite(&site);
        const double before = HeapInUse();
        ok = DispatchLoadNewFile(*control, path) && site.messages == 0;
        heap = HeapInUse() - before;
        loadPeak = StatusBytes("VmHWM:");
        ok = ok && !control->GetListInUse().IsEmpty();
        const auto start = Clock::now();
        control.reset();
        teardown = Seconds(start);
    }
    if (const char* report = std::getenv(kReportVariable))
        std::ofstream(report) << StatusBytes("VmHWM:") << " " << heap << " " << loadPeak << " " << teardown;
    _exit(ok ? 0 : 1);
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

struct Input {
    std::string path;
    long atoms = 0;
};

// The file of about that many atoms ("1tii" tiled, or "generated"), written once; an empty
// path when pymol-data's entry is not installed.
const Input& InputOf(const std::string& kind, long atoms)
{
    static std::map<std::pair<std::string, long>, Input> made;
    const auto key = std::make_pair(kind, atoms);
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    Input input;
    std::string text;
    if (kind == "1tii") {
        benchdata::TiledPdb tiled = benchdata::TilePDB(benchdata::kPymol1tii, atoms);
        text = std::move(tiled.text);
        input.atoms = tiled.atoms;
    } else {
        text = benchdata::MakePDB(atoms);
        input.atoms = atoms;
    }
    if (!text.empty()) {
        input.path = Folder() + "/" + kind + "_" + std::to_string(atoms) + ".pdb";
        std::ofstream(input.path, std::ios::binary) << text;
    }
    return made.emplace(key, input).first->second;
}

class NoPostProcessPDB : public ImportPDB {
public:
    void PostProcess(Object*) override {}
};

// The steps of one load, timed once per input.
struct Steps {
    std::map<std::string, double> seconds;
    double checkpointBytesPerAtom = 0;
    double heapPerAtom = 0;
    bool ok = false;
};

const char* const kStepNames[] = {"select_empty", "delete_empty", "select", "delete", "read",
                                  "postprocess", "checkpoint", "fit", "display"};

const Steps& StepsOf(const std::string& kind, long atoms)
{
    static std::map<std::pair<std::string, long>, Steps> measured;
    const auto key = std::make_pair(kind, atoms);
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    Steps steps;
    const Input& input = InputOf(kind, atoms);
    Application();
    if (!input.path.empty()) {
        QuietSite site;
        auto control = std::make_unique<CqvxVeskCtrl>();
        control->SetSite(&site);
        auto start = Clock::now();
        control->SelectAll();
        steps.seconds["select_empty"] = Seconds(start);
        start = Clock::now();
        control->Delete();
        steps.seconds["delete_empty"] = Seconds(start);
        steps.ok = control->LoadNewFile(input.path) == 0;

        start = Clock::now();
        control->SelectAll();
        steps.seconds["select"] = Seconds(start);
        start = Clock::now();
        control->Delete();
        steps.seconds["delete"] = Seconds(start);
        malloc_trim(0);
        const double emptied = HeapInUse();

        ChemDoc& doc = control->GetDoc();
        ChemDoc temporary;
        start = Clock::now();
        {
            // Read from the file through an archive of the import command's buffer size, as
            // the load reads it; no copy of the whole text first.
            CFile file;
            file.OpenInputOrThrow(input.path);
            CArchive ar(&file, CArchive::load, 4096);
            NoPostProcessPDB().Import(ar, temporary.GetTreeRoot());
        }
        steps.seconds["read"] = Seconds(start);
        start = Clock::now();
        ImportPDB().PostProcess(temporary.GetTreeRoot());
        temporary.GetTreeRoot()->MoveChildrenTo(doc.GetTreeRoot());
        steps.seconds["postprocess"] = Seconds(start);
        start = Clock::now();
        const std::unique_ptr<CDocumentCheckpoint> checkpoint = CDocumentCheckpoint::Take(doc);
        steps.seconds["checkpoint"] = Seconds(start);
        steps.checkpointBytesPerAtom =
            checkpoint != nullptr ? static_cast<double>(checkpoint->GetHeldBytes()) / static_cast<double>(input.atoms) : 0;
        start = Clock::now();
        doc.FitToScreen(false);
        steps.seconds["fit"] = Seconds(start);
        start = Clock::now();
        DisplayList3D list;
        list.SetRenderMode(DisplayList3D::Normal);
        doc.Display(list, false);
        steps.seconds["display"] = Seconds(start);
        steps.ok = steps.ok && !list.IsEmpty() && site.messages == 0;
        steps.heapPerAtom = (HeapInUse() - emptied) / static_cast<double>(input.atoms);
    }
    return measured.emplace(key, steps).first->second;
}

void LoadNewFileStep(benchmark::State& state, const std::string& step, const std::string& kind)
{
    const long atoms = state.range(0);
    const Steps& steps = StepsOf(kind, atoms);
    if (!steps.ok) {
        state.SkipWithError(InputOf(kind, atoms).path.empty() ? "pymol-data's 1tii.pdb is not installed"
                                                              : "the load failed");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(steps.seconds.at(step));
    const double made = static_cast<double>(InputOf(kind, atoms).atoms);
    state.counters["atoms"] = made;
    state.counters["ns/atom"] = steps.seconds.at(step) * 1e9 / made;
    if (step == "checkpoint")
        state.counters["stored B/atom"] = steps.checkpointBytesPerAtom;
    if (step == "display")
        state.counters["heap B/atom"] = steps.heapPerAtom;
}

void LoadNewFile(benchmark::State& state, const std::string& kind)
{
    Application();
    const long atoms = state.range(0);
    const Input& input = InputOf(kind, atoms);
    if (input.path.empty()) {
        state.SkipWithError("pymol-data's 1tii.pdb is not installed");
        return;
    }
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QuietSite site;
        auto control = std::make_unique<CqvxVeskCtrl>();
        control->SetSite(&site);
        malloc_trim(0);
        const double before = HeapInUse();
        state.ResumeTiming();
        if (!DispatchLoadNewFile(*control, input.path) || site.messages != 0) {
            state.SkipWithError("the load failed");
            break;
        }
        state.PauseTiming();
        heap = HeapInUse() - before;
        control.reset();
        state.ResumeTiming();
    }
    state.counters["atoms"] = static_cast<double>(input.atoms);
    state.counters["heap B/atom"] = heap / static_cast<double>(input.atoms);
}

struct ChildRun {
    double seconds = 0;
    double peak = 0;
    double heap = 0;
    double loadPeak = 0; // before the first display list
    double teardown = 0;
    bool ok = false;
};

// Runs the program (itself in child mode, or the peer) and waits for it.
ChildRun Spawn(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& variables, const std::string& reportPath)
{
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    for (const std::string& v : variables)
        env.push_back(const_cast<char*>(v.c_str()));
    env.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildRun run;
    const auto start = Clock::now();
    pid_t child = 0;
    const bool started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return run;
    int status = 0;
    waitpid(child, &status, 0);
    run.seconds = Seconds(start);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void Process(benchmark::State& state, const std::string& what, const std::string& kind)
{
    const long atoms = state.range(0);
    const Input& input = InputOf(kind, atoms);
    if (input.path.empty()) {
        state.SkipWithError("pymol-data's 1tii.pdb is not installed");
        return;
    }
    const std::string reportPath = Folder() + "/report_" + what;
    const std::string peerOut = Folder() + "/peer_out";
    const std::string nothing = Folder() + "/child_out";
    ChildRun ours, peer;
    double oursTotal = 0, peerTotal = 0, teardownTotal = 0;
    for (auto _ : state) {
        ours = Spawn("/proc/self/exe", {},
                     {std::string(kChildVariable) + "=" + what, std::string(kChildFileVariable) + "=" + input.path,
                      std::string(kReportVariable) + "=" + reportPath},
                     nothing);
        if (!ours.ok) {
            state.SkipWithError("the child's load failed");
            break;
        }
        std::ifstream(reportPath) >> ours.peak >> ours.heap >> ours.loadPeak >> ours.teardown;
        state.SetIterationTime(ours.seconds);
        oursTotal += ours.seconds;
        teardownTotal += ours.teardown;
        if (what == "twenty")
            continue;
#ifdef HALCYNE_PEER_GEMMI
        peer = Spawn(HALCYNE_PEER_GEMMI, {input.path}, {}, peerOut);
        std::ifstream out(peerOut);
        const std::string line((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        if (const std::size_t at = line.find("peak "); at != std::string::npos)
            peer.peak = 1024.0 * std::strtod(line.c_str() + at + 5, nullptr);
        peerTotal += peer.seconds;
#endif
    }
    const double made = static_cast<double>(input.atoms);
    state.counters["atoms"] = made;
    if (what == "twenty") {
        state.counters["first MB"] = ours.heap / 1e6;
        state.counters["above first MB"] = (ours.loadPeak - ours.heap) / 1e6;
        return;
    }
    state.counters["teardown s"] = teardownTotal / static_cast<double>(state.iterations());
    state.counters["peak MiB"] = ours.peak / (1024.0 * 1024.0);
    state.counters["peak B/atom"] = ours.peak / made;
    state.counters["heap B/atom"] = ours.heap / made;
    if (what == "loadnewfile")
        state.counters["peak before display MiB"] = ours.loadPeak / (1024.0 * 1024.0);
    if (peer.ok) {
        state.counters["gemmi s"] = peerTotal / static_cast<double>(state.iterations());
        state.counters["gemmi peak MiB"] = peer.peak / (1024.0 * 1024.0);
        state.counters["time x gemmi"] = oursTotal / peerTotal;
        state.counters["peak x gemmi"] = peer.peak > 0 ? ours.peak / peer.peak : 0;
    }
}

void RegisterAll()
{
    for (const char* kind : {"1tii", "generated"}) {
        for (const char* step : kStepNames)
            benchmark::RegisterBenchmark((std::string("LoadNewFileStep/") + step + "/" + kind).c_str(),
                                         [step, kind](benchmark::State& s) { LoadNewFileStep(s, step, kind); })
                ->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    for (const char* kind : {"1tii", "generated"})
        benchmark::RegisterBenchmark((std::string("LoadNewFile/") + kind).c_str(),
                                     [kind](benchmark::State& s) { LoadNewFile(s, kind); })
            ->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (const char* what : {"loadnewfile", "import"})
        for (const char* kind : {"1tii", "generated"})
            benchmark::RegisterBenchmark((std::string("Process/") + what + "/" + kind).c_str(),
                                         [what, kind](benchmark::State& s) { Process(s, what, kind); })
                ->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TwentyLoads/1tii", [](benchmark::State& s) { Process(s, "twenty", "1tii"); })
        ->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (RegisterAll(), true);

} // namespace
