// The regular-expression engine: a recursive-descent compiler (its depth is bounded by the
// nine groups) and a backtracking matcher that keeps its choice points on an explicit stack.
#include "core/PatternEngine.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Halcyne {

namespace {

// Node kinds of the byte program.
enum PatternOp : unsigned char {
    opEnd = 0,
    opBol = 1,
    opEol = 2,
    opAny = 3,
    opAnyOf = 4,
    opAnyBut = 5,
    opBranch = 6,
    opBack = 7,
    opExactly = 8,
    opNothing = 9,
    opStar = 10,
    opPlus = 11,
    opWordStart = 12,
    opWordEnd = 13,
    opOpen = 20,  // 21 to 29
    opClose = 30, // 31 to 39
};

// Zero would not do as the marker, since it is a valid index into the code (the magic byte sits
// there).
constexpr std::ptrdiff_t kPatternNoNode = -1;

// Error sink of the engine: messages say what went wrong and go nowhere.
void PatternError(const char* /*message*/) {}

// The test covers ASCII letters, digits and underscore. NUL fails it, so the end of a text counts
// as a non-word character for the \< and \> nodes.
bool IsPatternWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsRepeatChar(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// The node must be a real position: kPatternNoNode would turn into a huge index here, so callers
// test for it first. The unsigned result keeps kinds comparable with PatternOp.
unsigned char PatternOpAt(const std::vector<char>& code, std::ptrdiff_t node)
{
    return static_cast<unsigned char>(code[static_cast<std::size_t>(node)]);
}

// The operand follows the kind byte and the two offset bytes. For a branch, star or plus node it
// is itself a node; for a literal or a set it is a NUL-terminated string.
std::ptrdiff_t PatternOperand(std::ptrdiff_t node)
{
    return node + 3;
}

// Offsets are stored as positive distances and the kind gives the direction: bytes 1 and 4 mean
// 260 forward, while a back node at 20 holding 12 leads to 8. Both bytes pass through unsigned
// char, or a low byte of 0x80 and up would be sign-extended and spoil the sum.
std::ptrdiff_t PatternNext(const std::vector<char>& code, std::ptrdiff_t node)
{
    const auto at = static_cast<std::size_t>(node);
    const int offset = (static_cast<unsigned char>(code[at + 1]) << 8) | static_cast<unsigned char>(code[at + 2]);
    // A node cannot follow itself, so distance 0 is free to mean that no successor has been set.
    // Tail relies on this to find the end of a chain.
    if (offset == 0)
        return kPatternNoNode;
    return PatternOpAt(code, node) == opBack ? node - offset : node + offset;
}

// Flags of a parsed piece.
enum PatternFlags : int {
    // Nothing is known about the piece: it may match the empty string and may not go under a star
    // or plus node.
    flagWorst = 0,
    flagHasWidth = 1, // cannot match the empty string
    flagSimple = 2,   // one character wide, usable under a star or plus node
    flagStartsStar = 4, // starts with a * or ? piece
};

// Compiles one expression by the recursion Reg, Branch, Piece, Atom and back to Reg for a group.
// Nodes are passed around as indices into the code and not as pointers, because each append may
// reallocate the vector. An instance is used for one Compile, as the parse position and group
// counter are not reset.
class PatternCompiler {
public:
    explicit PatternCompiler(const char* expression) : m_parse(expression) {}

    std::unique_ptr<PatternProgram> Compile()
    {
        auto program = std::make_unique<PatternProgram>();
        m_code = &program->code;
        // The magic byte takes index 0, so the first branch is at 1, where both Optimise and the
        // matcher start. For "ab" the code is the magic byte, a branch at 1, a literal at 4 with
        // its text at 7 to 9, and the end node at 10, 13 bytes in all.
        Byte(static_cast<char>(PatternProgram::kMagic));
        int flags = 0;
        if (Reg(false, flags) == kPatternNoNode)
            return nullptr;
        // The checks during emission come before a node is written, so the last nodes can still
        // carry the program to the limit. This one covers the finished size.
        if (m_code->size() >= PatternProgram::kMaxSize)
            return Fail("regexp too big");
        Optimise(*program, flags);
        return program;
    }

private:
    // The nullptr_t result lets Compile write the failure and its null program as one return
    // statement.
    std::nullptr_t Fail(const char* message)
    {
        PatternError(message);
        return nullptr;
    }
    // The node-returning methods fail through this one. Each caller passes kPatternNoNode straight
    // up without reading m_parse again, which matters because a failure may leave it past the
    // terminator.
    std::ptrdiff_t FailNode(const char* message)
    {
        Fail(message);
        return kPatternNoNode;
    }

    // Emission. A program that reaches the size limit fails at once, so that every offset
    // written stays within 15 bits.
    bool Full()
    {
        if (m_code->size() < PatternProgram::kMaxSize)
            return false;
        Fail("regexp too big");
        return true;
    }
    void Byte(char b) { m_code->push_back(b); }
    std::ptrdiff_t Node(unsigned char op)
    {
        // The offset bytes start at zero, which reads as no successor until Tail fills them in.
        const auto at = static_cast<std::ptrdiff_t>(m_code->size());
        m_code->push_back(static_cast<char>(op));
        m_code->push_back(0);
        m_code->push_back(0);
        return at;
    }
    // Inserts a node in front of the operand at `at`, moving it 3 bytes on.
    void Insert(unsigned char op, std::ptrdiff_t at)
    {
        // Links inside the moved operand survive because they are distances and both ends move
        // together. A link from before the position to something behind it would break, so the
        // operand must be the last thing emitted and not yet be linked from earlier nodes; Piece
        // calls this before Branch chains the piece.
        const char node[3] = {static_cast<char>(op), 0, 0};
        m_code->insert(m_code->begin() + at, node, node + 3);
    }
    // Points the last node of the chain at p to val.
    void Tail(std::ptrdiff_t p, std::ptrdiff_t val)
    {
        // The walk ends at the first node without a successor, so it must not start inside a loop
        // already closed by a back node: it would go round forever.
        std::ptrdiff_t scan = p;
        for (std::ptrdiff_t next = PatternNext(*m_code, scan); next != kPatternNoNode; next = PatternNext(*m_code, scan))
            scan = next;
        // The distance is kept positive in both directions, matching the way PatternNext subtracts
        // for a back node and adds for the rest.
        const std::ptrdiff_t offset = PatternOpAt(*m_code, scan) == opBack ? scan - val : val - scan;
        (*m_code)[static_cast<std::size_t>(scan) + 1] = static_cast<char>((offset >> 8) & 0xFF);
        (*m_code)[static_cast<std::size_t>(scan) + 2] = static_cast<char>(offset & 0xFF);
    }
    // Tail on the operand of a branch node; nothing for other nodes.
    void OperandTail(std::ptrdiff_t p, std::ptrdiff_t val)
    {
        // Reg runs this over a whole chain that may also hold the opening node of the group and
        // the closing node, so other kinds have to pass through untouched.
        if (p == kPatternNoNode || PatternOpAt(*m_code, p) != opBranch)
            return;
        Tail(PatternOperand(p), val);
    }

    // Expression: branches separated by | or newline, in parentheses (a group) or at the top.
    std::ptrdiff_t Reg(bool paren, int& flags)
    {
        // Width is assumed and then withdrawn by any branch that can be empty, so "ab|" ends
        // without it. The star flag works the other way round: one branch that has it is enough.
        flags = flagHasWidth;
        std::ptrdiff_t ret = kPatternNoNode;
        int group = 0;
        if (paren) {
            // The counter starts at 1, so groups 1 to 9 are accepted and a tenth parenthesis
            // fails. This is also what bounds the recursion through Atom.
            if (m_groups >= PatternProgram::kGroupCount)
                return FailNode("too many ()");
            // The number is taken before the contents are parsed, so groups count by their opening
            // parenthesis: in "((a)b)" the outer one is 1 and the inner one 2.
            group = m_groups++;
            ret = Node(static_cast<unsigned char>(opOpen + group));
        }
        int branchFlags = 0;
        std::ptrdiff_t br = Branch(branchFlags);
        if (br == kPatternNoNode)
            return kPatternNoNode;
        if (ret != kPatternNoNode)
            Tail(ret, br);
        else
            ret = br;
        if (!(branchFlags & flagHasWidth))
            flags &= ~flagHasWidth;
        flags |= branchFlags & flagStartsStar;
        while (*m_parse == '|' || *m_parse == '\n') {
            ++m_parse;
            br = Branch(branchFlags);
            if (br == kPatternNoNode)
                return kPatternNoNode;
            // Appends the new branch to the chain of alternatives, which the matcher later follows
            // from one branch to the next.
            Tail(ret, br);
            if (!(branchFlags & flagHasWidth))
                flags &= ~flagHasWidth;
            flags |= branchFlags & flagStartsStar;
        }
        if (Full())
            return kPatternNoNode;
        const std::ptrdiff_t ender = Node(static_cast<unsigned char>(paren ? opClose + group : opEnd));
        // Now the last branch leads to the closing node. For "a|b" the branches are at 1 and 9 and
        // the end node at 17: branch 1 leads to 9 and branch 9 to 17. The loop below then leads
        // the literals at 4 and 12 to 17 as well, so either alternative continues at the same
        // place.
        Tail(ret, ender);
        // Hook the tails of the branches to the closing node.
        for (std::ptrdiff_t b = ret; b != kPatternNoNode; b = PatternNext(*m_code, b))
            OperandTail(b, ender);
        if (paren) {
            if (*m_parse != ')')
                return FailNode("unmatched ()");
            ++m_parse;
        } else if (*m_parse != '\0') {
            // Branch stops at a closing parenthesis without consuming it, so one that has no
            // opener is noticed here.
            return FailNode(*m_parse == ')' ? "unmatched ()" : "junk on end");
        }
        return ret;
    }

    // Branch: a sequence of pieces; empty matches the empty string.
    std::ptrdiff_t Branch(int& flags)
    {
        flags = flagWorst;
        if (Full())
            return kPatternNoNode;
        const std::ptrdiff_t ret = Node(opBranch);
        std::ptrdiff_t chain = kPatternNoNode;
        while (*m_parse != '\0' && *m_parse != '|' && *m_parse != '\n' && *m_parse != ')') {
            int pieceFlags = 0;
            const std::ptrdiff_t latest = Piece(pieceFlags);
            if (latest == kPatternNoNode)
                return kPatternNoNode;
            // One piece that needs a character gives the whole branch width, since the pieces all
            // have to match in turn.
            flags |= pieceFlags & flagHasWidth;
            // The first piece directly follows the branch node and so is its operand without any
            // link. It alone decides whether the branch starts with a star.
            if (chain == kPatternNoNode)
                flags |= pieceFlags & flagStartsStar;
            else
                Tail(chain, latest);
            chain = latest;
        }
        // Gives an empty alternative, as in "a|", a real node as its operand, which can then be
        // linked to the closing node like any other.
        if (chain == kPatternNoNode)
            Node(opNothing);
        return ret;
    }

    // Piece: an atom with an optional *, + or ?.
    std::ptrdiff_t Piece(int& flags)
    {
        int atomFlags = 0;
        const std::ptrdiff_t ret = Atom(atomFlags);
        if (ret == kPatternNoNode)
            return kPatternNoNode;
        const char op = *m_parse;
        if (!IsRepeatChar(op)) {
            flags = atomFlags;
            return ret;
        }
        // Repeating something that matched nothing would loop without moving through the text, so
        // "(a*)*" is refused. "(a*)?" is accepted because ? tries its operand at most once.
        if (!(atomFlags & flagHasWidth) && op != '?')
            return FailNode("*+ operand could be empty");
        if (Full())
            return kPatternNoNode;
        // The simple flag is dropped for every repeated piece, and * and ? lose the width because
        // they can match nothing. A + keeps it, as one round is required.
        flags = op != '+' ? (flagWorst | flagStartsStar) : (flagWorst | flagHasWidth);
        if (op == '*' && (atomFlags & flagSimple)) {
            // A one-character operand needs no loop of nodes: the matcher counts the repetitions
            // in one go and keeps a single frame for them. In "a*b" the star is at 4, the repeated
            // literal at 7 and the following literal at 12.
            Insert(opStar, ret);
        } else if (op == '*') {
            // x* as (x&|), where & loops back to the branch.
            Insert(opBranch, ret);
            // The back node is appended first and linked to the end of the operand, so that the
            // next call finds it as the last node of that chain.
            OperandTail(ret, Node(opBack));
            // Closes the loop from the back node to the branch. From here on no Tail may start at
            // this operand, so the remaining links are made from the branch itself.
            OperandTail(ret, ret);
            Tail(ret, Node(opBranch));
            // This node is both the operand of the empty alternative and the successor of its
            // branch. It also keeps the alternatives apart from what follows: without it, a next
            // piece that begins with a branch would be taken for a third alternative.
            Tail(ret, Node(opNothing));
        } else if (op == '+' && (atomFlags & flagSimple)) {
            Insert(opPlus, ret);
        } else if (op == '+') {
            // x+ as x(&|).
            const std::ptrdiff_t next = Node(opBranch);
            // The operand comes first, so one round is compulsory. The branch behind it then
            // chooses between the back node, which goes round again, and the empty alternative.
            // The greedy choice is listed first and so is tried first.
            Tail(ret, next);
            Tail(Node(opBack), ret);
            Tail(next, Node(opBranch));
            Tail(ret, Node(opNothing));
        } else {
            // x? as (x|).
            Insert(opBranch, ret);
            Tail(ret, Node(opBranch));
            const std::ptrdiff_t next = Node(opNothing);
            Tail(ret, next);
            // The operand must rejoin the main line at the same empty node as the other
            // alternative; otherwise its chain would end without a successor.
            OperandTail(ret, next);
        }
        ++m_parse;
        // The character after a repetition may not be another one, so "a**" and "a+?" are errors.
        if (IsRepeatChar(*m_parse))
            return FailNode("nested *?+");
        return ret;
    }

    std::ptrdiff_t Atom(int& flags)
    {
        flags = flagWorst;
        if (Full())
            return kPatternNoNode;
        std::ptrdiff_t ret = kPatternNoNode;
        const char c = *m_parse++;
        switch (c) {
        case '^':
            return Node(opBol);
        case '$':
            return Node(opEol);
        case '.':
            flags |= flagHasWidth | flagSimple;
            return Node(opAny);
        case '[':
            return Set(flags);
        case '(': {
            int groupFlags = 0;
            ret = Reg(true, groupFlags);
            if (ret == kPatternNoNode)
                return kPatternNoNode;
            // The simple flag is held back even for "(a)", because a group needs its open and
            // close nodes visited in each round. Repeated groups therefore take the branch loops
            // in Piece.
            flags |= groupFlags & (flagHasWidth | flagStartsStar);
            return ret;
        }
        case '\0':
        case '|':
        case '\n':
        case ')':
            return FailNode("internal urp"); // caught by the callers first
        case '?':
        case '+':
        case '*':
            return FailNode("?+* follows nothing");
        case '\\':
            // Consumes the escaped character too. For an ordinary one, Literal steps back by one
            // and lands on that character rather than on the backslash, so "\." becomes a literal
            // dot.
            switch (*m_parse++) {
            case '\0':
                return FailNode("trailing \\");
            case '<':
                return Node(opWordStart);
            case '>':
                return Node(opWordEnd);
            default:
                break; // an escaped character starts a literal run
            }
            break;
        default:
            break;
        }
        return Literal(flags);
    }

    // [set]: the members as a NUL-terminated operand.
    std::ptrdiff_t Set(int& flags)
    {
        std::ptrdiff_t ret;
        if (*m_parse == '^') {
            ret = Node(opAnyBut);
            ++m_parse;
        } else {
            ret = Node(opAnyOf);
        }
        // Directly after the bracket or the ^, these two are members: "[]a]" matches ] or a. This
        // also guarantees that a later hyphen has a character before it to serve as the start of a
        // range. A backslash has no special meaning inside a set.
        if (*m_parse == ']' || *m_parse == '-')
            Byte(*m_parse++);
        while (*m_parse != '\0' && *m_parse != ']') {
            if (Full())
                return kPatternNoNode;
            if (*m_parse == '-') {
                ++m_parse;
                if (*m_parse == ']' || *m_parse == '\0') {
                    Byte('-');
                } else {
                    // The start of the range is two characters back and already emitted, so the
                    // loop begins one above it: for "a-d" it adds b, c and d. The int counter lets
                    // a range end at 255 without wrapping.
                    int from = static_cast<unsigned char>(m_parse[-2]) + 1;
                    const int to = static_cast<unsigned char>(*m_parse);
                    // As from is already one past the start, this refuses "d-a" but accepts "a-a",
                    // which adds nothing more.
                    if (from > to + 1)
                        return FailNode("invalid [] range");
                    for (; from <= to; ++from)
                        Byte(static_cast<char>(from));
                    ++m_parse;
                }
            } else {
                Byte(*m_parse++);
            }
        }
        // The terminator lets the matcher search the members with strchr.
        Byte('\0');
        if (*m_parse != ']')
            return FailNode("unmatched []");
        ++m_parse;
        flags |= flagHasWidth | flagSimple;
        return ret;
    }

    // A run of ordinary and escaped characters, entered with the first one just consumed.
    // A *, + or ? after a run of several characters applies to its last one only, so the run
    // ends one character early.
    std::ptrdiff_t Literal(int& flags)
    {
        // Back to the first character, so that the loop can treat it like the others.
        --m_parse;
        const std::ptrdiff_t ret = Node(opExactly);
        const char* previous = nullptr; // where the current character starts, once there are two
        while (true) {
            if (Full())
                return kPatternNoNode;
            // Each round holds one character back while looking at the one after it, since a
            // repetition sign there decides whether it belongs to this run.
            const char ch = *m_parse++;
            bool done = false;
            switch (*m_parse) {
            case '.':
            case '[':
            case '(':
            case ')':
            case '|':
            case '\n':
            case '$':
            case '^':
            case '\0':
                Byte(ch);
                done = true;
                break;
            case '?':
            case '+':
            case '*':
                if (previous == nullptr) {
                    Byte(ch);
                } else {
                    // Leaves the character out and rewinds to where it starts, so the next piece
                    // reads it together with its sign. "abc*" thus becomes the literal "ab"
                    // followed by a starred c.
                    m_parse = previous;
                }
                done = true;
                break;
            case '\\':
                Byte(ch);
                // The word nodes and a trailing backslash are for Atom to handle, so the run ends
                // in front of the backslash.
                if (m_parse[1] == '\0' || m_parse[1] == '<' || m_parse[1] == '>') {
                    done = true;
                } else {
                    // Remembers the backslash and not the character behind it, and the continue
                    // skips the assignment at the end of the loop. In "a\.*" the rewind then
                    // returns to the escaped dot; without this it would read a bare dot that
                    // matches anything.
                    previous = m_parse;
                    ++m_parse;
                    continue;
                }
                break;
            default:
                Byte(ch);
                break;
            }
            if (done)
                break;
            previous = m_parse;
        }
        Byte('\0');
        flags |= flagHasWidth;
        // With a single character, a following sign applies to the whole node, so it may go under
        // a star or plus node.
        if (previous == nullptr)
            flags |= flagSimple;
        return ret;
    }

    // First character, anchoring and the must-contain string of a one-branch expression.
    void Optimise(PatternProgram& program, int flags) const
    {
        const std::vector<char>& code = program.code;
        std::ptrdiff_t scan = 1; // the first branch
        // With more than one top-level alternative the first branch leads to another branch, and
        // no single start character or required string would hold for all of them.
        if (PatternOpAt(code, PatternNext(code, scan)) != opEnd)
            return;
        scan = PatternOperand(scan);
        if (PatternOpAt(code, scan) == opExactly)
            program.firstChar = code[static_cast<std::size_t>(PatternOperand(scan))];
        else if (PatternOpAt(code, scan) == opBol)
            program.anchored = true;
        // The required string is looked for when the expression starts with * or ?, where no first
        // character is known and a match would be attempted at each position.
        if (!(flags & flagStartsStar))
            return;
        // The longest literal of the branch, the later one on ties.
        for (; scan != kPatternNoNode; scan = PatternNext(code, scan)) {
            // The walk follows successors and does not enter operands, so it sees literals that
            // every match passes and not those inside groups, repetitions or alternatives. For
            // ".*foo.*bar" it settles on "bar".
            if (PatternOpAt(code, scan) != opExactly)
                continue;
            const std::size_t at = static_cast<std::size_t>(PatternOperand(scan));
            const std::size_t length = std::strlen(code.data() + at);
            if (length >= program.mustLength) {
                program.hasMust = true;
                program.mustOffset = at;
                program.mustLength = length;
            }
        }
    }

    const char* m_parse;
    // Borrowed from the program that Compile is building.
    std::vector<char>* m_code = nullptr;
    int m_groups = 1; // group 0 is the whole match
};

// One match of a program against a text. Choice points (alternatives, repetition counts) and
// pending group records are frames on an explicit stack, so deep backtracking never grows the
// native stack; every node visited and every character scanned costs a step of the budget.
class PatternMatcher {
public:
    PatternMatcher(PatternProgram& program, const char* text) : m_program(program), m_code(program.code), m_bol(text) {}

    enum class Result { fail, match, abort };

    Result Try(const char* at)
    {
        // Must be cleared before each attempt, because Run records a group position just where
        // none is set yet.
        m_program.start.fill(nullptr);
        m_program.end.fill(nullptr);
        m_input = at;
        m_stack.clear();
        // Index 1 is the first branch, right behind the magic byte.
        const Result result = Run(1);
        if (result == Result::match) {
            // Group 0 has no nodes of its own. Its end is the input position, which stays where
            // the end node was reached while the frames are settled.
            m_program.start[0] = at;
            m_program.end[0] = m_input;
        }
        return result;
    }

private:
    enum class FrameKind : std::uint8_t { open, close, branch, repeat };
    struct Frame {
        FrameKind kind;
        char nextChar;      // repeat: the character that must follow, or NUL
        std::uint8_t group; // open, close
        std::int32_t node;  // branch: the alternative tried; repeat: the node after the loop
        std::int32_t count; // repeat: the count being tried
        std::int32_t min;   // repeat: 0 for star, 1 for plus
        const char* save;   // the input position of the frame
    };

    // Once the budget is exceeded it stays exceeded, since steps are never given back. Callers can
    // therefore look at m_steps later to tell an abort from a plain failure.
    bool Spend(long steps)
    {
        m_steps += steps;
        return m_steps <= kPatternStepBudget;
    }

    // Characters that the simple operand at p matches from the input on, at most.
    std::int32_t Repeat(std::ptrdiff_t p)
    {
        // Counts without moving the input; NextCount chooses the position afterwards.
        const char* scan = m_input;
        const char* operand = m_code.data() + PatternOperand(p);
        switch (PatternOpAt(m_code, p)) {
        case opAny:
            scan += std::strlen(scan);
            break;
        case opExactly:
            while (*scan != '\0' && *scan == *operand)
                ++scan;
            break;
        case opAnyOf:
            // The end of the text is tested first, because strchr finds the terminator of the set
            // when asked for NUL and the scan would run past the text.
            while (*scan != '\0' && std::strchr(operand, *scan) != nullptr)
                ++scan;
            break;
        case opAnyBut:
            while (*scan != '\0' && std::strchr(operand, *scan) == nullptr)
                ++scan;
            break;
        default:
            PatternError("internal foulup");
            break;
        }
        return static_cast<std::int32_t>(scan - m_input);
    }

    // Moves a repeat frame to its next count worth trying; false when none is left.
    bool NextCount(Frame& f)
    {
        // Goes from the longest count down, skipping those after which the next literal cannot
        // start. For "a*ab" on "aaab" the count is 3, but b follows there, so 2 is the first count
        // worth trying. False can also mean that the budget ran out, which the callers check.
        while (f.count >= f.min) {
            m_input = f.save + f.count;
            if (f.nextChar == '\0' || *m_input == f.nextChar)
                return true;
            if (!Spend(1))
                return false;
            --f.count;
        }
        return false;
    }

    // Alternates between two phases: descending through nodes, and unwinding the stack to settle a
    // match or find another choice. The stack must be empty on entry, which Try ensures.
    Result Run(std::ptrdiff_t scan)
    {
        bool matched = false;
        while (true) {
            // Descend: walk nodes until the end node, a failure or a choice point.
            bool descending = true;
            while (descending) {
                if (!Spend(1))
                    return Result::abort;
                if (scan == kPatternNoNode) {
                    PatternError("corrupted pointers");
                    matched = false;
                    break;
                }
                std::ptrdiff_t next = PatternNext(m_code, scan);
                const unsigned char op = PatternOpAt(m_code, scan);
                const char* operand = m_code.data() + PatternOperand(scan);
                bool ok = true;
                switch (op) {
                case opBol:
                    // Compared with the start of the text and not of this attempt, so ^ fails at
                    // later positions. A newline does not start a new line here.
                    ok = m_input == m_bol;
                    break;
                case opEol:
                    ok = *m_input == '\0';
                    break;
                case opWordStart:
                    // The start of the text is tested before the character in front is read, as
                    // there is none.
                    ok = IsPatternWordChar(*m_input) && (m_input == m_bol || !IsPatternWordChar(m_input[-1]));
                    break;
                case opWordEnd:
                    ok = !IsPatternWordChar(*m_input);
                    break;
                case opAny:
                    ok = *m_input != '\0';
                    if (ok)
                        ++m_input;
                    break;
                case opExactly: {
                    const std::size_t length = std::strlen(operand);
                    // The comparison stops at the end of the text, so a literal longer than the
                    // rest fails without reading beyond it.
                    ok = std::strncmp(operand, m_input, length) == 0;
                    if (ok)
                        m_input += length;
                    break;
                }
                case opAnyOf:
                    ok = *m_input != '\0' && std::strchr(operand, *m_input) != nullptr;
                    if (ok)
                        ++m_input;
                    break;
                case opAnyBut:
                    ok = *m_input != '\0' && std::strchr(operand, *m_input) == nullptr;
                    if (ok)
                        ++m_input;
                    break;
                case opNothing:
                case opBack:
                    break;
                case opBranch:
                    // The last alternative has nothing to fall back on, so it needs no frame.
                    if (next == kPatternNoNode || PatternOpAt(m_code, next) != opBranch) {
                        next = PatternOperand(scan); // no choice
                    } else {
                        m_stack.push_back({FrameKind::branch, '\0', 0, static_cast<std::int32_t>(scan), 0, 0, m_input});
                        next = PatternOperand(scan);
                    }
                    break;
                case opStar:
                case opPlus: {
                    Frame f{FrameKind::repeat, '\0', 0, static_cast<std::int32_t>(next), 0, op == opStar ? 0 : 1, m_input};
                    // Knowing the literal that follows lets NextCount skip hopeless counts. NUL
                    // stays for any other follower, and each count is then tried.
                    if (next != kPatternNoNode && PatternOpAt(m_code, next) == opExactly)
                        f.nextChar = m_code[static_cast<std::size_t>(PatternOperand(next))];
                    f.count = Repeat(PatternOperand(scan));
                    if (!Spend(f.count))
                        return Result::abort;
                    // Picks the first count and moves the input behind it. A plus with no
                    // repetition at all fails here, since its count 0 is below its minimum of 1.
                    ok = NextCount(f);
                    if (ok)
                        m_stack.push_back(f);
                    else if (m_steps > kPatternStepBudget)
                        return Result::abort;
                    break;
                }
                case opEnd:
                    matched = true;
                    descending = false;
                    break;
                default:
                    // The lower bounds are strict because group 0 has no nodes. The position goes
                    // onto the stack and not into the program, so backtracking over the node
                    // simply discards it.
                    if (op > opOpen && op < opOpen + PatternProgram::kGroupCount) {
                        m_stack.push_back({FrameKind::open, '\0', static_cast<std::uint8_t>(op - opOpen), 0, 0, 0, m_input});
                    } else if (op > opClose && op < opClose + PatternProgram::kGroupCount) {
                        m_stack.push_back({FrameKind::close, '\0', static_cast<std::uint8_t>(op - opClose), 0, 0, 0, m_input});
                    } else {
                        PatternError("memory corruption");
                        ok = false;
                    }
                    break;
                }
                if (!ok) {
                    matched = false;
                    break;
                }
                scan = next;
            }

            // Ascend: a match settles every frame; a failure resumes the innermost choice.
            bool resumed = false;
            while (!m_stack.empty() && !resumed) {
                Frame& f = m_stack.back();
                if (matched) {
                    // Groups record the successful path only, and only once.
                    if (f.kind == FrameKind::open && m_program.start[f.group] == nullptr)
                        m_program.start[f.group] = f.save;
                    else if (f.kind == FrameKind::close && m_program.end[f.group] == nullptr)
                        m_program.end[f.group] = f.save;
                    // Frames come off latest first, so the last round of a repeated group is the
                    // one recorded: "(ab)*" on "abab" gives group 1 the positions 2 to 4.
                    m_stack.pop_back();
                    continue;
                }
                switch (f.kind) {
                case FrameKind::open:
                case FrameKind::close:
                    m_stack.pop_back();
                    break;
                case FrameKind::branch: {
                    m_input = f.save;
                    const std::ptrdiff_t alternative = PatternNext(m_code, f.node);
                    if (alternative != kPatternNoNode && PatternOpAt(m_code, alternative) == opBranch) {
                        // The same frame is reused for the next alternative. When the last one
                        // fails too, no further branch is found and the frame is popped.
                        f.node = static_cast<std::int32_t>(alternative);
                        scan = PatternOperand(alternative);
                        resumed = true;
                    } else {
                        m_stack.pop_back();
                    }
                    break;
                }
                case FrameKind::repeat:
                    if (!Spend(1))
                        return Result::abort;
                    // The current count led to a failure, so the next one down is tried. The frame
                    // stays on the stack for the counts still left.
                    --f.count;
                    if (NextCount(f)) {
                        scan = f.node;
                        resumed = true;
                    } else if (m_steps > kPatternStepBudget) {
                        return Result::abort;
                    } else {
                        m_stack.pop_back();
                    }
                    break;
                }
            }
            // Without a resumed choice the stack is empty, so the outcome is final for this
            // starting position.
            if (!resumed)
                return matched ? Result::match : Result::fail;
        }
    }

    PatternProgram& m_program;
    const std::vector<char>& m_code;
    const char* m_bol;
    const char* m_input = nullptr;
    // Not reset by Try, so the budget covers all starting positions of one ExecutePattern call
    // together.
    long m_steps = 0;
    std::vector<Frame> m_stack;
};

} // namespace

std::unique_ptr<PatternProgram> CompilePattern(const char* expression)
{
    if (expression == nullptr) {
        PatternError("NULL argument");
        return nullptr;
    }
    return PatternCompiler(expression).Compile();
}

bool ExecutePattern(PatternProgram* program, const char* text)
{
    if (program == nullptr || text == nullptr) {
        PatternError("NULL parameter");
        return false;
    }
    // Groups never outlive a failed call: they would point into an earlier text.
    program->start.fill(nullptr);
    program->end.fill(nullptr);
    if (program->code.empty() || static_cast<unsigned char>(program->code[0]) != PatternProgram::kMagic) {
        PatternError("corrupted program");
        return false;
    }
    const std::string_view whole(text);
    // A plain search rejects a text without the required string before any backtracking starts.
    if (program->hasMust) {
        const std::string_view must(program->code.data() + program->mustOffset, program->mustLength);
        if (whole.find(must) == std::string_view::npos)
            return false;
    }

    PatternMatcher matcher(*program, text);
    PatternMatcher::Result result = PatternMatcher::Result::fail;
    if (program->anchored) {
        result = matcher.Try(text);
    } else if (program->firstChar != '\0') {
        // Jumps between the places where the first character occurs. Stepping to s + 1 stays
        // within the text, as s points at a character other than NUL. An abort ends the loop just
        // as a match does.
        for (const char* s = std::strchr(text, program->firstChar); s != nullptr && result == PatternMatcher::Result::fail;
             s = std::strchr(s + 1, program->firstChar))
            result = matcher.Try(s);
    } else {
        const char* s = text;
        do {
            // The terminator is tried as a starting position too, so "abc" gets up to four
            // attempts. This is how "$" or an expression that matches the empty string can succeed
            // at the very end.
            result = matcher.Try(s);
        } while (result == PatternMatcher::Result::fail && *s++ != '\0');
    }
    // An exhausted budget is reported like a failure, and positions left by the last attempt are
    // cleared.
    if (result != PatternMatcher::Result::match) {
        program->start.fill(nullptr);
        program->end.fill(nullptr);
        return false;
    }
    return true;
}

const char* GetGroupStart(const PatternProgram* program, int group)
{
    if (program == nullptr || group < 0 || group >= PatternProgram::kGroupCount)
        return nullptr;
    // The pointer leads into the text given to ExecutePattern, so that text must still exist when
    // it is used. The next call on the same program replaces it.
    return program->start[static_cast<std::size_t>(group)];
}

const char* GetGroupEnd(const PatternProgram* program, int group)
{
    if (program == nullptr || group < 0 || group >= PatternProgram::kGroupCount)
        return nullptr;
    return program->end[static_cast<std::size_t>(group)];
}

// A group that matched the empty string gives 0 just like one that took no part; the start and end
// pointers tell the two apart.
std::size_t GetGroupLength(const PatternProgram* program, int group)
{
    const char* start = GetGroupStart(program, group);
    const char* end = GetGroupEnd(program, group);
    if (start == nullptr || end == nullptr || end < start)
        return 0;
    return static_cast<std::size_t>(end - start);
}

// Stops at the first empty group even if later ones are set: "(a)(b*)(c)" on "ac" gives 2, for
// groups 0 and 1. A null program gives 0.
int GetGroupCount(const PatternProgram* program)
{
    int count = 0;
    while (count < PatternProgram::kGroupCount && GetGroupLength(program, count) > 0)
        ++count;
    return count;
}

char* CopyGroup(const PatternProgram* program, int group, char* buffer, std::size_t size)
{
    // Zero covers a null program, a bad group number and an unset or empty group, all of which end
    // in null with the buffer untouched. A group of three characters needs a size of at least 4.
    const std::size_t length = GetGroupLength(program, group);
    // The terminator needs a byte of its own.
    if (length == 0 || buffer == nullptr || size <= length)
        return nullptr;
    std::memcpy(buffer, GetGroupStart(program, group), length);
    buffer[length] = '\0';
    return buffer;
}

} // namespace Halcyne
