// Whole-file reading and writing for the host's commands. A write goes to a temporary file
// beside the target and replaces the target only when complete, so a failed save never leaves
// a half-written file nor damages the previous one.
#pragma once

#include <string>
#include <string_view>

namespace Lodrix {

// False when the file cannot be opened or read.
bool ReadTextFile(const std::string& path, std::string& text);

// False when the text could not be written completely; the target is then as it was.
bool WriteTextFile(const std::string& path, std::string_view text);

}  // namespace Lodrix
