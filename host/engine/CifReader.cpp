// The host's CIF reader (see CifReader.h).
#include "host/engine/CifReader.h"

#include "host/engine/NumberText.h"
#include "host/engine/TextFile.h"

#include <array>
#include <cmath>

namespace Lodrix {

namespace {

// Turns one block of a CIF into the host's fractional Gaussian input and hands back its
// space-group name and symmetry operations. Blocks marks line ranges by looking at raw lines, the
// chooser picks one, Tokenize cuts that range into values, and ReadBlock sorts them into a
// BlockContent from which ReadCifText writes the output. Tokens and tags are views into the line
// text, so the lines must stay alive until BlockContent holds its own copies. ReadCif wraps this
// with files and passes the name and operations out only after the write has succeeded.
constexpr std::string_view kSpaceGroupKeys[] = {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"};
constexpr std::array<std::string_view, 6> kCellKeys = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                                       "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

// '\r' counts as blank, so one left at a line's end neither joins the last value nor keeps a
// closing quote from being seen.
bool IsCifBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

struct Token {
    std::string_view text;
    bool quoted = false;  // quoted values and text fields are never tags nor keywords
};

// The values of the lines: blanks and tabs separate, '#' starts a comment, quotes hold blanks
// (a quote ends only before white space), and a line starting with ';' opens a text field that
// the next such line closes.
std::vector<Token> Tokenize(const std::vector<TextLine>& lines, std::size_t begin, std::size_t end)
{
    std::vector<Token> tokens;
    for (std::size_t l = begin; l < end; ++l) {
        std::string_view line = lines[l].text;
        if (!line.empty() && line[0] == ';') {
            std::size_t close = l + 1;
            while (close < end && (lines[close].text.empty() || lines[close].text[0] != ';'))
                ++close;
            tokens.push_back({line.substr(1), true});  // first line of the field stands for it
            // The loop's own step then passes the closing ';' line. A field that is never closed
            // leaves close at end and so takes the rest of the range.
            l = close;
            continue;
        }
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsCifBlank(line[i]))
                ++i;
            // '#' starts a comment only where a value would begin; C#1 stays one value.
            if (i >= line.size() || line[i] == '#')
                break;
            const char quote = line[i];
            if (quote == '\'' || quote == '"') {
                std::size_t j = i + 1;
                // A quote followed by anything but white space or the line end belongs to the
                // value: 'O5'' gives O5'. Without a closing quote the value runs to the end of the
                // line.
                while (j < line.size() && !(line[j] == quote && (j + 1 == line.size() || IsCifBlank(line[j + 1]))))
                    ++j;
                tokens.push_back({line.substr(i + 1, j - i - 1), true});
                i = j + 1;
                continue;
            }
            const std::size_t start = i;
            while (i < line.size() && !IsCifBlank(line[i]))
                ++i;
            tokens.push_back({line.substr(start, i - start), false});
        }
    }
    return tokens;
}

// Text to number as the C library reads it; what is no finite number reads as 0.
double CifNumber(std::string_view text)
{
    // Reading stops where the number ends, so a bracketed uncertainty is dropped: 5.4310(2) gives
    // 5.431.
    const double v = ParseLeadingDouble(text);
    return std::isfinite(v) ? v : 0.0;
}

bool IsTag(const Token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '_'; }

bool IsKeyword(const Token& t)
{
    // These are prefix tests because "data_" and "save_" carry a name in the same word.
    return !t.quoted && (StartsWithNoCase(t.text, "loop_") || StartsWithNoCase(t.text, "data_") ||
                         StartsWithNoCase(t.text, "save_") || StartsWithNoCase(t.text, "global_") ||
                         StartsWithNoCase(t.text, "stop_"));
}

bool IsSpaceGroupKey(std::string_view word)
{
    for (std::string_view key : kSpaceGroupKeys)
        if (word == key)
            return true;
    return false;
}

std::string WithoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// A quoted name may hold blanks; every reader of the working file takes a name as one word, so
// each blank becomes '_' ('C 1' is written C_1). An empty quoted name is written '_'.
std::string OneToken(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (IsWhiteSpace(c))
            c = '_';
    return out.empty() ? std::string("_") : out;
}

// Half-open: the line at end is not part of the range.
struct LineRange {
    std::size_t begin;
    std::size_t end;
};

// The blocks of a file. A block of a data block starts at its "data_" line and ends before the
// next one, so that keys placed above the space-group line (gemmi writes the cell first) are
// read; without "data_" lines a block runs from one space-group line to the next.
std::vector<LineRange> Blocks(const std::vector<TextLine>& lines)
{
    std::vector<LineRange> blocks;
    std::optional<std::size_t> dataLine;  // first line of the current data block
    bool groupInDataBlock = false;
    // A block is pushed with end at lines.size(), which marks it as open. Closing moves end to a
    // real line index, always smaller, so a closed block is never cut a second time.
    auto closeOpenBlock = [&blocks, &lines](std::size_t at) {
        if (!blocks.empty() && blocks.back().end == lines.size())
            blocks.back().end = at;
    };
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::vector<std::string_view> words = SplitWords(lines[l].text);
        if (words.empty())
            continue;
        if (StartsWithNoCase(words[0], "data_")) {
            closeOpenBlock(l);
            dataLine = l;
            groupInDataBlock = false;
        } else if (IsSpaceGroupKey(words[0]) && !groupInDataBlock) {
            // With data_ lines at 0 and 20 and space-group lines at 5 and 24, the blocks are [0,
            // 20) and [20, end). Without data_ lines, groups at 3 and 40 give [3, 40) and [40,
            // end).
            const std::size_t begin = dataLine.value_or(l);
            closeOpenBlock(begin);
            blocks.push_back({begin, lines.size()});
            // A second space-group line in the same data block, such as the other spelling of the
            // key, then opens no further block. Without a data_ line this stays false, so each
            // group line opens one.
            groupInDataBlock = dataLine.has_value();
        }
    }
    return blocks;
}

