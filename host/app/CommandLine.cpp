// Command-line splitting (see CommandLine.h).
#include "host/app/CommandLine.h"

#include "host/engine/HostText.h"

namespace Lodrix {

// Cuts one command-line text into tokens, puts the file path back together from them, and builds
// such a text from separate arguments. A leading quote selects quoted splitting. Unquoted pieces
// keep their trailing space so that joining them restores the path: "prog my file.car" becomes
// "prog ", "my " and "file.car", and tokens 1 and 2 give "my file.car".
CommandLineTokens SplitCommandLine(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    const bool quoted = !text.empty() && text.front() == '"';
    const char separator = quoted ? '"' : ' ';
    if (quoted)
        text.remove_prefix(1);

    CommandLineTokens line;
    auto store = [&line](std::string_view piece) {
        if (line.tokens.size() < static_cast<std::size_t>(kMaxCommandLineTokens))
            line.tokens.emplace_back(piece);
    };
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        std::string_view piece = text.substr(0, at + 1);
        text.remove_prefix(at + 1);
        if (quoted)
            piece.remove_suffix(1);
        if (piece == std::string_view(&separator, 1) || piece == " ")
            continue;
        store(piece);
    }
    store(text);
    // In quoted mode the rest after the last quote is stored but not counted: "p.exe" "a.gjf",
    // each in quotes, stores p.exe, a.gjf and an empty rest, so count is 2.
    line.count = static_cast<int>(line.tokens.size()) - (quoted ? 1 : 0);
    return line;
}

std::string CommandLinePath(const CommandLineTokens& line)
{
    std::string path;
    for (int i = 1; i < line.count && i < static_cast<int>(line.tokens.size()); ++i)
        path += line.tokens[static_cast<std::size_t>(i)];
    return path;
}

std::string JoinArguments(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace Lodrix
