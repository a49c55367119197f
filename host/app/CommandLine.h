// The program's command line: the split into tokens the way the host has always done it (a quoted
// or unquoted program path, then the rest), and the path that the tokens after the program name
// make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

inline constexpr int kMaxCommandLineTokens = 100;

struct CommandLineTokens {
    std::vector<std::string> tokens;  // every token stored, the rest included
    int count = 0;                    // the number that counts: one less in quoted mode
};

// Unquoted text splits at single spaces and each piece keeps its trailing space; text starting
// with a double quote splits at double quotes and the pieces lose them. Pieces that are only the
// separator or one space are skipped; the rest after the last separator is always the last token.
// At most kMaxCommandLineTokens tokens are stored; later ones are dropped.
CommandLineTokens SplitCommandLine(std::string_view text);

// Tokens 1 to count - 1 joined with nothing between them (they keep the spaces that separated
// them, so an unquoted path with single spaces comes back whole).
std::string CommandLinePath(const CommandLineTokens& line);

// The program's arguments as one command-line text: the program path and each argument,
// separated by single spaces.
std::string JoinArguments(const std::vector<std::string>& arguments);

}  // namespace Lodrix
