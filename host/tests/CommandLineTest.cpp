// The command-line split: quoted and unquoted program paths, paths with spaces, "/?".
#include "host/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Lodrix::CommandLinePath;
using Lodrix::SplitCommandLine;

struct SplitCase {
    const char* text;
    std::vector<std::string> tokens;
    int count;
    std::string path;
};

TEST(SplitCommandLine, SplitsAsTheHostAlwaysHas)
{
    const std::vector<SplitCase> cases = {
        // Unquoted program path: the first token keeps its trailing space.
        {R"(C:\lodrix.exe C:\a.gjf)", {R"(C:\lodrix.exe )", R"(C:\a.gjf)"}, 2, R"(C:\a.gjf)"},
        // Quoted program and file: both without quotes, an empty rest, count 2.
        {R"("C:\lodrix.exe" "C:\my file.gjf")", {R"(C:\lodrix.exe)", R"(C:\my file.gjf)", ""}, 2, R"(C:\my file.gjf)"},
        // Quoted program, unquoted argument: ignored.
        {R"("C:\lodrix.exe" /?)", {R"(C:\lodrix.exe)", " /?"}, 1, ""},
        {"lodrix /?", {"lodrix ", "/?"}, 2, "/?"},
        // An unquoted path with spaces comes back whole.
        {"lodrix /data/my file.gjf", {"lodrix ", "/data/my ", "file.gjf"}, 3, "/data/my file.gjf"},
        {"lodrix", {"lodrix"}, 1, ""},
        {"lodrix a.car \t  ", {"lodrix ", "a.car"}, 2, "a.car"},
        {"", {""}, 1, ""},
        // A piece that is only a space is skipped.
        {"lodrix  a.gjf", {"lodrix ", "a.gjf"}, 2, "a.gjf"},
    };
    for (const SplitCase& c : cases) {
        const Lodrix::CommandLineTokens line = SplitCommandLine(c.text);
        EXPECT_EQ(line.tokens, c.tokens) << c.text;
        EXPECT_EQ(line.count, c.count) << c.text;
        EXPECT_EQ(CommandLinePath(line), c.path) << c.text;
    }
}

TEST(SplitCommandLine, StoresAtMostOneHundredTokens)
{
    std::string text = "lodrix";
    for (int i = 0; i < 150; ++i)
        text += " w" + std::to_string(i);
    const Lodrix::CommandLineTokens line = SplitCommandLine(text);
    EXPECT_EQ(line.tokens.size(), 100u);
    EXPECT_EQ(line.count, 100);
}

TEST(SplitCommandLine, ArgumentsJoinWithSingleSpaces)
{
    EXPECT_EQ(Lodrix::JoinArguments({"/usr/bin/lodrix", "/data/my file.gjf"}), "/usr/bin/lodrix /data/my file.gjf");
    EXPECT_EQ(CommandLinePath(SplitCommandLine(Lodrix::JoinArguments({"/usr/bin/lodrix", "/data/my file.gjf"}))),
              "/data/my file.gjf");
}

}  // namespace
