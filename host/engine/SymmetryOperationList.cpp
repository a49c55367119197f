// Reading the operations grammar.
#include "host/engine/SymmetryOperationList.h"

#include "host/engine/NumberText.h"

namespace Lodrix {

// Reads operations text into matrices and translations, and supplies the message for an operation
// that breaks off. The text is first cut into words, then taken thirteen at a time: a marker and
// twelve numbers.
HostMessage IncompleteOperationsMessage()
{
    return {"Error: A symmetry operation is not complete: it needs twelve numbers.",
            "错误：对称操作矩阵不完整，需要12个数值！"};
}

std::optional<std::vector<SymmetryOperation>> ParseOperations(std::string_view text, HostMessage* error)
{
    std::vector<SymmetryOperation> operations;
    // Line breaks are lost here, so the twelve numbers may be spread over lines in any way.
    std::vector<std::string_view> tokens;
    for (const TextLine& line : SplitLines(text))
        for (std::string_view word : SplitWords(line.text))
            tokens.push_back(word);
    std::size_t i = 0;
    // Text that is empty or starts with another word gives an empty list, not an error.
    while (i < tokens.size() && (tokens[i] == "%" || tokens[i] == "#")) {
        SymmetryOperation op;
        op.frame = tokens[i] == "%" ? OperationFrame::Fractional : OperationFrame::Cartesian;
        ++i;
        for (int row = 0; row < 3; ++row) {
            // The index moves with the column, so after twelve numbers it stands on the next
            // marker. The fourth number of a row is its translation.
            for (int column = 0; column < 4; ++column, ++i) {
                double value = 0.0;
                if (i >= tokens.size() || !ParseFiniteNumber(tokens[i], value)) {
                    if (error != nullptr)
                        *error = IncompleteOperationsMessage();
                    // Operations already read are discarded too.
                    return std::nullopt;
                }
                if (column < 3)
                    op.rotation.m[row][column] = value;
                else
                    op.translation[row] = value;
            }
        }
        operations.push_back(op);
    }
    return operations;
}

}  // namespace Lodrix
