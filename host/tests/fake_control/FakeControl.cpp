// A stand-in for the viewer control library with the same C entry points, for testing the host
// without the real control. Its document is a list of structures read from XYZ (every structure)
// or PDB (ATOM/HETATM records); it writes them back as XYZ or PDB. Other extensions and type words
// fail with SCODE 1. Each call is appended to the file named by LODRIX_FAKE_CONTROL_LOG, if set.
#include "control/api/ViewerControlAbi.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The element is kept as the text that was read, without a check against known symbols, and the
// coordinates go from reader to writer without conversion.
struct FakeAtom {
    std::string element;
    double x, y, z;
};
// The comment is filled from XYZ input and stays empty for PDB input, so a PDB document saved as
// XYZ gets a blank second line, which the format needs there.
struct FakeStructure {
    std::string comment;
    std::vector<FakeAtom> atoms;
};

// The variable is looked up on each call and the file is opened, appended to and closed again, so
// a line is written out before the logged call goes on.
void Log(const std::string& line)
{
    if (const char* path = std::getenv("LODRIX_FAKE_CONTROL_LOG")) {
        std::ofstream out(path, std::ios::app);
        out << line << '\n';
    }
}

std::string Lower(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a signed char holds
    // for non-ASCII bytes.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ExtensionOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name: "/a.b/file" has its dot at 2 and its
    // slash at 4, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot + 1));
}

// Reads frames until the input ends. A malformed frame fails the whole read but leaves the earlier
// frames in out, so the caller must not use out after a false return.
bool ReadXyz(std::istream& in, std::vector<FakeStructure>& out)
{
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are skipped only where a count is expected; the line after the count is
        // taken as the comment even when blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream count(line);
        int n = 0;
        if (!(count >> n) || n <= 0)
            return false;
        FakeStructure s;
        std::getline(in, s.comment);
        for (int i = 0; i < n; ++i) {
            if (!std::getline(in, line))
                return false;
            std::istringstream row(line);
            FakeAtom a;
            if (!(row >> a.element >> a.x >> a.y >> a.z))
                return false;
            s.atoms.push_back(a);
        }
        out.push_back(s);
    }
    return !out.empty();
}

// Gathers the atoms of the whole file into one structure. Other records are skipped, model markers
// included, so several models become one list.
bool ReadPdb(std::istream& in, std::vector<FakeStructure>& out)
{
    FakeStructure s;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ATOM", 0) != 0 && line.rfind("HETATM", 0) != 0)
            continue;
        // The z field ends at 46 + 8 = 54. On a shorter line the substr calls below could cut a
        // number or throw for a start past the end.
        if (line.size() < 54)
            return false;
        FakeAtom a;
        // The element columns are used when the line reaches them, otherwise the first two
        // characters of the atom name. Leading blanks are then dropped, so " C" becomes "C".
        a.element = line.size() >= 78 ? line.substr(76, 2) : line.substr(12, 2);
        a.element.erase(0, a.element.find_first_not_of(' '));
        a.x = std::atof(line.substr(30, 8).c_str());
        a.y = std::atof(line.substr(38, 8).c_str());
        a.z = std::atof(line.substr(46, 8).c_str());
        s.atoms.push_back(a);
    }
    if (s.atoms.empty())
        return false;
    out.push_back(s);
    return true;
}

}  // namespace

struct DunmereControl {
    const DunmereSite* site = nullptr;
    std::vector<FakeStructure> document;

    int32_t Load(const std::string& path)
    {
        // Cleared before anything can fail, so a failed load leaves an empty document rather than
        // the previous one.
        document.clear();
        std::ifstream in(path);
        if (!in)
            return 1;
        const std::string ext = ExtensionOf(path);
        // Read into a local list so that the frames before a malformed one do not reach the
        // document.
        std::vector<FakeStructure> read;
        const bool ok = ext == "xyz" ? ReadXyz(in, read) : (ext == "pdb" || ext == "ent") ? ReadPdb(in, read) : false;
        if (!ok)
            return 1;
        document = read;
        return 0;
    }

