// ImportXYZ: reading and writing. Lines are parsed in place with C-locale number rules as the
// scanf forms "%d" and "%s%f%f%f" read them; the writer formats "%7.4f" without printf.
#include "formats/ImportXYZ.h"

#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace Halcyne {

namespace {

constexpr const char* kEndOfFile = "End of file reached.";
constexpr const char* kBadCount = "Unrecognizable XYZ file format (nLines).";
constexpr const char* kBadAtom = "Unrecognizable XYZ file format (Atom).";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSpace(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    text.remove_prefix(i);
}

bool IsBlank(std::string_view text)
{
    SkipSpace(text);
    return text.empty();
}

// "%s": the next run of non-space characters; empty when there is none.
std::string_view NextToken(std::string_view& text)
{
    SkipSpace(text);
    std::size_t i = 0;
    while (i < text.size() && !IsSpace(text[i]))
        ++i;
    const std::string_view token = text.substr(0, i);
    text.remove_prefix(i);
    return token;
}

// "%d": an optionally signed decimal prefix; a value beyond int fails.
bool ParseCount(std::string_view text, int& value)
{
    SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end == text.data())
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// "%f": an optionally signed decimal number into a float, consumed from the text. Values
// that are not finite are refused: no coordinate can be one.
bool ParseCoordinate(std::string_view& text, float& value)
{
    SkipSpace(text);
    std::size_t sign = 0;
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-'))
        sign = 1;
    const char* first = text.data() + sign;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end == first)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too small for a float reads as zero, as scanf has it; too large fails below.
        double wide = 0;
        const auto wideResult = std::from_chars(first, last, wide, std::chars_format::general);
        end = wideResult.ptr;
        if (wideResult.ec != std::errc() || std::fabs(wide) >= 1)
            return false;
        value = static_cast<float>(wide);
    }
    if (!std::isfinite(value))
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

struct AtomLine {
    std::string_view element;
    float x = 0, y = 0, z = 0;
};

bool ParseAtomLine(std::string_view text, AtomLine& atom)
{
    atom.element = NextToken(text);
    return !atom.element.empty() && ParseCoordinate(text, atom.x) && ParseCoordinate(text, atom.y) &&
           ParseCoordinate(text, atom.z);
}

// The next line that is not blank, where a count line is expected.
bool ReadCountLine(CTextArchiveParser& parser, std::string& line)
{
    while (parser.ReadString(line)) {
        if (!IsBlank(line))
            return true;
    }
    return false;
}

// "%7.4f" of a coordinate, appended. A float times 10^4 is exact in double, so rounding the
// product to the nearest integer (ties to even) rounds as printf does; beyond 10^14 the
// library formats it.
void AppendFixed4(std::string& out, float coordinate)
{
    const double value = coordinate;
    char digits[64];
    std::size_t n = 0;
    if (std::fabs(value) < 1e14) {
        const auto units = static_cast<uint64_t>(std::fabs(std::nearbyint(value * 10000.0)));
        char reversed[24];
        std::size_t r = 0;
        uint64_t rest = units;
        for (int k = 0; k < 4; ++k, rest /= 10)
            reversed[r++] = static_cast<char>('0' + rest % 10);
        reversed[r++] = '.';
        do {
            reversed[r++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (std::signbit(value))
            reversed[r++] = '-';
        while (r > 0)
            digits[n++] = reversed[--r];
    } else {
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
        n = static_cast<std::size_t>(result.ptr - digits);
    }
    if (n < 7)
        out.append(7 - n, ' ');
    out.append(digits, n);
}

void AppendInt(std::string& out, long long value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace

std::unique_ptr<Importer> ImportXYZ::Copy() const
{
    return std::make_unique<ImportXYZ>(*this);
}

bool ImportXYZ::Test(CArchive&)
{
    return false;
}

bool ImportXYZ::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr || !ReadStructures(ar, parent))
        return false;
    ForEachBelowOfClass<Molecule>(*parent, [](Molecule* m) { Atom::ConstructBonds(m); });
    PostProcess(parent);
    return true;
}

bool ImportXYZ::ReadStructures(CArchive& ar, Object* parent)
{
    CTextArchiveParser parser(ar);
    std::string line;
    if (!ReadCountLine(parser, line)) {
        SetErrorMessage(kEndOfFile);
        return false;
    }
    // Each molecule is owned by parent from its construction on.
    auto* molecule = new Molecule(parent);
    bool first = true;
    std::string title;
    std::string label;
    for (;;) {
        int count = 0;
        if (!ParseCount(line, count)) {
            SetErrorMessage(kBadCount);
            return false;
        }
        if (!parser.ReadString(title))
            title.clear();
        if (!first)
            molecule = new Molecule(parent);
        std::string_view rest = title;
        molecule->SetLabel(std::string(NextToken(rest)));
        for (int k = 1; k <= count; ++k) {
            if (!parser.ReadString(line))
                line.clear();
            AtomLine parsed;
            if (!ParseAtomLine(line, parsed)) {
                SetErrorMessage(kBadAtom);
                return false;
            }
            label.assign(parsed.element);
            auto* atom = new Atom3d(molecule, label.c_str());
            AppendInt(label, k);
            atom->SetID(k);
            atom->SetLabel(label);
            atom->SetXYZ(Point3d(parsed.x, parsed.y, parsed.z));
        }
        first = false;
        if (!ReadCountLine(parser, line))
            return true;
    }
}

bool ImportXYZ::Export(CArchive& ar, Object* root)
{
    if (root == nullptr)
        return true;
    std::string out;
    std::vector<const Atom3d*> atoms;
    const auto flush = [&ar, &out] {
        ar.Write(out.data(), static_cast<unsigned>(out.size()));
        out.clear();
    };
    WalkBelow(*root, [&](Object* node) {
        // Most nodes are atoms: their exact class answers before the walk up the class chain.
        if (node->GetClassType() == Atom3d::classType || !node->IsA(Molecule::classType))
            return WalkStep::Descend;
        const auto& molecule = static_cast<const Molecule&>(*node);
        atoms.clear();
        WalkBelow(molecule, [&atoms](Object* o) {
            if (o->GetClassType() == Atom3d::classType || o->IsA(Atom3d::classType))
                atoms.push_back(static_cast<const Atom3d*>(o));
            return WalkStep::Descend;
        });
        AppendInt(out, static_cast<long long>(atoms.size()));
        out += '\n';
        const std::string label = molecule.GetLabel();
        out += label.empty() ? "NoName" : label;
        out += "  0.000000\n";
        for (const Atom3d* atom : atoms) {
            float x = 0, y = 0, z = 0;
            atom->GetXYZ().GetXYZ(x, y, z);
            out += atom->GetElementSymbol();
            out += ' ';
            AppendFixed4(out, x);
            out += ' ';
            AppendFixed4(out, y);
            out += ' ';
            AppendFixed4(out, z);
            out += '\n';
            if (out.size() >= (1u << 16))
                flush();
        }
        return WalkStep::Descend;
    });
    flush();
    return true;
}

} // namespace Halcyne
