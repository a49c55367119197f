// A regular-expression pattern of selection texts. A leading * stands for any text.
#pragma once

#include "core/Pattern.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

struct PatternProgram;

class RegExpression : public Pattern<std::string> {
public:
    // The expression is the text trimmed of whitespace, with a '.' put before a leading '*'.
    // Nothing is compiled until the first match.
    RegExpression(const std::string& text, bool whole);
    // Copies share no program: each compiles its own on first use.
    RegExpression(const RegExpression& other);
    RegExpression& operator=(const RegExpression& other);
    ~RegExpression() override;

    std::unique_ptr<Pattern<std::string>> Copy() const override;
    // True when the text (the entire text, with `whole`) holds a non-empty match. The empty
    // text matches only ".*". Fills the substrings with the groups of the match.
    bool Match(const std::string& text, bool whole) override;

    // Group i of the last match; empty outside 0 to GetSubstringCount() - 1.
    std::string GetSubstring(int i) const;
    int GetSubstringCount() const { return static_cast<int>(substrings.size()); }

    // True when the text holds any of *+\.^[]$&() ('?' and '|' alone do not count).
    static bool IsRegExpression(const std::string& text);

private:
    std::string expression;
    std::vector<std::string> substrings;
    std::unique_ptr<PatternProgram> program; // null until compiled
};

} // namespace Halcyne