struct AtomRow {
    std::string name;
    double x, y, z;
};

constexpr std::string_view kOperationKeys[] = {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"};

bool IsOperationKey(std::string_view tag)
{
    for (std::string_view key : kOperationKeys)
        if (tag == key)
            return true;
    return false;
}

// An unset optional means the key has not been seen yet; ReadBlock tests this so that the first
// value of a key wins over later ones.
struct BlockContent {
    std::optional<std::string> spaceGroup;
    std::vector<std::string> operations;
    std::array<std::optional<double>, 6> cell;
    std::vector<AtomRow> atoms;
};

// Finds the columns by tag, since a loop may list them in any order, and appends one atom for each
// row. The type symbol is preferred as the name and the label is used only without it.
void ReadAtomLoop(const std::vector<std::string_view>& tags, const std::vector<Token>& values, BlockContent& content)
{
    auto column = [&tags](std::string_view tag) -> int {
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == tag)
                return static_cast<int>(i);
        return -1;
    };
    const int label = column("_atom_site_label");
    const int type = column("_atom_site_type_symbol");
    const int fx = column("_atom_site_fract_x"), fy = column("_atom_site_fract_y"), fz = column("_atom_site_fract_z");
    if (fx < 0 || fy < 0 || fz < 0 || (label < 0 && type < 0))
        return;  // atoms need a name and fractional coordinates
    const std::size_t width = tags.size();
    // Only full rows count: 12 values under 5 tags give 2 atoms and the last 2 values are dropped.
    // The width cannot be 0 here, because the three coordinate columns were found.
    for (std::size_t row = 0; (row + 1) * width <= values.size(); ++row) {
        const auto value = [&](int c) { return values[row * width + static_cast<std::size_t>(c)].text; };
        content.atoms.push_back({OneToken(value(type >= 0 ? type : label)), CifNumber(value(fx)), CifNumber(value(fy)),
                                 CifNumber(value(fz))});
    }
}

// Walks the tokens once. A loop is taken whole, a tag followed by a value is taken as a pair, and
// anything else is stepped over by one token.
BlockContent ReadBlock(const std::vector<Token>& tokens)
{
    BlockContent content;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        if (!t.quoted && StartsWithNoCase(t.text, "loop_")) {
            std::vector<std::string_view> tags;
            for (++i; i < tokens.size() && IsTag(tokens[i]); ++i)
                tags.push_back(tokens[i].text);
            // Values run on to the next unquoted tag or keyword, across any number of lines, so a
            // row need not sit on one line.
            std::vector<Token> values;
            for (; i < tokens.size() && !IsTag(tokens[i]) && !IsKeyword(tokens[i]); ++i)
                values.push_back(tokens[i]);
            if (!tags.empty() && tags[0].starts_with("_atom_site_") && !tags[0].starts_with("_atom_site_aniso"))
                ReadAtomLoop(tags, values, content);
            // v steps down column c, and v - c is the start of its row, which must be complete:
            // with 2 tags, c = 1 and 5 values, v takes 1 and 3 and stops at 5. Once operations are
            // held, later columns and loops add none.
            for (std::size_t c = 0; c < tags.size(); ++c)
                if (IsOperationKey(tags[c]) && content.operations.empty())
                    for (std::size_t v = c; v + tags.size() - c <= values.size(); v += tags.size())
                        content.operations.emplace_back(values[v].text);
            continue;
        }
        // A tag without a value is skipped alone, so the tag or keyword after it is still read in
        // its own right.
        if (IsTag(t) && i + 1 < tokens.size() && !IsTag(tokens[i + 1]) && !IsKeyword(tokens[i + 1])) {
            const std::string_view value = tokens[i + 1].text;
            if (IsSpaceGroupKey(t.text) && !content.spaceGroup)
                content.spaceGroup = WithoutBlanks(value);
            if (IsOperationKey(t.text) && content.operations.empty())
                content.operations.emplace_back(value);
            for (std::size_t k = 0; k < kCellKeys.size(); ++k)
                if (t.text == kCellKeys[k] && !content.cell[k])
                    content.cell[k] = CifNumber(value);
            i += 2;
            continue;
        }
        ++i;
    }
    return content;
}

}  // namespace