    // The type word picks the format; the extension of the path plays no part.
    int32_t Save(const std::string& path, const std::string& type) const
    {
        const std::string t = Lower(type);
        // Checked before the file is opened, because opening with trunc would already have emptied
        // an existing target.
        if (t != "xyz" && t != "pdb" && t != "ent")
            return 1;
        std::ofstream out(path, std::ios::trunc);
        if (!out)
            return 1;
        char buffer[128];
        // The serial runs on across structures, since PDB output puts them all in one list closed
        // by a single END.
        int serial = 0;
        for (const FakeStructure& s : document) {
            if (t == "xyz")
                out << s.atoms.size() << '\n' << s.comment << '\n';
            for (const FakeAtom& a : s.atoms) {
                if (t == "xyz")
                    std::snprintf(buffer, sizeof buffer, "%-2s %12.6f %12.6f %12.6f\n", a.element.c_str(), a.x, a.y, a.z);
                else
                    std::snprintf(buffer, sizeof buffer,
                                  "HETATM%5d %-4s MOL A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n", ++serial,
                                  a.element.c_str(), a.x, a.y, a.z, a.element.c_str());
                out << buffer;
            }
        }
        if (t != "xyz")
            out << "END\n";
        return out ? 0 : 1;
    }
};

extern "C" {

// The caller owns the returned control and gives it back through DunmereDestroyControl.
DunmereControl* DunmereCreateControl(const DunmereSite* site, void*)
{
    Log("DunmereCreateControl");
    auto* control = new DunmereControl;
    control->site = site;
    return control;
}

void DunmereDestroyControl(DunmereControl* control)
{
    Log("DunmereDestroyControl");
    delete control;
}

void* DunmereControlWidget(DunmereControl*)
{
    return nullptr;
}

// Names match without regard to case, and a null name counts as unknown. For an unknown name
// *dispid is left untouched. The numbers given here must agree with those tested in DunmereInvoke.
int32_t DunmereGetIDsOfNames(DunmereControl*, const char* name, int32_t* dispid)
{
    const std::string n = Lower(name != nullptr ? name : "");
    if (n == "loadnewfile")
        *dispid = 68;
    else if (n == "savetofile")
        *dispid = 70;
    else
        return kDunmereUnknownName;
    return kDunmereOk;
}

int32_t DunmereInvoke(DunmereControl* control, int32_t dispid, int32_t kind, const DunmereVariant* args,
                      int32_t argCount, DunmereVariant* result)
{
    if (kind != kDunmereMethod)
        return kDunmereMemberNotFound;
    // Runs before the member is looked at, so a wrong argument type is reported ahead of a wrong
    // count or an unknown id, and the branches below can use the text pointers freely.
    for (int32_t i = 0; i < argCount; ++i)
        if (args[i].kind != kDunmereString || args[i].text == nullptr)
            return kDunmereTypeMismatch;
    // Two results are kept apart: the return value tells whether the call was made, scode whether
    // the file operation worked. Loading a missing file returns kDunmereOk with intValue 1.
    int32_t scode = 0;
    if (dispid == 68 && argCount == 1) {
        Log(std::string("LoadNewFile ") + args[0].text);
        scode = control->Load(args[0].text);
    } else if (dispid == 70 && argCount == 2) {
        Log(std::string("SaveToFile ") + args[0].text + " " + args[1].text);
        scode = control->Save(args[0].text, args[1].text);
    } else {
        // A known id that gets here had the wrong number of arguments; any other id is no member
        // at all.
        return dispid == 68 || dispid == 70 ? kDunmereBadParamCount : kDunmereMemberNotFound;
    }
    if (result != nullptr) {
        *result = DunmereVariant{};
        result->kind = kDunmereInt32;
        result->intValue = scode;
    }
    return kDunmereOk;
}

int32_t DllRegisterServer()
{
    Log("DllRegisterServer");
    return 0;
}

int DunmereInitInstance()
{
    Log("DunmereInitInstance");
    return 1;
}

}  // extern "C"
