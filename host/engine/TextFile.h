// Whole-file reading and writing for the host's commands.
//
// A read opens without blocking and takes only a regular file no larger than the input limit,
// in one allocation of the file's size. A write goes to a temporary file beside the target and
// replaces the target only when complete, so a failed save never leaves a half-written file nor
// damages the previous one. A symbolic link is followed and the file it names is written (a
// dangling link gets that file created), so the link stays a link; a device, a FIFO, a folder,
// a read-only file and one the user may not write are refused before anything is written. A file with several hard links
// gets a new inode under the written name only: its other names keep the previous content.
#pragma once

#include "host/engine/HostText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lodrix {

// The largest file ReadTextFile accepts, in bytes: a process-wide setting, 1 GiB unless set.
inline constexpr uint64_t kDefaultInputFileLimit = uint64_t{1} << 30;
uint64_t GetInputFileLimit();
void SetInputFileLimit(uint64_t bytes);

// False when the file cannot be opened or read. When it is refused (not a regular file, past
// the limit) and refusal is given, *refusal says why; other failures leave it unset.
bool ReadTextFile(const std::string& path, std::string& text, HostMessage* refusal = nullptr);

// Why a write to path would be refused before anything is written (symbolic links in a circle;
// a device, a FIFO, a folder, a read-only file or one the user may not write; a new name in a
// folder that is missing or cannot be written); none for a file it may replace or create.
std::optional<HostMessage> WriteTargetRefusal(const std::string& path);

// False when the text could not be written completely; the target is then as it was, and
// *failure (when given) says why: the refusal as WriteTargetRefusal words it, or the system's
// error (the disk is full, the file system is read-only, ...), else "Failed to write %s!".
bool WriteTextFile(const std::string& path, std::string_view text, HostMessage* failure = nullptr);

}  // namespace Lodrix
