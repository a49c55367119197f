// The control's English texts whose wording is ours: menu items, page and dialog captions,
// labels and credits. Texts with a fixed wording (messages, keys) stay where they are used.
#pragma once

#include <string_view>

// The text for a key such as "menu.tool.rotate"; an unknown key gives the key itself, so a
// missing entry shows up on screen instead of as a blank.
std::string_view EnglishText(std::string_view key);
