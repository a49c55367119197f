// SelectionQueryScope: while one lives, its tree root answers whether anything is selected from
// one walk, and the selection queries answer "nothing" at once when nothing is. For callers that
// ask many commands about one unchanging document (a menu's states): without it each query walks
// the whole tree. The tree must not change while a scope is open.
#pragma once

namespace Halcyne {

class TreeRoot;

class SelectionQueryScope {
public:
    explicit SelectionQueryScope(const TreeRoot& root);
    ~SelectionQueryScope();
    SelectionQueryScope(const SelectionQueryScope&) = delete;
    SelectionQueryScope& operator=(const SelectionQueryScope&) = delete;

    // The innermost open scope of the root, or null.
    static SelectionQueryScope* Find(const TreeRoot& root);
    // TreeRoot::IsAnySelected's answer (a top-most selected node), walked for once.
    bool IsAnySelected();
    // Whether any node below the root is selected, walked for once.
    bool IsAnyNodeSelected();
    // The answer of IsAnyNodeSelected from a walk the caller made anyway.
    void SetAnyNodeSelected(bool any) { m_anyNode = any ? 1 : 0; }

private:
    const TreeRoot& m_root;
    SelectionQueryScope* m_outer;
    int m_anyTop = -1; // -1: not asked yet
    int m_anyNode = -1;
};

} // namespace Halcyne
