// ImportCambridge: reading Cambridge entries by fixed columns. A field of width w is the text at
// its offset cut to w characters with trailing blanks removed; numbers are read from the start
// of a field as the C library's atoi does. Atom fields are bounded to their 27 columns.
#include "formats/ImportCambridge.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CrystalBuildGuard.h"
#include "formats/TextArchiveParser.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace Halcyne {

namespace {
namespace cambridge {

constexpr const char* kNoCell = "Could not create Cell.";
constexpr int kLineLength = 255;
constexpr int kCellOrientation = 15;
constexpr int kCellShown = 1;
constexpr double kBuildTolerance = 0.05;
constexpr std::size_t kAtomWidth = 27;
constexpr int kAtomsPerLine = 3;
constexpr double kFractionalScale = 100000.0;
// Connectivity numbers per line: 26 for structures of 99 atoms and more, 40 below.
constexpr int kLargeStructureAtoms = 99;
constexpr int kNumbersPerLargeLine = 26;
constexpr int kNumbersPerSmallLine = 40;

std::string_view Field(std::string_view line, std::size_t offset, std::size_t width)
{
    if (offset >= line.size())
        return {};
    std::string_view field = line.substr(offset, width);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    return field;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// atoi: blanks, a sign and digits; 0 without digits.
int LeadingInt(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    int value = 0;
    std::from_chars(text.data() + pos, text.data() + text.size(), value);
    return value;
}

int CeilDiv(int a, int b)
{
    return a <= 0 ? 0 : (a + b - 1) / b;
}

// "%s%d%d%d" within one atom's columns; false unless the word and three integers are there.
bool ParseAtom(std::string_view field, std::string& label, int xyz[3])
{
    std::size_t pos = 0;
    const auto word = [&]() {
        while (pos < field.size() && IsSpace(field[pos]))
            ++pos;
        const std::size_t begin = pos;
        while (pos < field.size() && !IsSpace(field[pos]))
            ++pos;
        return field.substr(begin, pos - begin);
    };
    label = std::string(word());
    if (label.empty())
        return false;
    for (int k = 0; k < 3; ++k) {
        std::string_view number = word();
        if (!number.empty() && number[0] == '+')
            number.remove_prefix(1);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), xyz[k]);
        if (number.empty() || ec != std::errc())
            return false;
    }
    return true;
}

// CL1 gives Cl, C12 gives C.
std::string ElementSymbol(const std::string& label)
{
    std::string symbol = label.substr(0, 1);
    if (label.size() > 1 && ((label[1] >= 'A' && label[1] <= 'Z') || (label[1] >= 'a' && label[1] <= 'z')))
        symbol += static_cast<char>(label[1] | 0x20);
    return symbol;
}

bool ReadLine(CTextArchiveParser& parser, std::string& line)
{
    char buffer[kLineLength];
    if (parser.ReadString(buffer, kLineLength) == nullptr)
        return false;
    line = buffer;
    return true;
}

} // namespace cambridge
} // namespace

std::unique_ptr<Importer> ImportCambridge::Copy() const
{
    return std::make_unique<ImportCambridge>(*this);
}

bool ImportCambridge::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    const bool first = ImportMol(parser, parent);
    if (first) {
        while (ImportMol(parser, parent)) {
        }
    }
    PostProcess(parent);
    return first;
}

bool ImportCambridge::ImportMol(CTextArchiveParser& parser, Object* parent)
{
    using namespace cambridge;
    std::string line;
    if (!ReadLine(parser, line) || line.empty())
        return false;
    auto* molecule = new Molecule(parent);
    molecule->SetLabel(std::string(Field(line, 0, 7)));
    const int lines = LeadingInt(Field(line, 24, 3));
    const int atoms = LeadingInt(Field(line, 44, 3)) + LeadingInt(Field(line, 47, 3));
    const int connections = LeadingInt(Field(line, 53, 3));

    if (!ReadLine(parser, line))
        line.clear();
    double parameters[6];
    for (int k = 0; k < 6; ++k) {
        const std::string_view digit = Field(line, 36 + static_cast<std::size_t>(k), 1);
        const int decimals = digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : 0;
        parameters[k] = LeadingInt(Field(line, 6 * static_cast<std::size_t>(k), 6)) / std::pow(10.0, decimals);
    }
    const double lengths[3] = {parameters[0], parameters[1], parameters[2]};
    const double angles[3] = {parameters[3], parameters[4], parameters[5]};
    auto made = std::make_unique<Cell3d>(parent, angles, lengths, std::string(Field(line, 63, 7)), "", 0);
    if (made->GetParent() == nullptr) {
        // The refused cell goes; the molecule stays where it was made.
        SetErrorMessage(kNoCell);
        return false;
    }
    Cell3d* cell = made.release(); // owned by parent now
    molecule->SetParent(cell);
    const Matrix3x3 toCart = cell->GetFracToCart();

    const int perLine = atoms >= kLargeStructureAtoms ? kNumbersPerLargeLine : kNumbersPerSmallLine;
    const int connectionLines = CeilDiv(connections, perLine);
    const int skip = lines - CeilDiv(atoms, kAtomsPerLine) - connectionLines;
    bool more = true;
    for (int i = 0; more && i < skip - 2; ++i)
        more = ReadLine(parser, line);

    std::string label;
    for (int n = 1; more && n <= atoms; n += kAtomsPerLine) {
        if (!(more = ReadLine(parser, line)))
            break;
        for (int j = 0; j < kAtomsPerLine && n + j <= atoms; ++j) {
            int xyz[3] = {0, 0, 0};
            const std::string_view field = Field(line, kAtomWidth * static_cast<std::size_t>(j), kAtomWidth);
            // A short line gives an empty label or zero coordinates.
            ParseAtom(field, label, xyz);
            const Point3d fractional(xyz[0] / kFractionalScale, xyz[1] / kFractionalScale, xyz[2] / kFractionalScale);
            auto* atom = new Atom3d(molecule, ElementSymbol(label).c_str());
            atom->SetID(n + j);
            atom->SetLabel(label);
            atom->SetXYZ(fractional * toCart);
        }
    }
    // Sites crowded beyond any real crystal (a damaged entry stacks them at one spot) would bond
    // each to every other: they stay unbonded and the cell unbuilt.
    const bool fits = CrystalFitsItsCell(*cell);
    if (fits)
        Atom::ConstructBonds(molecule);
    if (atoms < ioCellAutobondLimit) {
        cell->SetOrientation(kCellOrientation);
        if (fits)
            cell->Build(Cell3d::BuildInfo(SymBuildAsymmetricOnly, kBuildTolerance, false, LatticeOffset(1, 1, 1)));
        cell->SetDisplayStyle(kCellShown);
    }
    for (int i = 0; more && i < connectionLines; ++i)
        more = ReadLine(parser, line);
    return true;
}

} // namespace Halcyne
