// Commands for the control's tests, built on the object model alone: move, add and delete
// atoms, relabel, zoom and turn the view, plus commands that fail, are not undoable or want
// checkpoints. They find their objects through stored references on every run, as real
// commands do.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OIV.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/ObjectProperty.h"

#include <cstdio>
#include <unordered_map>
#include <utility>

#include <memory>
#include <string>
#include <vector>

namespace controltest {

using Halcyne::ChemDoc;
using Halcyne::Command;

template <typename Derived>
class TestCommand : public Command {
public:
    std::unique_ptr<Command> Copy() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
    HowBadly WantsCheckpoint() const override { return m_wantsCheckpoint ? NeedsCheckpoint : NoCheckpoint; }
    void SetWantsCheckpoint(bool on) { m_wantsCheckpoint = on; }

private:
    bool m_wantsCheckpoint = false;
};

// Moves one atom; merges with a later move of the same atom.
class MoveAtom : public TestCommand<MoveAtom> {
public:
    MoveAtom(const Halcyne::Object* atom, const Halcyne::Point3d& offset) : m_atom(atom), m_offsets{offset} {}
    const char* GetName() const override { return "Move Atom"; }
    bool Do(ChemDoc* doc) override
    {
        auto* atom = dynamic_cast<Halcyne::Atom3d*>(m_atom.GetObject(*doc->GetTreeRoot()));
        if (atom == nullptr)
            return false;
        for (const Halcyne::Point3d& offset : m_offsets)
            atom->SetXYZ(atom->GetXYZ() + offset);
        return true;
    }
    // Keeps the steps, so that a replay repeats the drag to the last bit.
    bool Merge(const Command* next) override
    {
        const auto* move = dynamic_cast<const MoveAtom*>(next);
        if (move == nullptr || move->m_atom != m_atom)
            return false;
        m_offsets.insert(m_offsets.end(), move->m_offsets.begin(), move->m_offsets.end());
        return true;
    }

private:
    Halcyne::OIV m_atom;
    std::vector<Halcyne::Point3d> m_offsets;
};

// Adds an atom bonded to another one of the same molecule.
class AddAtom : public TestCommand<AddAtom> {
public:
    AddAtom(const Halcyne::Object* neighbour, const char* symbol, const Halcyne::Point3d& at)
        : m_neighbour(neighbour), m_symbol(symbol), m_at(at)
    {
    }
    const char* GetName() const override { return "Add Atom"; }
    bool Do(ChemDoc* doc) override
    {
        auto* neighbour = dynamic_cast<Halcyne::Atom3d*>(m_neighbour.GetObject(*doc->GetTreeRoot()));
        if (neighbour == nullptr || neighbour->GetParent() == nullptr)
            return false;
        auto* atom = new Halcyne::Atom3d(neighbour->GetParent(), m_symbol.c_str());
        atom->SetXYZ(m_at);
        neighbour->MakeBond(atom, Halcyne::Bond::Single);
        return true;
    }

private:
    Halcyne::OIV m_neighbour;
    std::string m_symbol;
    Halcyne::Point3d m_at;
};

class DeleteObject : public TestCommand<DeleteObject> {
public:
    explicit DeleteObject(const Halcyne::Object* object) : m_object(object) {}
    const char* GetName() const override { return "Delete"; }
    bool Do(ChemDoc* doc) override
    {
        Halcyne::Object* object = m_object.GetObject(*doc->GetTreeRoot());
        if (object == nullptr)
            return false;
        Halcyne::RemoveNode(object);
        return true;
    }

private:
    Halcyne::OIV m_object;
};

class SetLabel : public TestCommand<SetLabel> {
public:
    SetLabel(const Halcyne::Object* object, std::string label) : m_object(object), m_label(std::move(label)) {}
    const char* GetName() const override { return "Label"; }
    bool Do(ChemDoc* doc) override
    {
        Halcyne::Object* object = m_object.GetObject(*doc->GetTreeRoot());
        if (object == nullptr)
            return false;
        object->SetLabel(m_label);
        return true;
    }

private:
    Halcyne::OIV m_object;
    std::string m_label;
};

// Sets the view size; merges with a later zoom by taking its size.
class Zoom : public TestCommand<Zoom> {
public:
    explicit Zoom(double size) : m_size(size) {}
    const char* GetName() const override { return "Zoom"; }
    UpdateHint GetUpdateHint() const override { return UpdateViewMatrix; }
    bool Do(ChemDoc* doc) override
    {
        doc->SetViewSize(m_size);
        return true;
    }
    bool Merge(const Command* next) override
    {
        const auto* zoom = dynamic_cast<const Zoom*>(next);
        if (zoom == nullptr)
            return false;
        m_size = zoom->m_size;
        return true;
    }

private:
    double m_size;
};

// Turns the view about y; merges with a later turn by keeping its steps.
class TurnView : public TestCommand<TurnView> {
public:
    explicit TurnView(double degrees) : m_steps{degrees} {}
    const char* GetName() const override { return "Rotate"; }
    UpdateHint GetUpdateHint() const override { return UpdateViewMatrix; }
    bool Do(ChemDoc* doc) override
    {
        for (const double degrees : m_steps)
            doc->GetMatrix() = doc->GetMatrix() * Halcyne::Matrix4x4(Halcyne::Point3d(0, 1, 0), degrees);
        return true;
    }
    bool Merge(const Command* next) override
    {
        const auto* turn = dynamic_cast<const TurnView*>(next);
        if (turn == nullptr)
            return false;
        m_steps.insert(m_steps.end(), turn->m_steps.begin(), turn->m_steps.end());
        return true;
    }
    double GetDegrees() const
    {
        double sum = 0;
        for (const double degrees : m_steps)
            sum += degrees;
        return sum;
    }

private:
    std::vector<double> m_steps;
};

class Fails : public TestCommand<Fails> {
public:
    const char* GetName() const override { return "Fails"; }
    bool Do(ChemDoc*) override
    {
        SetErrorMessage("no luck");
        return false;
    }
};

class NotUndoable : public TestCommand<NotUndoable> {
public:
    const char* GetName() const override { return "Export"; }
    bool IsUndoable() const override { return false; }
    UpdateHint GetUpdateHint() const override { return UpdateNothing; }
    bool Do(ChemDoc*) override
    {
        ++runs;
        return true;
    }
    int runs = 0;
};

// A molecule of n carbon atoms in a bonded chain, under the document's root.
inline Halcyne::Molecule* AddChainMolecule(ChemDoc& doc, int n, double x0 = 0)
{
    auto* molecule = new Halcyne::Molecule(doc.GetTreeRoot());
    molecule->SetLabel("chain");
    Halcyne::Atom3d* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* atom = new Halcyne::Atom3d(molecule, i % 5 == 4 ? "N" : "C");
        atom->SetXYZ(Halcyne::Point3d(x0 + 1.5 * i, 0.3 * (i % 3), 0.1 * i));
        if (previous != nullptr)
            previous->MakeBond(atom, Halcyne::Bond::Single);
        previous = atom;
    }
    return molecule;
}

