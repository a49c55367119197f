// NamedCollection: the named group of a document, a validating set whose name is its label.
// Selecting, unselecting, showing or hiding the group does the same to every member.
#pragma once

#include "datamodel/object/SetCollection.h"

#include <string>

namespace Halcyne {

class NamedCollection : public SetCollection {
    HALCYNE_DECLARE_CLASS(NamedCollection)

public:
    NamedCollection(Object* parent, const std::string& name);
    NamedCollection(const NamedCollection& other);

    std::unique_ptr<Base> ShallowCopy() const override;
    std::string GetCommonName() const override;

    void Select(bool deep) override;
    void UnSelect(bool deep) override;
    void SetVisible(bool deep) override;
    void SetInvisible(bool deep) override;

protected:
    NamedCollection();
};

} // namespace Halcyne
