// Words of the commands' text forms, read the way the cell, radius, feature and property forms
// need: a word at a time (limited to kMaxWordLength characters where a form limits words),
// finite numbers in the C locale ("nan" and "inf" do not read) and integers clamped to a range.
#pragma once

#include <string>

namespace Halcyne::textform {

// Forms that limit their words take words shorter than this.
constexpr std::size_t kMaxWordLength = 124;

// The next blank-separated word, consumed from the text; empty when none is left.
std::string NextWord(std::string& text);
// The whole word as a finite number; false, value untouched, otherwise.
bool ReadReal(const std::string& word, double& value);
// The whole word as an integer clamped to [low, high]; false, value untouched, when the word is
// not an integer (a number out of every range still reads, as the nearer bound).
bool ReadClampedInt(const std::string& word, int low, int high, int& value);
// The longest leading part of the text that forms a finite number, as the standard library's
// atof reads it; 0 when none does.
double LeadingReal(const std::string& text);

} // namespace Halcyne::textform