// The document's whole content in a form that does not depend on object identifiers (which
// every restore renews): each object depth first with its class, depth, label, selection,
// properties and exact position (of the leaves), each bond with the walk indexes of its ends, then the view
// matrix and the drawing options.
inline std::string Dump(ChemDoc& doc)
{
    std::string out;
    char buffer[160];
    std::unordered_map<const Halcyne::TreeNode*, int> index;
    std::vector<std::pair<const Halcyne::TreeNode*, int>> stack{{doc.GetTreeRoot(), 0}};
    std::vector<const Halcyne::Bond*> bonds;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        const int number = static_cast<int>(index.size());
        index[node] = number;
        std::snprintf(buffer, sizeof buffer, "%d %s sel=%d", depth, node->GetRuntimeClass()->m_lpszClassName,
                      node->IsSelected() ? 1 : 0);
        out += buffer;
        const bool leaf = node->GetNumChildren() == 0;
        if (const auto* object = dynamic_cast<const Halcyne::Object*>(node)) {
            out += " label=" + object->GetLabel();
        }
        // What a parent reports of its children (centres, formulas) follows from theirs.
        if (const auto* object = dynamic_cast<const Halcyne::Object*>(node); object != nullptr && leaf) {
            Halcyne::ObjectPropertyArray properties;
            object->GetProperties(properties);
            for (const Halcyne::ObjectProperty& property : properties)
                out += " " + property.GetName() + "=" + property.GetStringValue();
        }
        if (const auto* geometric = dynamic_cast<const Halcyne::Geometric*>(node); geometric != nullptr && leaf) {
            const Halcyne::Point3d p = geometric->GetXYZ();
            std::snprintf(buffer, sizeof buffer, " xyz=%a,%a,%a", p.GetX(), p.GetY(), p.GetZ());
            out += buffer;
        }
        if (const auto* bond = dynamic_cast<const Halcyne::Bond*>(node))
            bonds.push_back(bond);
        out += "\n";
        for (int i = node->GetNumChildren() - 1; i >= 0; --i)
            stack.emplace_back(node->GetChild(i), depth + 1);
    }
    for (const Halcyne::Bond* bond : bonds) {
        std::snprintf(buffer, sizeof buffer, "bond %d %d-%d type %d\n", index[bond], index[bond->GetAtom1()],
                      index[bond->GetAtom2()], static_cast<int>(bond->GetType()));
        out += buffer;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            std::snprintf(buffer, sizeof buffer, "m%d%d=%a ", i, j, doc.GetMatrix().Get(i, j));
            out += buffer;
        }
    std::snprintf(buffer, sizeof buffer, "\nview=%a width=%a font=%a stereo=%a quality=%d", doc.GetViewSize(),
                  doc.GetLineWidth(), doc.GetFontScale(), doc.GetStereoAngle(), doc.GetGraphQuality());
    out += buffer;
    return out;
}

} // namespace controltest
