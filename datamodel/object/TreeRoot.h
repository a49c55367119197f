// TreeRoot: the top node of a document's tree. Keeps the table of logical identifiers, answers
// what is selected, visible and applicable, which classes occur, creates and finds named groups
// and broadcasts a change notice.
#pragma once

#include "core/OIDArray.h"
#include "datamodel/object/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class BaseCollection;
class LogicalIdentifierList;
class NamedCollection;

using ClassTypeArray = std::vector<unsigned>;
using ClassNameArray = std::vector<std::string>;

class TreeRoot : public EventMaskLevel<TreeRoot, Object> {
    HALCYNE_DECLARE_CLASS(TreeRoot)

public:
    // What a selection or visibility query gathers: every qualifying object (0), or only the
    // top-most ones, whose parent does not qualify (any other value).
    enum SelectionSetType : int32_t { AllObjects = 0, TopObjects = 1 };
    // Code of TreeRoot's class type: a change broadcast.
    static constexpr unsigned short ChangeBroadcast = 1;

    TreeRoot();
    ~TreeRoot() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    // Selects (shows) every descendant; the root itself never stays selected (ends invisible).
    void Select(bool recursive) override;
    void SetVisible(bool recursive) override;
    void NodeInserted(TreeNode* node, bool recursive) override;
    void NodeRemoved(TreeNode* node, bool recursive) override;
    TreeRoot* AsTreeRoot() override { return this; }

    // The selected objects when anything is selected, otherwise everything visible; answers
    // the collection's number of items.
    virtual int GetApplicableObjects(BaseCollection& out, const Filter& filter) const;
    virtual int GetApplicableObjects(BaseCollection& out, unsigned classType) const;
    virtual int GetApplicableObjects(BaseCollection& out) const;
    // A new group under the root holding every selected descendant.
    virtual NamedCollection* CreateNamedCollection(const std::string& name);
    virtual NamedCollection* FindNamedCollection(const std::string& name);
    virtual Object* GetLogicalObject(unsigned long lid) const;
    virtual void AddObjectLid(TreeNode* node) const;
    virtual void AddObjectLidCopy(TreeNode* node) const;
    virtual void RemoveObjectLid(TreeNode* node) const;
    // Room for that many more identifiers, for a tree about to record them all at once.
    void ReserveLids(std::size_t entries);

    // Deletes every child with its subtree.
    void Empty();

    bool IsAnySelected() const;
    bool IsAnySelected(const Filter& filter) const;
    int GetNumSelected(int kind) const;
    int GetNumSelected(unsigned classType, int kind) const;
    int GetNumSelected(const Filter& filter, int kind) const;
    bool GetSelectionSet(BaseCollection& out, int kind) const;
    bool GetSelectionSet(BaseCollection& out, unsigned classType, int kind) const;
    bool GetSelectionSet(BaseCollection& out, const ClassTypeArray& types, int kind) const;
    bool GetSelectionSet(BaseCollection& out, const Filter& filter, int kind) const;
    // Everything that is not both selected and of one of the types.
    bool GetUnselectedSet(BaseCollection& out, const ClassTypeArray& types, int kind) const;
    void GetSelectionSetOIDArray(OIDArray& oids) const;

    bool IsAnyVisible() const;
    bool IsAnyVisible(const Filter& filter) const;
    int GetNumVisible(int kind) const;
    int GetNumVisible(unsigned classType, int kind) const;
    int GetNumVisible(const Filter& filter, int kind) const;
    bool GetVisibleSet(BaseCollection& out, int kind) const;
    bool GetVisibleSet(BaseCollection& out, unsigned classType, int kind) const;
    bool GetVisibleSet(BaseCollection& out, const Filter& filter, int kind) const;
    bool GetInvisibleSet(BaseCollection& out, const ClassTypeArray& types, int kind) const;
    void GetVisibleSetOIDArray(OIDArray& oids) const;

    TreeNode* GetFirstOneOf(const Filter& filter) const;
    bool CheckForObjects(const Filter& filter) const;

    // The classes of the descendants (with the root when includeRoot), each once.
    void GetClasses(ClassTypeArray& types, bool includeRoot) const;
    void GetClasses(ClassTypeArray& types, const Filter& filter, bool includeRoot) const;
    void GetClassNames(ClassNameArray& names, bool includeRoot) const;
    void GetClassNames(ClassNameArray& names, const Filter& filter, bool includeRoot) const;
    void GetCommonClassNames(ClassNameArray& names, bool includeRoot) const;
    void GetCommonClassNames(ClassNameArray& names, const Filter& filter, bool includeRoot) const;
    void GetSelectedClasses(ClassTypeArray& types) const;
    void GetSelectedClasses(ClassTypeArray& types, const Filter& filter) const;
    void GetSelectedClassNames(ClassNameArray& names) const;
    void GetSelectedClassNames(ClassNameArray& names, const Filter& filter) const;
    void GetSelectedCommonClassNames(ClassNameArray& names) const;
    void GetSelectedCommonClassNames(ClassNameArray& names, const Filter& filter) const;

    // Delivers a change event with the hint to the root's registrations, whatever the masks
    // and the notification switch say.
    void BroadcastChange(int hint);

    const LogicalIdentifierList& GetLidList() const { return *m_lids; }

protected:
    TreeRoot(const TreeRoot& other);

private:
    void CreateLidList(const LogicalIdentifierList* from);

    std::unique_ptr<LogicalIdentifierList> m_lids;
};

} // namespace Halcyne
