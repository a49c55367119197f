// The space group of a CIF data block from what the block gives: its symmetry-operator loop,
// its Hall symbol or its table number. Operator loops are checked (each text an operator, none
// singular, together a group modulo lattice translations) before they are trusted; Hall symbols
// are read into their groups; a group is loaded as the setting of the tables that has its
// operators, or else as its own operators, so that settings the tables lack keep their origin.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyne {

class Symmetry;

namespace CifSymmetry {

// p -> R p + t on fractional coordinates.
struct Operation {
    int rotation[3][3] = {};
    double translation[3] = {};
};

// Most operators a group may hold modulo lattice translations: the 192 of Fm-3m in its centred
// cell. Bounds the work of the group checks on whatever a file gives.
inline constexpr std::size_t kMaxOperations = 192;

// "-x+1/2, y, z+1/2", "x-y,x,z", "1/2+x,0.5-y,z": three comma-separated sums of signed terms,
// each an axis letter or a number (a fraction included). False for anything else.
bool ParseOperation(std::string_view text, Operation& op);

enum class LoopFault { None, Unreadable, Singular, NotAGroup, TooMany };

struct LoopCheck {
    LoopFault fault = LoopFault::None;
    std::string text;               // the operator at fault (Unreadable, Singular)
    std::vector<Operation> group;   // each operator once, translations in [0, 1), identity first
};

// The checks of an operator loop, in the host program's order: every text reads as an operator,
// none is singular, and together they close under products modulo lattice translations.
LoopCheck CheckOperatorLoop(const std::vector<std::string>& texts);

// The sentence that says what is wrong with a loop ("The symmetry operation 'x,y' of the file
// cannot be read"), without a full stop; empty for LoopFault::None.
std::string LoopFaultText(const LoopCheck& check);

// The group of a Hall symbol ("-P 2ybc", "P 4nw 2abw", "F 4d 2 3 -1d", "P 2 2ab (0 0 1)"), identity
// first; nothing when the text is no Hall symbol or its generators make no finite group.
std::optional<std::vector<Operation>> HallGroup(std::string_view symbol);

// The operators of a loaded symmetry, translations in [0, 1).
std::vector<Operation> OperationsOf(const Symmetry& symmetry);

// Whether every operator of part is one of whole's and whole is part with the pure translations
// of whole added: a loop that left out the centring of its name.
bool LacksOnlyCentring(const std::vector<Operation>& part, const std::vector<Operation>& whole);

// The setting of the tables with the group's operators: of the preferred group number first,
// then of any. Null when no setting has them.
std::unique_ptr<Symmetry> TableSymmetry(const std::vector<Operation>& group, int preferredNumber);

// A symmetry for the group: the table's setting when one has its operators, else the group's own
// operators under the preferred number (or, when that is not 1..230, the number of a setting
// that has the same operators about another origin; else 1), named by name when it is not empty.
std::unique_ptr<Symmetry> SymmetryFor(const std::vector<Operation>& group, int preferredNumber, const std::string& name);

// The setting a H-M name or a name that starts with a number loads, as a cell's name does; null
// when the tables hold no such setting.
std::unique_ptr<Symmetry> NamedSymmetry(const std::string& name);

// The first setting of a table number 1..230; null for other numbers.
std::unique_ptr<Symmetry> NumberedSymmetry(int number);

} // namespace CifSymmetry
} // namespace Halcyne
