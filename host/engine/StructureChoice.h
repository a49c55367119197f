// The structure choice: the texts of the dialog that asks which structure of a file to take
// (a CIF with several blocks, an XYZ file with several structures), and the chooser that the
// readers call with the count.
#pragma once

#include "host/engine/HostText.h"

#include <functional>
#include <string>
#include <vector>

namespace Lodrix {

struct StructureChoiceTexts {
    std::string title;
    std::string prompt;
    std::string okButton;
    std::vector<std::string> items;  // one per structure, numbered from 1; the first is selected
};

// `names`, when given, stand beside the numbers: "No. 2  quartz" (an empty name adds nothing).
StructureChoiceTexts MakeStructureChoiceTexts(int count, Language language,
                                              const std::vector<std::string>& names = {});

// Given the number of structures (at least 2), returns the chosen index from 0; the dialog's
// close box gives -1.
using StructureChooser = std::function<int(int count)>;

// The chooser's answer as an index that the readers can use: no chooser, no choice or an index out
// of range take the first structure.
int ChooseStructure(const StructureChooser& chooser, int count);

}  // namespace Lodrix
