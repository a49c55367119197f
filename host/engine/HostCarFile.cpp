// The head of the host's ".car" files (see HostCarFile.h).
#include "host/engine/HostCarFile.h"

#include "host/engine/NumberText.h"

#include <cmath>

namespace Lodrix {

// Takes the first character as the kind and then peels six numbers off the front of the rest, one
// ParseLeadingDouble at a time, so the structure text after them is left unread.
std::optional<HostCarCell> ReadHostCarCell(std::string_view text)
{
    if (text.empty() || (text[0] != '#' && text[0] != '%'))
        return std::nullopt;
    HostCarCell cell;
    cell.cartesian = text[0] == '#';
    std::string_view rest = text.substr(1);
    for (double& value : cell.values) {
        std::size_t used = 0;
        value = ParseLeadingDouble(rest, &used);
        if (used == 0 || !std::isfinite(value))
            return std::nullopt;
        rest.remove_prefix(used);
    }
    return cell;
}

}  // namespace Lodrix
