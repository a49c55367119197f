// Messages and line splitting shared by the host's readers and writers.
#include "host/engine/HostText.h"

namespace Lodrix {

// Fills paths into message pairs and cuts file text into lines and words. The message functions
// pass one path through FormatMessage for each language; every %s or %i in a pattern gets that
// same argument, and the inserted text is not scanned again. SplitLines is the base of
// GaussianLines. Lines and words are views into the caller's text, which must outlive them.
std::string FormatMessage(std::string_view pattern, std::string_view argument)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'i')) {
            out += argument;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

HostMessage OpenFailedMessage(std::string_view path)
{
    return {FormatMessage("Failed to open %s!", path), FormatMessage("打开文件%s失败！", path)};
}

HostMessage WriteFailedMessage(std::string_view path)
{
    return {FormatMessage("Failed to write %s!", path), FormatMessage("输出文件%s失败！", path)};
}

HostMessage IncompleteRowsMessage()
{
    return {"Error: The cartesian coordintes are not complete.", "错误：原子坐标不完整。"};
}

HostMessage NoAtomsFoundMessage(std::string_view path)
{
    return {FormatMessage("No atoms were found in %s.", path), FormatMessage("在%s中没有找到原子！", path)};
}

HostMessage NoStructureFoundMessage(std::string_view path)
{
    return {FormatMessage("No structure was found in %s.", path), FormatMessage("在%s中没有找到结构！", path)};
}

// "a\r\nb" gives "a" with a line end and "b" without one; "a\n" gives a single line, as nothing
// follows the last line end.
std::vector<TextLine> SplitLines(std::string_view text)
{
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            std::string_view last = text.substr(start);
            if (!last.empty() && last.back() == '\r')
                last.remove_suffix(1);
            lines.push_back({last, false});
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back({line, true});
        start = end + 1;
    }
    return lines;
}

std::vector<TextLine> GaussianLines(std::string_view text)
{
    std::vector<TextLine> lines = SplitLines(text);
    // Only a '!' in the first column marks a comment; after a blank or later in the line it stays,
    // and so do empty lines.
    std::erase_if(lines, [](const TextLine& line) { return !line.text.empty() && line.text[0] == '!'; });
    return lines;
}

bool IsBlank(std::string_view line)
{
    for (char c : line)
        if (!IsWhiteSpace(c))
            return false;
    return true;
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsWhiteSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsWhiteSpace(line[i]))
            ++i;
        // Trailing white space leaves an empty stretch at the end of the line, which is no word.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The length test keeps the loop inside text; an empty prefix matches everything.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((text[i] | 0x20) != (prefix[i] | 0x20))
            return false;
    return true;
}

}  // namespace Lodrix
