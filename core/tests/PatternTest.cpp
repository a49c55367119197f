// Text patterns: the regular-expression engine (syntax, leftmost matching, groups, step budget,
// re-entrancy) and the two selection patterns built on it.
#include "core/PatternEngine.h"
#include "core/RegExpression.h"
#include "core/RegNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Halcyne::CompilePattern;
using Halcyne::ExecutePattern;
using Halcyne::PatternProgram;
using Halcyne::RegExpression;
using Halcyne::RegNumber;

// Checks which texts an expression selects, from the constructor through Match, in both whole-text
// and search mode. A new syntax rule should get a row for a text it accepts and a row for a near
// miss it refuses.
TEST(RegExpression, SelectionCases)
{
    struct Case {
        // The expression is given as a user would write it, before RegExpression prepares it for
        // the engine.
        const char* expression;
        // True asks that the match cover the whole text, false accepts a match anywhere in it.
        bool whole;
        const char* text;
        bool matches;
    };
    // A leading star stands for any run of characters, so "*A" takes both "CA" and "A". After a
    // letter the star only repeats that letter, so "C*" takes "CC" but not "CA". "x*" can match
    // nothing at the start of "y", yet in whole mode that leaves the y uncovered and fails. Blanks
    // around an expression do not count. In a set, a "]" in first place and a "-" at either end
    // are ordinary members.
    const Case cases[] = {
        {"C.*", true, "CA", true},
        {"C.*", true, "C1'", true},
        {"C.*", true, "NC", false},
        {"*A", true, "CA", true},
        {"*A", true, "A", true},
        {"C*", true, "C", true},
        {"C*", true, "CC", true},
        {"C*", true, "CA", false},
        {"A", false, "CAT", true},
        {"A", true, "CAT", false},
        {"x*", true, "y", false},
        {"  C.*  ", true, "CB", true},
        {"^C[AB]$", true, "CB", true},
        {"^C[^AB]", false, "CD", true},
        {"^C[^AB]", false, "CA", false},
        {"H[0-9]+", true, "H12", true},
        {"H[0-9]+", true, "H1x", false},
        {"a|b", true, "b", true},
        {"ab?c", true, "ac", true},
        {"ab?c", true, "abc", true},
        {"(ab)+", true, "ababab", true},
        {"(ab)*c", true, "ababc", true},
        {"\\<CA", false, "X CA", true},
        {"\\<CA", false, "XCA", false},
        {"CA\\>", false, "CA B", true},
        {"CA\\>", false, "CAB", false},
        {"1\\.5", true, "1.5", true},
        {"1\\.5", true, "125", false},
        {"[]a]+", true, "]a]", true},
        {"[-a]+", true, "-a", true},
        {"[a-]+", true, "a-", true},
        {"abc*", true, "abccc", true},
        {"abc*", true, "ababab", false},
        {"a\\*b", true, "a*b", true},
    };
    for (const Case& c : cases) {
        // The flag goes to both the constructor and Match, because each takes its own and a row
        // describes one mode for both.
        RegExpression re(c.expression, c.whole);
        EXPECT_EQ(re.Match(c.text, c.whole), c.matches) << c.expression << " on " << c.text;
    }
}

// Empty text is a special case: an expression that could match zero characters is still refused
// unless it stands for any text.
TEST(RegExpression, EmptyTextMatchesOnlyAnyText)
{
    RegExpression any("*", true); // prepared as ".*"
    EXPECT_TRUE(any.Match("", true));
    RegExpression anyDot(".*", false);
    EXPECT_TRUE(anyDot.Match("", false));
    // By plain regular-expression rules "x*" would match here with zero characters, so false is a
    // rule of RegExpression that callers see.
    RegExpression other("x*", false);
    EXPECT_FALSE(other.Match("", false));
    RegExpression withGroups("(C)(A)", true);
    // A successful match comes first, so that there are substrings for the failing call to clear.
    ASSERT_TRUE(withGroups.Match("CA", true));
    EXPECT_FALSE(withGroups.Match("", true));
    // The refusal of empty text has to drop the substrings of the earlier match too, or a caller
    // would read "C" and "A" for a text that did not match.
    EXPECT_EQ(withGroups.GetSubstringCount(), 0);
}

