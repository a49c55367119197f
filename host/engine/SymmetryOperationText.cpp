// Operations text blocks and their history (see SymmetryOperationText.h).
#include "host/engine/SymmetryOperationText.h"

#include "host/engine/NumberText.h"
#include "host/engine/SpaceGroupRecord.h"

namespace Lodrix {

// Writes operations in the grammar that ParseOperations reads, either from the dialog's boxes or
// from a space group's table, and keeps the history of the collected text. Each history step is a
// complete text, so Undo and Redo only move an index. That index never passes m_newest, the last
// step.
HostMessage NotANumberMessage(std::string_view box)
{
    return {FormatMessage("Error: \"%s\" is not a number. Please enter numbers in the matrix and the translation.", box),
            FormatMessage("错误：“%s”不是数值，请在矩阵和平移量中输入数值！", box)};
}

std::optional<std::string> MakeOperationBlock(OperationFrame frame, const OperationBoxes& boxes, HostMessage* error)
{
    std::string block = "\n";
    block += static_cast<char>(frame);
    block += '\n';
    for (int row = 0; row < 3; ++row) {
        // Row 1 takes rotation boxes 3, 4 and 5, then translation box 1.
        const std::string* values[] = {&boxes.rotation[3 * row], &boxes.rotation[3 * row + 1],
                                       &boxes.rotation[3 * row + 2], &boxes.translation[row]};
        for (int column = 0; column < 4; ++column) {
            double number = 0.0;
            // One word only: a blank inside would split the value in the engine's reading.
            if (!ParseFiniteNumber(*values[column], number) || SplitWords(*values[column]).size() != 1) {
                if (error != nullptr)
                    *error = NotANumberMessage(*values[column]);
                return std::nullopt;
            }
            // The text goes in as typed, not as the parsed number. The extra blank separates
            // values that fill all six places, such as "-0.3333".
            block += column < 3 ? PadRight(*values[column], 6) + " " : *values[column];
        }
        block += '\n';
    }
    return block;
}

std::string SpaceGroupOperationsText(const SpaceGroupRecord& group, int setting)
{
    std::string text;
    for (int k = 0; k < group.GetOperationCount(setting); ++k) {
        text += "\n%\n";
        for (int row = 0; row < 3; ++row) {
            // Row 2 reads values 6, 7 and 8, then 11 for its translation. An absent setting has no
            // operations and gives empty text.
            for (int j : {3 * row, 3 * row + 1, 3 * row + 2})
                text += FormatFixed(group.GetOperationValue(setting, k, j), 16) + " ";
            text += FormatFixed(group.GetOperationValue(setting, k, 9 + row), 16) + "\n";
        }
    }
    return text;
}

std::string OperationsFileText(std::string_view operationsText)
{
    std::string text(operationsText);
    // The line end keeps the last number from joining END, which stops the reading because it is
    // no marker.
    text += "\nEND";
    return text;
}

// The history starts with one step and is never empty, so Text always has an element to return.
OperationsHistory::OperationsHistory(std::string initial) { m_texts.push_back(std::move(initial)); }

void OperationsHistory::Record(std::string text)
{
    // With three texts and m_current at 1, the third is dropped, the new one takes index 2, and
    // both indices become 2.
    m_texts.resize(m_current + 1);  // a new step drops the steps that could have been redone
    m_texts.push_back(std::move(text));
    m_current = m_newest = m_texts.size() - 1;
}

// The sum is a new string, made before Record changes the vector that Text refers into.
void OperationsHistory::Add(const std::string& block) { Record(Text() + block); }

// Clearing is a step of its own, so Undo brings the text back.
void OperationsHistory::Clear()
{
    if (!Text().empty())
        Record(std::string());
}

void OperationsHistory::Undo()
{
    // The index is unsigned and would wrap below 0 without this test.
    if (CanUndo())
        --m_current;
}

void OperationsHistory::Redo()
{
    if (CanRedo())
        ++m_current;
}

}  // namespace Lodrix
