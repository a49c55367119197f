// Shared pieces of the program's tests (see HostTestSupport.h).
#include "HostTestSupport.h"

#include "host/engine/TextFile.h"

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace LodrixTest {

namespace fs = std::filesystem;

namespace {

// Empty until UsePrivateEnvironment() assigns it. The reference lets that function set the value
// which PrivateTempRoot() later hands out.
fs::path& Root()
{
    static fs::path root;
    return root;
}

}  // namespace

// Call this before anything that reads these variables, above all QSettings and the temporary
// folder lookup; otherwise tests would work in the user's own folders.
void UsePrivateEnvironment()
{
    // The system's temporary folder is looked up before TMPDIR is replaced below. mkdtemp() then
    // overwrites the XXXXXX in this string with the unique name.
    std::string pattern = (fs::temp_directory_path() / "lodrix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a test folder");
    Root() = pattern;
    fs::create_directories(Root() / "tmp");
    fs::create_directories(Root() / "config");
    fs::create_directories(Root() / "runtime");
    // A runtime folder has to be accessible to its owner alone (mode 0700), which
    // create_directories() does not ensure.
    fs::permissions(Root() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (Root() / "runtime").c_str(), 1);
    setenv("TMPDIR", (Root() / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root() / "config").c_str(), 1);
    setenv("LODRIX_FAKE_CONTROL_LOG", (Root() / "control.log").c_str(), 1);
}

fs::path PrivateTempRoot()
{
    return Root();
}

Lodrix::ControlLibrary& FakeControlLibrary()
{
    // Opened, registered and started once, on first use, then shared by all windows of the
    // process. If opening throws, the static stays unset and the next call tries again.
    static std::unique_ptr<Lodrix::ControlLibrary> library = [] {
        // LODRIX_CONTROL_LIBRARY runs the same tests against another control library.
        const char* chosen = std::getenv("LODRIX_CONTROL_LIBRARY");
        std::string error;
        auto opened = Lodrix::ControlLibrary::Open(chosen != nullptr ? chosen : LODRIX_FAKE_CONTROL, &error);
        if (!opened)
            throw std::runtime_error(error);
        opened->RegisterAndStart();
        return opened;
    }();
    return *library;
}

bool UsesStandInControl()
{
    const char* chosen = std::getenv("LODRIX_CONTROL_LIBRARY");
    return chosen == nullptr || std::string(chosen) == LODRIX_FAKE_CONTROL;
}

fs::path WriteFixture(const fs::path& folder, const std::string& name, const std::string& text)
{
    fs::create_directories(folder);
    const fs::path path = folder / name;
    // Binary mode keeps line ends as given. The temporary stream closes at the end of this
    // statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Hands back the text alone. A test for which a missing file matters has to check that separately.
std::string ReadFile(const fs::path& path)
{
    std::string text;
    Lodrix::ReadTextFile(path.string(), text);
    return text;
}

// A missing folder gives an empty list. Directory order is unspecified, so the names are sorted to
// be comparable with a fixed list.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Clears every setting stored under this name, not just the language, so XDG_CONFIG_HOME must
// already point to the private folder.
void ClearLanguageSetting()
{
    QSettings("Lodrix", "Lodrix").clear();
}

ScriptedWindow MakeWindow()
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    ScriptedWindow made;
    // The pointer and the record are taken before the move, after which `prompts` is null. The
    // window owns the prompts, so made.prompts is valid only as long as the window lives.
    made.prompts = prompts.get();
    made.record = prompts->record;
    made.window = std::make_unique<Lodrix::MainDialog>(FakeControlLibrary(), std::move(prompts));
    return made;
}

FullDisk::FullDisk(const fs::path& folder, const std::string& fileName, const std::string& text)
    : m_folder(folder), m_fileName(fileName)
{
    fs::create_directories(folder);
    // Mounting needs privileges. If it fails, m_mounted keeps its value and neither the test's
    // file nor the filler is written.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        return;
    m_mounted = true;
    // Written before the filler, while there is still room for it.
    std::ofstream(File(), std::ios::binary) << text;
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<char> block(4096, 'x');
    // Each size is written until a write falls short, then halved: 4096, 2048, down to 1. This
    // also uses up the last bytes that a full block would not fit into.
    for (std::size_t size = block.size(); fd >= 0 && size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    if (fd >= 0)
        ::close(fd);
}

FullDisk::~FullDisk()
{
    // MNT_DETACH lets the unmount succeed even while a file in the folder is still open. The
    // folder is removed afterwards, with an error code so that the destructor does not throw.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove(m_folder, ignored);
}

// Walks through structures of a count line, a title line and that many atom lines, and returns the
// counts as stated. Two waters in a row give {3, 3}. Blank lines between structures are skipped,
// and a line that does not start with a positive number ends the walk.
std::vector<int> XyzStructureSizes(const std::string& xyz)
{
    std::vector<int> sizes;
    std::istringstream in(xyz);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const int n = std::atoi(line.c_str());
        if (n <= 0)
            break;
        sizes.push_back(n);
        std::getline(in, line);
        for (int i = 0; i < n && std::getline(in, line); ++i) {
        }
    }
    return sizes;
}

}  // namespace LodrixTest
