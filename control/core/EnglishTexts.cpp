// The table behind EnglishText: one entry a line, grouped by the window that shows it.
#include "control/core/EnglishTexts.h"

#include <string_view>
#include <unordered_map>

namespace {

struct EnglishEntry {
    std::string_view key;
    std::string_view text;
};

constexpr EnglishEntry kEnglishEntries[] = {
    {"control.caption", "Viewer"},
};

const std::unordered_map<std::string_view, std::string_view>& EnglishTable() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> byKey;
        for (const auto& entry : kEnglishEntries) byKey.emplace(entry.key, entry.text);
        return byKey;
    }();
    return table;
}

} // namespace

std::string_view EnglishText(std::string_view key) {
    const auto& table = EnglishTable();
    const auto found = table.find(key);
    return found == table.end() ? key : found->second;
}