HostMessage MissingCellMessage(std::string_view key)
{
    return {FormatMessage("Error: The CIF file has no cell parameter %s.", key),
            FormatMessage("错误：CIF文件中缺少晶胞参数%s！", key)};
}

// Lists the names in the order of Blocks, so an index into this list is the index the chooser
// returns. A file without a space-group line gives an empty list, although ReadCifText reads it as
// one block.
std::vector<std::string> CifBlockNames(std::string_view cif)
{
    const std::vector<TextLine> lines = SplitLines(cif);
    std::vector<std::string> names;
    for (const LineRange& block : Blocks(lines)) {
        const std::vector<std::string_view> words = SplitWords(lines[block.begin].text);
        const bool data = !words.empty() && StartsWithNoCase(words[0], "data_");
        names.push_back(data ? std::string(words[0].substr(5)) : std::string());
    }
    return names;
}

CifReading ReadCifText(std::string_view cif, const StructureChooser& chooser)
{
    const std::vector<TextLine> lines = SplitLines(cif);
    std::vector<LineRange> blocks = Blocks(lines);
    if (blocks.empty())
        blocks.push_back({0, lines.size()});  // no space-group line: the whole file
    // The result indexes blocks directly, so it must lie between 0 and the block count less one.
    const auto chosen = static_cast<std::size_t>(ChooseStructure(chooser, static_cast<int>(blocks.size())));
    const BlockContent content = ReadBlock(Tokenize(lines, blocks[chosen].begin, blocks[chosen].end));

    CifReading reading;
    reading.spaceGroupName = content.spaceGroup.value_or(std::string());
    reading.operations = content.operations;
    // Checks in the order a, b, c, alpha, beta, gamma, so the message names the first one missing.
    // The name and operations are already set in the returned reading, but its output holds only
    // the error.
    for (std::size_t k = 0; k < kCellKeys.size(); ++k)
        if (!content.cell[k]) {
            reading.output = TextResult::Fail(MissingCellMessage(kCellKeys[k]));
            return reading;
        }
    // The blank lines matter: they make the cell line the title section and put "0 1" and the
    // atoms in the section after it. The blank after each cell value lets ReadCellFromTitleText
    // split the six numbers from the closing "#Cell Parameters".
    std::string text = "#Written by ";
    text += kProgramTitle;
    text += "\n#Space Group: " + reading.spaceGroupName + "\n\n";
    for (const auto& value : content.cell)
        text += FormatFixed(*value, 16) + " ";
    text += "#Cell Parameters\n\n0 1\n";
    for (const AtomRow& atom : content.atoms) {
        text += atom.name + "  " + FormatFixed(atom.x, 16) + " " + FormatFixed(atom.y, 16) + " " +
                FormatFixed(atom.z, 16) + "\n";
    }
    reading.output.text = std::move(text);
    return reading;
}

std::optional<HostMessage> ReadCif(const std::string& cifPath, const std::string& outputPath,
                                   const StructureChooser& chooser, std::string& spaceGroupName,
                                   std::vector<std::string>* operations)
{
    std::string text;
    if (!ReadTextFile(cifPath, text))
        return OpenFailedMessage(cifPath);
    CifReading reading = ReadCifText(text, chooser);
    if (!reading.output.ok())
        return reading.output.error;
    if (HostMessage failure; !WriteTextFile(outputPath, reading.output.text, &failure))
        return failure;
    // Set last, so a failed read, conversion or write leaves the caller's name and operations as
    // they were.
    spaceGroupName = reading.spaceGroupName;
    if (operations != nullptr)
        *operations = reading.operations;
    return std::nullopt;
}

}  // namespace Lodrix
