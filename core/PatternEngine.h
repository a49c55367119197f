// The small regular-expression engine behind RegExpression: a compiler into a compact byte
// program and a backtracking matcher. Internal to the core library.
//
// All working state lives in the program and in locals of each call, so the engine is
// re-entrant. A match runs under a step budget: a pattern that would backtrack for too long
// answers "no match".
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace Halcyne {

struct PatternProgram {
    static constexpr int kGroupCount = 10; // group 0 is the whole match
    static constexpr unsigned char kMagic = 0x9C;
    static constexpr std::size_t kMaxSize = 32767; // every offset must fit 15 bits

    // Group positions of the last match, pointing into the text it was given.
    std::array<const char*, kGroupCount> start{};
    std::array<const char*, kGroupCount> end{};
    char firstChar = '\0'; // the first character of any match, when known
    bool anchored = false;  // matches only at the start of the text
    // A string every match contains (an offset into code), when the pattern starts costly.
    std::size_t mustOffset = 0;
    std::size_t mustLength = 0;
    bool hasMust = false;
    // The byte program: the magic byte, then nodes of kind, 16-bit next offset (high byte
    // first) and operand.
    std::vector<char> code;
};

// Steps (nodes visited plus characters scanned by repetitions) allowed to one match.
inline constexpr long kPatternStepBudget = 1'000'000;

// The compiled program, or null on a syntax error, an oversize program or a null argument.
std::unique_ptr<PatternProgram> CompilePattern(const char* expression);
// True when the expression matches somewhere in the text (leftmost match); fills the group
// positions. A null program or text, a damaged program or an exhausted step budget give false
// with every group cleared.
bool ExecutePattern(PatternProgram* program, const char* text);

// Group positions of the last match; null for a group outside 0 to 9 or a null program.
const char* GetGroupStart(const PatternProgram* program, int group);
const char* GetGroupEnd(const PatternProgram* program, int group);
// End minus start; 0 outside the range or for an unset group.
std::size_t GetGroupLength(const PatternProgram* program, int group);
// The number of leading groups, from 0, whose length is above 0.
int GetGroupCount(const PatternProgram* program);
// Copies a non-empty group and a terminating NUL into buffer when size is at least its
// length (buffer holds length + 1 bytes); returns buffer, or null.
char* CopyGroup(const PatternProgram* program, int group, char* buffer, std::size_t size);

} // namespace Halcyne
