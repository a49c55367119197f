// Texts shared by the host's engine: the program title, messages in both languages, and the
// line splitting that every reader of the host's text files uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

inline constexpr std::string_view kProgramTitle = "Lodrix v1.3.0";

enum class Language { Chinese, English };

// A user-visible message; the dialogs show the text of the current language.
struct HostMessage {
    std::string english;
    std::string chinese;

    const std::string& In(Language language) const { return language == Language::English ? english : chinese; }
};

// A text result or the message that explains why there is none.
struct TextResult {
    std::string text;
    std::optional<HostMessage> error;

    bool ok() const { return !error.has_value(); }
    static TextResult Fail(HostMessage message) { return {{}, std::move(message)}; }
};

// "Failed to open %s!" and "Failed to write %s!" with the path.
HostMessage OpenFailedMessage(std::string_view path);
HostMessage WriteFailedMessage(std::string_view path);
// "Error: The cartesian coordintes are not complete." (the host's own spelling).
HostMessage IncompleteRowsMessage();
// "No atoms were found in %s." with the file's path.
HostMessage NoAtomsFoundMessage(std::string_view path);
// "No structure was found in %s.", as the viewer says it, for a structure file that holds no atom.
HostMessage NoStructureFoundMessage(std::string_view path);

// One line of a text file: its text without the line end ("\n", "\r\n"), and whether it had one.
struct TextLine {
    std::string_view text;
    bool hasLineEnd = false;
};

// Splits at "\n"; a "\r" before the line end is dropped. A final line without a line end is kept;
// an empty text has no lines.
std::vector<TextLine> SplitLines(std::string_view text);

// White space as the C library's isspace sees it in the C locale.
inline bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The lines of a Gaussian input: as SplitLines, without the comment lines (those beginning with
// '!', as Open Babel writes its first line), so that the section and header rules see only input.
std::vector<TextLine> GaussianLines(std::string_view text);

// A line of white space only (or nothing).
bool IsBlank(std::string_view line);

// White-space separated words of a line.
std::vector<std::string_view> SplitWords(std::string_view line);

// Text with %s, %i replaced in order; enough for the host's message templates.
std::string FormatMessage(std::string_view pattern, std::string_view argument);

// Whether text begins with prefix, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace Lodrix
