// The cell of a CAR archive file (see CarArchiveCell.h).
#include "host/engine/CarArchiveCell.h"

#include "host/engine/HostText.h"
#include "host/engine/NumberText.h"

#include <array>
#include <cmath>

namespace Lodrix {

// Recognises an archive by its first line and reads six cell values from the first later line that
// begins with PBC. A header such as "!X archive 3" passes, while "! archive 3" does not. Reading
// the cell repeats the header check, so callers need not make it first.
bool IsCarArchive(std::string_view text)
{
    // Cuts off the first line so that a long text is not split for nothing. With no newline, npos
    // + 1 wraps to 0 and the empty slice is refused.
    const std::vector<TextLine> lines = SplitLines(text.substr(0, text.find('\n') + 1));
    if (lines.empty())
        return false;
    const std::string_view line = lines[0].text;
    if (line.size() < 2 || line[0] != '!' || IsWhiteSpace(line[1]))
        return false;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return false;
    const std::string_view rest = line.substr(blank);
    return rest.starts_with(" archive 2") || rest.starts_with(" archive 3");
}

std::optional<UnitCell> ReadCarArchiveCell(std::string_view text)
{
    if (!IsCarArchive(text))
        return std::nullopt;
    const std::vector<TextLine> lines = SplitLines(text);
    if (lines.size() < 4 || !StartsWithNoCase(lines[1].text, "PBC=ON"))
        return std::nullopt;
    // Starts at the fourth line, past the PBC=ON line, which has the same prefix. The first match
    // decides: a missing or non-finite value ends the search with no cell.
    for (std::size_t l = 3; l < lines.size(); ++l) {
        std::string_view rest = lines[l].text;
        if (!StartsWithNoCase(rest, "PBC"))
            continue;
        rest.remove_prefix(3);
        std::array<double, 6> values{};
        for (double& value : values) {
            std::size_t used = 0;
            value = ParseLeadingDouble(rest, &used);
            if (used == 0 || !std::isfinite(value))
                return std::nullopt;
            // Moves on by what the number used; text after the sixth value is ignored.
            rest.remove_prefix(used);
        }
        return UnitCell{values[0], values[1], values[2], values[3], values[4], values[5]};
    }
    return std::nullopt;
}

}  // namespace Lodrix
