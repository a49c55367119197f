// The font-name list: the installed outline (TrueType-like) font families for Latin or symbol
// text, gathered once per process for the label font lists. Fonts installed later are not seen.
#pragma once

#include <string>
#include <vector>

// The list, sorted in ascending byte order; gathered on the first call made while a
// QGuiApplication exists (empty before one does).
const std::vector<std::string>& GetFontNames();
