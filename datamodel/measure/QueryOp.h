// QueryOp: a logic node of a pharmacophore query. It holds the operator that says how the terms
// below it combine ("And", "Or", "Exclude", "Fit") and whether it is the query's top logic node;
// nothing evaluates it. Below a shown "Or" node the other logic nodes are hidden. Also the base
// of the query atom and the query point.
#pragma once

#include "datamodel/object/Geometric.h"

#include <cstdint>
#include <string>

namespace Halcyne {

template <class C>
class PropertyList;

class QueryOp : public Geometric3d {
    HALCYNE_DECLARE_CLASS(QueryOp)

public:
    // Stored values: other numbers may come from documents and stay as read.
    enum OpType : int32_t {
        NoOp = 0,
        And = 1,
        Or = 2,
        Exclude = 3,
        Fit = 4,
    };

    explicit QueryOp(Object* parent, OpType op = NoOp);
    QueryOp& operator=(const QueryOp&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    // The operator and the root flag after the position: one byte each.
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // "Or": a node already visible changes nothing; otherwise, following children, the logic
    // nodes among them are hidden and every other child is shown.
    void SetVisible(bool recursive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    OpType GetOp() const { return m_op; }
    // The operator's text; text stays as it was for a value outside the table.
    void GetOp(std::string& text) const;
    void SetOp(OpType op) { m_op = op; }
    bool GetRoot() const { return m_root; }
    void SetRoot(bool root) { m_root = root; }

protected:
    QueryOp();
    QueryOp(const QueryOp& other) = default;

private:
    static const PropertyList<QueryOp> kProperties;

    OpType m_op = NoOp;
    bool m_root = false;
};

} // namespace Halcyne
