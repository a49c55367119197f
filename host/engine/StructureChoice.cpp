// Texts and index checking of the structure choice.
#include "host/engine/StructureChoice.h"

namespace Lodrix {

// Builds the dialog's texts in one language and turns the chooser's answer into an index that is
// valid for the readers. Items are numbered from 1 for display, while names and the chosen index
// count from 0.
StructureChoiceTexts MakeStructureChoiceTexts(int count, Language language, const std::vector<std::string>& names)
{
    const bool english = language == Language::English;
    StructureChoiceTexts texts;
    const std::string n = std::to_string(count);
    texts.title = english ? "Please select a structure" : "请选择一种结构";
    texts.prompt = english ? FormatMessage("This file contains %i structures.\nPlease select one: ", n)
                           : FormatMessage("该文件包含有%i个结构。\n请选择其中一个：", n);
    texts.okButton = english ? "OK" : "确定";
    for (int i = 1; i <= count; ++i) {
        std::string item = FormatMessage(english ? "No. %i" : "第%i个", std::to_string(i));
        const auto at = static_cast<std::size_t>(i - 1);
        // A names list shorter than count leaves the remaining items with their number alone.
        if (at < names.size() && !names[at].empty())
            item += "  " + names[at];
        texts.items.push_back(std::move(item));
    }
    return texts;
}

int ChooseStructure(const StructureChooser& chooser, int count)
{
    // An empty std::function throws when called, so it is tested before the call.
    if (count < 2 || !chooser)
        return 0;
    const int index = chooser(count);
    return index >= 0 && index < count ? index : 0;
}

}  // namespace Lodrix
