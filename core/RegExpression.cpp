// Regular-expression patterns over the engine of PatternEngine.
#include "core/RegExpression.h"

#include "core/PatternEngine.h"

#include <string_view>

namespace Halcyne {

namespace {

// Turns a selection text into a trimmed expression, compiles it on the first non-empty match and
// keeps the program for later ones. Match runs the program and copies the groups into substrings,
// which GetSubstring then serves until the next match replaces them.
bool IsExpressionSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

RegExpression::RegExpression(const std::string& text, bool wholeText)
{
    whole = wholeText;
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsExpressionSpace(text[first]))
        ++first;
    while (last > first && IsExpressionSpace(text[last - 1]))
        --last;
    expression = text.substr(first, last - first);
    // A '*' needs something to repeat: "*CA" becomes ".*CA".
    if (!expression.empty() && expression[0] == '*')
        expression.insert(expression.begin(), '.');
}

RegExpression::RegExpression(const RegExpression& other)
    : Pattern<std::string>(other), expression(other.expression), substrings(other.substrings)
{
}

RegExpression& RegExpression::operator=(const RegExpression& other)
{
    if (this != &other) {
        Pattern<std::string>::operator=(other);
        expression = other.expression;
        substrings = other.substrings;
        // The program was compiled from the old expression; dropping it makes the next match
        // compile the new one.
        program.reset();
    }
    return *this;
}

// Defined here because the header only declares PatternProgram, and unique_ptr needs the complete
// type to delete it.
RegExpression::~RegExpression() = default;

std::unique_ptr<Pattern<std::string>> RegExpression::Copy() const
{
    return std::make_unique<RegExpression>(*this);
}

bool RegExpression::Match(const std::string& text, bool wholeText)
{
    if (text.empty()) {
        substrings.clear();
        return expression == ".*";
    }
    // After a failed compilation program stays null, so each later match of a non-empty text tries
    // again and returns false.
    if (program == nullptr) {
        program = CompilePattern(expression.c_str());
        if (program == nullptr) {
            substrings.clear();
            return false;
        }
    }
    ExecutePattern(program.get(), text.c_str());
    substrings.clear();
    for (int i = 0; i < PatternProgram::kGroupCount; ++i) {
        const std::size_t length = GetGroupLength(program.get(), i);
        // Success is read from the group lengths: an empty group 0 means no match. The first empty
        // group also ends the list, so groups after it are not kept.
        if (length == 0)
            break;
        substrings.emplace_back(GetGroupStart(program.get(), i), length);
    }
    if (substrings.empty())
        return false;
    // Group 0 is the matched part. When it is shorter than the text, a whole-text match returns
    // false but the substrings stay filled.
    return !wholeText || substrings[0] == text;
}

std::string RegExpression::GetSubstring(int i) const
{
    if (i < 0 || i >= GetSubstringCount())
        return {};
    return substrings[static_cast<std::size_t>(i)];
}

bool RegExpression::IsRegExpression(const std::string& text)
{
    return text.find_first_of("*+\\.^[]$&()") != std::string::npos;
}

} // namespace Halcyne