TEST(RegExpression, GroupsBecomeSubstrings)
{
    RegExpression re("(C)(A)", true);
    ASSERT_TRUE(re.Match("CA", true));
    // Substring 0 is the whole match, so two groups give a count of three.
    ASSERT_EQ(re.GetSubstringCount(), 3);
    EXPECT_EQ(re.GetSubstring(0), "CA");
    EXPECT_EQ(re.GetSubstring(1), "C");
    EXPECT_EQ(re.GetSubstring(2), "A");
    // An index past the last substring, or a negative one, yields an empty string, so callers need
    // no range check of their own.
    EXPECT_EQ(re.GetSubstring(3), "");
    EXPECT_EQ(re.GetSubstring(-1), "");

    // A repeated group keeps the text of its last round.
    RegExpression rounds("(a|b)+", true);
    // The rounds take a, b and b in turn, and each overwrites the group.
    ASSERT_TRUE(rounds.Match("abb", true));
    EXPECT_EQ(rounds.GetSubstring(1), "b");

    // Substrings stop at the first empty group.
    RegExpression gap("(x?)(y)", false);
    // At "y" the first group matches zero characters. Counting stops there, so only the whole
    // match is left, although the second group did match the y.
    ASSERT_TRUE(gap.Match("y", false));
    EXPECT_EQ(gap.GetSubstringCount(), 1);
}

// A bad expression raises nothing: CompilePattern returns null, and a RegExpression built from the
// same text answers false to every Match tried here.
TEST(RegExpression, SyntaxErrorsNeverMatch)
{
    // Among these are an open group, an open set, a trailing backslash, a repetition of a
    // repetition, a repeated group that can itself be empty, a reversed range, a repetition with
    // nothing before it, and ten groups.
    const char* bad[] = {"a(b", "a)b", "[a", "a**", "a\\", "*+", "(a*)*", "[z-a]", "a+?",
                         "(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)", "?x"};
    for (const char* expression : bad) {
        EXPECT_EQ(CompilePattern(expression), nullptr) << expression;
        RegExpression re(expression, false);
        // The text "a" would satisfy the start of several of these expressions, so a half-compiled
        // program could show up as a match.
        EXPECT_FALSE(re.Match("a", false)) << expression;
        EXPECT_FALSE(re.Match("ab", false)) << expression;
    }
    EXPECT_EQ(CompilePattern(nullptr), nullptr);
    // Nine groups still compile while the ten in the list above do not, which fixes the limit from
    // both sides.
    EXPECT_NE(CompilePattern("(1)(2)(3)(4)(5)(6)(7)(8)(9)"), nullptr);
    RegExpression leadingStar("*x", false); // compiles because of the leading-star rule
    EXPECT_TRUE(leadingStar.Match("ax", false));
    EXPECT_EQ(CompilePattern(std::string(40000, 'a').c_str()), nullptr); // too big
}

TEST(RegExpression, IsRegExpression)
{
    struct Case {
        const char* text;
        bool pattern;
    };
    // The answer depends on which characters occur, not on whether the engine would treat the text
    // as an operator. "C?" and "a|b" count as plain text although both operators work in the
    // engine, while "C&A" counts as a pattern.
    const Case cases[] = {{"CA", false}, {"C?", false}, {"a|b", false}, {"C*", true}, {"C.A", true},
                          {"C&A", true}, {"(x)", true}, {"\\", true}, {"^$", true}};
    for (const Case& c : cases)
        EXPECT_EQ(RegExpression::IsRegExpression(c.text), c.pattern) << c.text;
}

// Copying and assigning must leave two objects that can match independently, with the flag and the
// latest substrings carried over.
TEST(RegExpression, CopiesCompileTheirOwnProgram)
{
    RegExpression original("C(.)", true);
    ASSERT_TRUE(original.Match("CA", true));
    const std::unique_ptr<Halcyne::Pattern<std::string>> copy = original.Copy();
    EXPECT_TRUE(copy->whole);
    // Copy returns the base type, and the cast down holds because the object copied is a
    // RegExpression. The substring was captured before the copy was made, so it has to travel with
    // it.
    EXPECT_EQ(static_cast<RegExpression&>(*copy).GetSubstring(1), "A");
    EXPECT_TRUE(copy->Match("CB", true));
    // The copy has since matched "CB". Had the two shared one program or one substring list, the
    // original would now report "B".
    EXPECT_EQ(original.GetSubstring(1), "A");

    RegExpression assigned("x", false);
    ASSERT_TRUE(assigned.Match("x", false));
    // The target already holds a compiled program and a match of its own, and both have to give
    // way to those of the source.
    assigned = original;
    EXPECT_TRUE(assigned.Match("CZ", true));
    EXPECT_FALSE(assigned.Match("x", false));
}

