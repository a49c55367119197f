// Tree paths: positions among siblings from a node up to the top, and invariant paths
// ("/0/3/12/") from the top down, found again in a tree of the same shape.
#include "datamodel/object/TreeNode.h"

#include "core/Prefetch.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace Halcyne {

int TreeNode::GetTreePosition(std::vector<int>& positions, bool reverse) const
{
    int written = 0;
    for (const TreeNode* node = this; node->GetParent() != nullptr; node = node->GetParent()) {
        if (static_cast<std::size_t>(written) >= positions.size())
            positions.resize(static_cast<std::size_t>(written) + 1);
        positions[static_cast<std::size_t>(written++)] = node->GetIndex();
    }
    if (reverse)
        std::reverse(positions.begin(), positions.begin() + written);
    return written;
}

std::string TreeNode::GetInvariant() const
{
    // Built in place: selections make one path per picked object, and a path short enough for
    // the string's own buffer then needs no allocation.
    constexpr int kShallow = 16;
    int shallow[kShallow];
    std::vector<int> deep;
    int n = 0;
    for (const TreeNode* node = this; node->GetParent() != nullptr; node = node->GetParent()) {
        const int index = node->GetIndex();
        if (n < kShallow) {
            shallow[n] = index;
        } else {
            if (deep.empty())
                deep.assign(shallow, shallow + kShallow);
            deep.push_back(index);
        }
        ++n;
    }
    const int* positions = deep.empty() ? shallow : deep.data();
    // "/", then each index with its "/": at most 11 characters an index.
    constexpr std::size_t kIndexChars = 12;
    char local[1 + kShallow * kIndexChars];
    std::vector<char> large;
    if (n > kShallow)
        large.resize(1 + static_cast<std::size_t>(n) * kIndexChars);
    char* const begin = n <= kShallow ? local : large.data();
    char* out = begin;
    *out++ = '/';
    for (int i = n - 1; i >= 0; --i) {
        out = std::to_chars(out, out + kIndexChars, positions[i]).ptr;
        *out++ = '/';
    }
    return std::string(begin, out);
}

namespace {

// A decimal index as the path reader takes it: an optional sign and at most nine digits, so
// that an overlong number is refused instead of wrapping. Leading zeros do not count.
bool ReadPathIndex(std::string_view text, std::size_t& pos, long& value)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] == '0')
        ++pos;
    long v = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (++digits > 9)
            return false;
        v = v * 10 + (text[pos++] - '0');
    }
    if (pos == start)
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace

void TreeNode::PrefetchInvariant(const std::string& path, int stage) const
{
    constexpr int kMaxSteps = 16; // deeper paths go without
    long steps[kMaxSteps];
    int n = 0;
    for (std::size_t pos = 1; pos < path.size(); ++pos) {
        if (n == kMaxSteps || !ReadPathIndex(path, pos, steps[n]))
            return;
        ++n;
    }
    if (n == 0 || stage < 0 || stage > 2)
        return;
    // The parent, reached through nodes the earlier items' walks left in the cache.
    const TreeNode* parent = this;
    for (int i = 0; i + 1 < n && parent != nullptr; ++i)
        parent = parent->GetChild(static_cast<int>(steps[i])); // nine digits at most: an int
    if (parent == nullptr)
        return;
    const long last = steps[n - 1];
    if (stage == 2) {
        PrefetchLinks(parent);
        return;
    }
    if (stage == 1) {
        // The slot's address needs only the parent's block pointer, not the block (whose count
        // is not in yet: the address is formed as a number, so a slot past the end is no
        // pointer out of bounds).
        if (const auto* slots = parent->m_children.begin(); slots != nullptr && last >= 0)
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(slots) +
                                                             static_cast<std::uintptr_t>(last) * sizeof *slots));
        return;
    }
    PrefetchLines<3>(parent->GetChild(static_cast<int>(last)));
}

TreeNode* TreeNode::FindInvariant(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    TreeNode* node = const_cast<TreeNode*>(this);
    std::size_t pos = 1;
    while (pos < path.size() && node != nullptr) {
        long index = 0;
        if (!ReadPathIndex(path, pos, index))
            return nullptr;
        ++pos; // the separator
        node = index >= 0 && index < node->GetNumChildren() ? node->GetChild(static_cast<int>(index)) : nullptr;
    }
    return node;
}

} // namespace Halcyne
