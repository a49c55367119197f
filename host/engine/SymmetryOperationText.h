// The operations text that the symmetry-operations dialog collects: blocks of a marker line
// ("%" cell coordinates, "#" Angstrom) and three rows of rotation and translation, written with
// LF (read with either line end), and the history of that text behind Undo, Redo and Clear.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/SymmetryOperationList.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lodrix {

class SpaceGroupRecord;

// The twelve boxes as typed: per row three rotation values and then the translation.
struct OperationBoxes {
    std::array<std::string, 9> rotation;     // row by row
    std::array<std::string, 3> translation;  // a, b, c
};

// The Add block: "\n%c\n%-6s %-6s %-6s %-s\n" for the marker and each row. A box that does not
// hold exactly one finite number is refused with a message naming it.
std::optional<std::string> MakeOperationBlock(OperationFrame frame, const OperationBoxes& boxes, HostMessage* error);

// Every operation of a group's setting as "\n%\n" and three rows "%.16f %.16f %.16f %.16f\n".
std::string SpaceGroupOperationsText(const SpaceGroupRecord& group, int setting);

// The operations text as the engine takes it: the text, then "\nEND".
std::string OperationsFileText(std::string_view operationsText);

HostMessage NotANumberMessage(std::string_view box);

// The dialog's history of operations texts: Add and Clear record a step, Undo and Redo move
// through the steps. It grows as needed.
class OperationsHistory {
public:
    explicit OperationsHistory(std::string initial);

    const std::string& Text() const { return m_texts[m_current]; }
    void Add(const std::string& block);  // appends the block and records the step
    void Clear();                       // records an empty text unless it is empty already
    void Undo();
    void Redo();
    bool CanUndo() const { return m_current > 0; }
    bool CanRedo() const { return m_current < m_newest; }
    bool CanClear() const { return !Text().empty(); }

private:
    void Record(std::string text);

    std::vector<std::string> m_texts;
    std::size_t m_current = 0;
    std::size_t m_newest = 0;
};

}  // namespace Lodrix