TEST(PatternEngine, StepBudgetEndsCatastrophicBacktracking)
{
    // Exponential for a plain backtracker: every split of the a's is tried before failing.
    const std::string text = std::string(5000, 'a') + "b";
    // At each a the group can take one or two characters, so the number of ways to split the run
    // grows exponentially with its length.
    RegExpression re("(a|aa)+$", false);
    // False is also the correct answer, since the final b keeps $ from holding. The point is that
    // the search ends at all, and in reasonable time.
    EXPECT_FALSE(re.Match(text, false));
    // Giving up must look like any other failed match, with no groups left from a half-finished
    // try.
    EXPECT_EQ(re.GetSubstringCount(), 0);
    // The same program still answers ordinary texts.
    EXPECT_TRUE(re.Match("aaa", false));
    EXPECT_EQ(re.GetSubstring(0), "aaa");
}

TEST(PatternEngine, LongRepetitionsDoNotGrowTheNativeStack)
{
    // Each round of a complex repetition is a choice point: far more than a native stack
    // would hold as recursion, still within the step budget.
    const std::string text(60000, 'a');
    // The parentheses matter: the repeated item is a group, whose start and end must be saved and
    // restored for every round.
    RegExpression re("(a)*$", true);
    EXPECT_TRUE(re.Match(text, true));
    // The group holds the last of 60000 rounds, a single character, not the whole run.
    EXPECT_EQ(re.GetSubstring(1), "a");
}

TEST(PatternEngine, GroupsOfAFailedMatchAreCleared)
{
    // Because x* may match nothing, the program has no fixed first character to search for. What
    // every match must contain is "ab".
    const std::unique_ptr<PatternProgram> program = CompilePattern("x*ab");
    ASSERT_NE(program, nullptr);
    {
        // The text lives only inside this block. Groups point into the matched text, so any that
        // outlived the next call would point at freed memory.
        const std::string first = "zzab";
        ASSERT_TRUE(ExecutePattern(program.get(), first.c_str()));
        // The leftmost match starts at index 2 with x* taking nothing, so its length is that of
        // "ab".
        EXPECT_EQ(Halcyne::GetGroupLength(program.get(), 0), 2u);
    }
    // Rejected by the must-contain string before any try.
    EXPECT_FALSE(ExecutePattern(program.get(), "zz"));
    // An early rejection has to clear the groups as well, although it returns before the matcher
    // proper has run.
    EXPECT_EQ(Halcyne::GetGroupStart(program.get(), 0), nullptr);
    EXPECT_EQ(Halcyne::GetGroupCount(program.get()), 0);
}

