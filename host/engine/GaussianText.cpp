// Gaussian input and XYZ conversions (see GaussianText.h).
#include "host/engine/GaussianText.h"

#include "host/engine/NumberText.h"
#include "host/engine/TextFile.h"

#include <algorithm>
#include <cmath>

namespace Lodrix {

// Converts between Gaussian input and XYZ text and reads a cell from a Gaussian title line. The
// text functions do the work in memory. GjfToXyz and XyzToGjf pass theirs to ConvertFile, which
// reads the source, converts it and writes the target only when the conversion succeeded. Both
// Gaussian readers find their place by counting blank lines, and the cell reader relies on
// SplitText to tell a blank line from a filled one.
HostMessage NoAtomSectionMessage()
{
    return {"Error: The Gaussian input has no charge and multiplicity line and no atoms.",
            "错误：Gaussian输入文件中没有电荷与自旋多重度行和原子坐标！"};
}

HostMessage IncompleteXyzMessage()
{
    return {"Error: The XYZ file is not complete: a structure has fewer atom lines than its count.",
            "错误：XYZ文件不完整，结构的原子行数少于其原子数目！"};
}

TextResult GjfTextToXyz(std::string_view gjf)
{
    const std::vector<TextLine> lines = GaussianLines(gjf);
    int section = 0;
    std::string_view title;
    bool haveTitle = false;
    bool haveCharge = false;
    std::vector<std::string_view> atoms;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        if (IsBlank(line)) {
            // Each blank line moves on one section, so two in a row count twice. The title is
            // taken by position, right after the first blank line.
            if (++section > 2)
                break;  // anything after the atom section is not read
            if (section == 1 && i + 1 < lines.size()) {
                title = lines[i + 1].text;
                haveTitle = true;
            }
            continue;
        }
        if (section != 2)
            continue;
        if (!haveCharge)
            haveCharge = true;
        else
            atoms.push_back(line);
    }
    // A charge line with no atoms under it passes and gives a count of 0.
    if (!haveTitle || !haveCharge)
        return TextResult::Fail(NoAtomSectionMessage());
    std::string xyz = std::to_string(atoms.size());
    xyz += '\n';
    xyz += title;
    xyz += '\n';
    for (std::string_view atom : atoms) {
        xyz += atom;
        xyz += '\n';
    }
    return {std::move(xyz), std::nullopt};
}

TextResult XyzTextToGjf(std::string_view xyz, const StructureChooser& chooser)
{
    const std::vector<TextLine> lines = SplitLines(xyz);
    // Structures follow their count lines, so a comment that begins with a number is never
    // taken for the start of another structure, nor an atom line that begins with one.
    struct Structure {
        std::size_t countLine;
        std::size_t atoms;
    };
    std::vector<Structure> structures;
    std::size_t at = 0;
    while (at < lines.size()) {
        if (IsBlank(lines[at].text)) {
            ++at;
            continue;
        }
        std::size_t used = 0;
        const long long count = ParseLeadingInteger(lines[at].text, &used);
        if (used == 0 || count <= 0)
            break;  // not a count line: the rest is not structures
        const auto n = static_cast<unsigned long long>(count);
        if (n > lines.size() || at + 2 + n > lines.size())
            return TextResult::Fail(IncompleteXyzMessage());
        structures.push_back({at, static_cast<std::size_t>(n)});
        at += 2 + static_cast<std::size_t>(n);
    }
    if (structures.empty())
        return TextResult::Fail(IncompleteXyzMessage());
    const int chosen = ChooseStructure(chooser, static_cast<int>(structures.size()));
    const Structure& s = structures[static_cast<std::size_t>(chosen)];

    std::string gjf = "#Written by ";
    gjf += kProgramTitle;
    // The blank before the title does not shift its words for ReadCellFromTitleText, since
    // SplitText drops empty pieces.
    gjf += "\n\n ";
    gjf += lines[structures.front().countLine + 1].text;
    gjf += "\n\n0 1\n";
    for (std::size_t i = 0; i < s.atoms; ++i) {
        gjf += lines[s.countLine + 2 + i].text;
        gjf += '\n';
    }
    return {std::move(gjf), std::nullopt};
}

namespace {

std::optional<HostMessage> ConvertFile(const std::string& from, const std::string& to,
                                       const std::function<TextResult(std::string_view)>& convert)
{
    std::string text;
    if (!ReadTextFile(from, text))
        return OpenFailedMessage(from);
    TextResult result = convert(text);
    if (!result.ok())
        return result.error;
    if (HostMessage failure; !WriteTextFile(to, result.text, &failure))
        return failure;
    return std::nullopt;
}

}  // namespace

std::optional<HostMessage> GjfToXyz(const std::string& gjfPath, const std::string& xyzPath)
{
    return ConvertFile(gjfPath, xyzPath, [](std::string_view text) { return GjfTextToXyz(text); });
}

std::optional<HostMessage> XyzToGjf(const std::string& xyzPath, const std::string& gjfPath,
                                    const StructureChooser& chooser)
{
    return ConvertFile(xyzPath, gjfPath, [&chooser](std::string_view text) { return XyzTextToGjf(text, chooser); });
}

// "a  b " split at ' ' gives "a", "b" and "", and returns 3: the empty piece between the two
// blanks is dropped, but the rest after the last separator counts even when empty. An empty text
// therefore gives one empty word. Slots are grown on demand and appended to, so leftover text in
// words would run into the new pieces.
int SplitText(std::string_view text, char separator, std::vector<std::string>& words)
{
    std::size_t k = 0;
    auto word = [&words](std::size_t index) -> std::string& {
        if (words.size() <= index)
            words.resize(index + 1);
        return words[index];
    };
    for (;;) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos)
            break;
        if (at > 0)
            word(k++) += text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    word(k) += text;
    return static_cast<int>(k + 1);
}

void ClearTexts(std::vector<std::string>& texts, int n)
{
    // The negative case is cut to 0 before the cast; as an unsigned number -1 would be huge and
    // clear every text. The vector keeps its size.
    const auto count = std::min(texts.size(), static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t i = 0; i < count; ++i)
        texts[i].clear();
}

void ReadCellFromTitleText(std::string_view gjf, UnitCell& cell)
{
    double* values[] = {&cell.a, &cell.b, &cell.c, &cell.alpha, &cell.beta, &cell.gamma};
    int blanks = 0;
    std::vector<std::string> words;
    for (const TextLine& line : GaussianLines(gjf)) {
        words.clear();
        const int count = SplitText(line.text, ' ', words);
        if (blanks == 1) {
            // Word i belongs to value i whether or not the words before it were usable: "10 0 12"
            // sets a and c and leaves b as it was.
            for (int i = 0; i < std::min(6, count); ++i) {
                const double v = ParseLeadingDouble(words[static_cast<std::size_t>(i)]);
                if (std::isfinite(v) && v > 0.0)
                    *values[i] = v;
            }
            return;
        }
        // SplitText fills at least one word, so words[0] exists. It is empty just for a line that
        // is empty or holds only spaces.
        if (words[0].empty())
            ++blanks;
    }
}

std::optional<HostMessage> ReadCellFromTitle(const std::string& path, UnitCell& cell)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return OpenFailedMessage(path);
    ReadCellFromTitleText(text, cell);
    return std::nullopt;
}

}  // namespace Lodrix