TEST(PatternEngine, GroupAccessors)
{
    const std::unique_ptr<PatternProgram> program = CompilePattern("(b+)(c)");
    ASSERT_NE(program, nullptr);
    const char* text = "abbcd";
    ASSERT_TRUE(ExecutePattern(program.get(), text));
    // Group bounds are pointers into the caller's own text, not into a copy, so the text must
    // outlive their use. In "abbcd" the match is "bbc", from offset 1 to one past its last
    // character at offset 4.
    EXPECT_EQ(Halcyne::GetGroupStart(program.get(), 0), text + 1);
    EXPECT_EQ(Halcyne::GetGroupEnd(program.get(), 0), text + 4);
    EXPECT_EQ(Halcyne::GetGroupLength(program.get(), 1), 2u);
    EXPECT_EQ(Halcyne::GetGroupCount(program.get()), 3);
    // A group number out of range and a null program are answered with null or zero instead of
    // being read.
    EXPECT_EQ(Halcyne::GetGroupStart(program.get(), 10), nullptr);
    EXPECT_EQ(Halcyne::GetGroupLength(nullptr, 0), 0u);

    char buffer[4];
    // On success the return value is the buffer itself, so the call can be used directly as a
    // string.
    EXPECT_EQ(Halcyne::CopyGroup(program.get(), 1, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "bb");
    // Group 0 is "bbc", which needs four bytes with its terminator. With three the copy is
    // refused, not cut short.
    EXPECT_EQ(Halcyne::CopyGroup(program.get(), 0, buffer, 3), nullptr); // no room for the NUL
    EXPECT_EQ(Halcyne::CopyGroup(program.get(), 5, buffer, sizeof buffer), nullptr);

    EXPECT_FALSE(ExecutePattern(nullptr, text));
    EXPECT_FALSE(ExecutePattern(program.get(), nullptr));
    // Overwrites the first byte of the compiled code, which the engine checks before it runs a
    // program. This has to stay last, since the program is unusable afterwards.
    program->code[0] = 0;
    EXPECT_FALSE(ExecutePattern(program.get(), text));
}

TEST(PatternEngine, ProgramsAreIndependent)
{
    // Two programs used alternately keep their own groups (no shared engine state).
    const std::unique_ptr<PatternProgram> a = CompilePattern("(x+)");
    const std::unique_ptr<PatternProgram> b = CompilePattern("(y+)");
    const char* text = "xxyyy";
    ASSERT_TRUE(ExecutePattern(a.get(), text));
    // Running b before reading the groups of a is what makes the check count: with shared groups,
    // a would report the length 3 of b.
    ASSERT_TRUE(ExecutePattern(b.get(), text));
    EXPECT_EQ(Halcyne::GetGroupLength(a.get(), 1), 2u);
    EXPECT_EQ(Halcyne::GetGroupLength(b.get(), 1), 3u);
}

TEST(PatternEngine, ConcurrentMatchesShareNoState)
{
    // Each thread compiles and matches its own patterns; shared engine state would mix up
    // parse positions and groups between them.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The
        // counters are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([t, &failures] {
            const std::string name = "C" + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                // Compiling inside the loop makes compilation in one thread overlap with matching
                // in another.
                RegExpression re("(C)([0-9]+)", true);
                // For thread 2 the text is "C2", and group 2 must be "2". A digit from another
                // thread would reveal mixed groups.
                if (!re.Match(name, true) || re.GetSubstring(2) != std::to_string(t))
                    ++failures[static_cast<std::size_t>(t)];
                RegExpression other("x(y|z)*w", false);
                // The text holds neither x nor w, so any match here is an error.
                if (other.Match(name, false))
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    // All threads must have ended before the counters are read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(PatternEngine, SetsNeverMatchTheEndOfText)
{
    // The NUL that ends the text must not count as a member of a set. In "a" the set has nothing
    // left to take, so it repeats zero times and $ holds.
    const std::unique_ptr<PatternProgram> program = CompilePattern("a[bc]*$");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(ExecutePattern(program.get(), "abcb"));
    EXPECT_TRUE(ExecutePattern(program.get(), "a"));
    const std::unique_ptr<PatternProgram> single = CompilePattern("a[bc]");
    // Without the star the set needs one real character, and the end of the text does not supply
    // it.
    EXPECT_FALSE(ExecutePattern(single.get(), "a"));
}

TEST(RegNumber, Ranges)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // Both ends of a range belong to it. In "-5--2" the first minus is a sign, the second the
    // separator and the third a sign again. The ends of "5-3" are not swapped, so nothing matches,
    // not even 5 or 3. "abc" reads as 0 and therefore lies within -1 to 1.
    const Case cases[] = {
        {"10-20", "10", true},  {"10-20", "15", true},  {"10-20", "20", true},  {"10-20", "21", false},
        {"10-20", "9", false},  {"-5--2", "-5", true},  {"-5--2", "-2", true},  {"-5--2", "-3", true},
        {"-5--2", "-6", false}, {"-5--2", "-1", false}, {"5-3", "4", false},    {"5-3", "5", false},
        {"5-3", "3", false},    {"-1-1", "abc", true},  {"7", "7", true},       {"7", "8", false},
        {"", "0", true},        {"", "1", true},        {"", "2", false},       {"10-", "10", true},
    };
    for (const Case& c : cases) {
        RegNumber number(c.pattern);
        // A new RegNumber starts in range mode.
        EXPECT_FALSE(number.whole);
        EXPECT_EQ(number.Match(c.text, false), c.matches) << c.pattern << " with " << c.text;
    }
    RegNumber single("7");
    // A single number is a range with equal ends, so 7 equals both and passes the whole check too.
    EXPECT_TRUE(single.Match("7", true));
    RegNumber range("1-2");
    EXPECT_FALSE(range.Match("1", true)); // whole: the value must equal both ends
    // The copy must carry both ends: 2 lies within 1-2 and 3 lies beyond it.
    const std::unique_ptr<Halcyne::Pattern<std::string>> copy = range.Copy();
    EXPECT_TRUE(copy->Match("2", false));
    EXPECT_FALSE(copy->Match("3", false));
}

TEST(RegNumber, IsRegNumber)
{
    struct Case {
        const char* text;
        bool range;
    };
    // Both ends need digits, each with an optional sign. The minus of "-10" is a sign, which
    // leaves no separator, and "1-+" has a sign without digits. This check is stricter than Match,
    // which still accepts "10-" for the text "10".
    const Case cases[] = {{"10", false}, {"-10", false},  {"10-", false}, {"1 0-20", false}, {"a-b", false},
                          {"+1-+9", true}, {"-5--2", true}, {"10-20", true}, {"", false},       {"1-+", false}};
    for (const Case& c : cases)
        EXPECT_EQ(RegNumber::IsRegNumber(c.text), c.range) << c.text;
}

} // namespace
