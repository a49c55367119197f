// ImportPharlane: the token reader, file recognition, the reading road and the compound grammar
// (fragments with their topologies, flat depictions and conformations).
#include "formats/ImportPharlane.h"

#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PharlaneState.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>

namespace Halcyne {

namespace {
namespace pharlane_reading {

constexpr const char* kBadCompound = "Could not get Compound record.";
// Atoms without a charge group keep the charge they start with.
constexpr double kNoCharge = -1000.0;
// Scale from coordinates in the text to stored ones, used for atom COORD3D groups and for CONF
// coordinates: 154 in the file becomes 1.54. Both places must use the same factor, since a
// conformation's positions end up on the atoms that COORD3D may have placed.
constexpr double kFileUnit = 0.01;

// The length of the decimal number (C locale, no hex, no "inf" or "nan") that the text begins
// with, after white space as strtod skips it, and its value; 0 when there is none or its value
// is not finite.
std::size_t DecimalPrefix(const std::string& text, double& value)
{
    // Set before any return, because GetNumber ignores the returned length and takes whatever is
    // here: a text that begins with no number must read as 0.
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The sign is kept apart from the digits and start points past it, since from_chars accepts no
    // leading plus. The value is negated at the end on both roads.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "+", "." and "-." are not. The same count bounds the short road below.
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // Fifteen digits or fewer without an exponent: the digits as an integer divided by an exact
    // power of ten, one correctly rounded step that gives from_chars' value.
    const bool exponentFollows = i < text.size() && (text[i] == 'e' || text[i] == 'E');
    // At most fifteen digits keep the mantissa below 10^15, which a double holds exactly, and keep
    // fraction inside kPowers. For "-12.50" the mantissa is 1250 and fraction is 2, so 1250 / 100
    // gives 12.5, negated to -12.5. Raising the limit needs a longer table and loses exactness
    // once the mantissa passes 2^53.
    if (!exponentFollows && digits <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        uint64_t mantissa = 0;
        std::size_t fraction = 0;
        bool inFraction = false;
        for (std::size_t k = start; k < i; ++k) {
            if (text[k] == '.') {
                inFraction = true;
                continue;
            }
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[k] - '0');
            fraction += inFraction ? 1 : 0;
        }
        const double parsed = static_cast<double>(mantissa) / kPowers[fraction];
        value = negative ? -parsed : parsed;
        return i;
    }
    // An exponent belongs to the number just when it has a digit. "12e+" stops after "12" and
    // returns 2, so ReadsAsNumber refuses the whole word while GetNumber still takes 12 from it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t exponent = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        if (j > exponent)
            i = j;
    }
    double parsed = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + i, parsed);
    // A value out of range, such as "1e999", counts as no number: the length is 0 and value keeps
    // the 0 it was given at the top.
    if (result.ec != std::errc() || result.ptr != text.data() + i || !std::isfinite(parsed))
        return 0;
    value = negative ? -parsed : parsed;
    return i;
}

// The common number form in one pass: a whole word of a sign, at most fifteen digits and one
// point, valued as DecimalPrefix values it. 1 with the value for such a number, 0 for a word
// that is no number, -1 when only the full reading can tell.
int ShortDecimal(const char* begin, const char* end, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char d = *p;
        if (d >= '0' && d <= '9') {
            // The sixteenth digit hands the word to the full reading. This keeps the mantissa
            // exact and fraction within the sixteen entries of kPowers; leading zeros count too,
            // so a long "0.000..." also goes that way.
            if (++digits > 15)
                return -1;
            mantissa = mantissa * 10 + static_cast<uint64_t>(d - '0');
            fraction += point ? 1 : 0;
        } else if (d == '.' && !point) {
            point = true;
        } else {
            // An exponent, a second point or a letter is left to ReadsAsNumber, which decides on
            // the whole word: "1.5e3" becomes the number 1500, while "1.2.3" matches for three of
            // its five characters and stays a word.
            return -1;
        }
    }
    if (digits == 0)
        return 0;
    const double parsed = static_cast<double>(mantissa) / kPowers[fraction];
    value = negative ? -parsed : parsed;
    return 1;
}

// The characters that are tokens by themselves. NextToken tests for them where a token starts, not
// inside a word, so "3.5," with no blank before the comma is one word and not a number followed by
// a comma.
bool IsPunctuation(char c)
{
    return c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '{' || c == '}';
}

} // namespace pharlane_reading
} // namespace

// The table is built at the first call and stays as it is: FindKeyword keeps pointers to its
// entries, so adding to it later would leave those pointers dangling. Two spellings may share one
// kind, as "CONSTRAINTS" and "CONSTRAINTS:" do.
const std::vector<ImportPharlane::Keyword>& ImportPharlane::KeywordTable()
{
    static const std::vector<Keyword> table = {
        {"COORDS", tkCoords}, {"ATOM", tkAtom}, {"BOND", tkBond}, {"PROP", tkProp},
        {"ELEMENTS", tkElements}, {"NOSTEREO", tkNoStereo}, {"STEREO", tkStereo}, {"AROMATIC", tkAromatic},
        {"ALIPHATIC", tkAliphatic}, {"SINGLE", tkSingle}, {"DOUBLE", tkDouble}, {"TRIPLE", tkTriple},
        {"ENDOCYCLIC", tkEndocyclic}, {"EXOCYCLIC", tkExocyclic}, {"HCOUNT", tkHCount}, {"LPCOUNT", tkLPCount},
        {"RELATIVE", tkRelative}, {"ATTRIBUTES", tkAttributes}, {"COMPOUND", tkCompound}, {"ENERGY", tkEnergy},
        {"SOURCE", tkSource}, {"FRAG", tkFrag}, {"FLAT", tkFlat}, {"CONF", tkConf}, {"ORIGIN", tkOrigin},
        {"ROTATION", tkRotation}, {"TOPOLOGY", tkTopology}, {"OBJECTS", tkObjects},
        {"CONSTRAINTS", tkConstraints}, {"TRANSLATION", tkTranslation}, {"COORD3D", tkCoord3D},
        {"COORD2D", tkCoord2D}, {"VALENCE", tkValence}, {"BRIDGEHEAD", tkBridgehead}, {"MASS", tkMass},
        {"CHARGE", tkCharge}, {"COORDINATION", tkCoordination}, {"PROPS", tkProps}, {"STYLE", tkStyle},
        {"BOND_ORIENTATION", tkBondOrientation}, {"LEFT", tkLeft}, {"CENTER", tkCenter}, {"RIGHT", tkRight},
        {"QUERY", tkQuery}, {"AND", tkAnd}, {"OR", tkOr}, {"ROOT", tkRoot}, {"MAP", tkMap},
        {"VECTOR", tkVector}, {"HEAD", tkHead}, {"TAIL", tkTail}, {"POINT", tkPoint}, {"CENTROID", tkCentroid},
        {"PLANE", tkPlane}, {"NORMAL", tkNormal}, {"LEAST_SQ_PLANE", tkLeastSqPlane},
        {"HYDROPHOBE", tkHydrophobe}, {"PRESENT", tkPresent}, {"ABSENT", tkAbsent}, {"EXCLUDE", tkExclude},
        {"FIT", tkFit}, {"BLOB", tkBlob}, {"TOLERANCE", tkTolerance}, {"HBACCEPTOR", tkHBAcceptor},
        {"HBDONOR", tkHBDonor}, {"WEIGHT", tkWeight}, {"MINIMUM_FIT", tkMinimumFit},
        {"INTERCEPT", tkIntercept}, {"NEGATIVE", tkNegative}, {"POSITIVE", tkPositive},
        {"CONSTRAINTS:", tkConstraints}, {"DISTANCE", tkDistance}, {"ANGLE", tkAngle},
        {"TORSION", tkTorsion}, {"BETWEEN", tkBetween}, {"PLANE_ANGLE", tkPlaneAngle},
        {"EXCLUDED_VOLUME", tkExcludedVolume}, {"INCLUDE", tkInclude}, {"FEATUREHEAD", tkFeatureHead},
        {"FEATURETAIL", tkFeatureTail}, {"FEATUREPOINT", tkFeaturePoint}, {"SHAPE", tkShape},
        {"SHAPEOBJ", tkShapeObj}, {"MINEXTENT", tkMinExtent}, {"MAXEXTENT", tkMaxExtent},
        {"VOLEXTENT", tkVolExtent}, {"SIMILARITYTOL", tkSimilarityTol}, {"GRIDRESOLUTION", tkGridResolution},
        {"ADDTORADIUS", tkAddToRadius}, {"SHAPEFIT", tkShapeFit},
    };
    return table;
}

ImportPharlane::CPDTokenType ImportPharlane::FindKeyword(std::string_view text)
{
    // Every keyword is 2 to 16 upper-case letters, digits, "_" or ":", led by a letter: most
    // words and every number are told apart at once, the rest are compared only with the few
    // keywords of their length and first letter, in table order.
    constexpr std::size_t kLongest = 16;
    constexpr std::size_t kLetters = 26;
    if (text.size() < 2 || text.size() > kLongest || text[0] < 'A' || text[0] > 'Z')
        return tkNoKeyword;
    using Buckets = std::array<std::vector<const Keyword*>, (kLongest + 1) * kLetters>;
    // Buckets are numbered by length times 26 plus the first letter: "ATOM" goes to 4 * 26 + 0 =
    // 104 and "BOND" to 105. The greatest index, 16 * 26 + 25 = 441, is the last of the 17 * 26
    // places.
    static const std::unique_ptr<Buckets> buckets = [] {
        auto made = std::make_unique<Buckets>();
        for (const Keyword& k : KeywordTable()) {
            const std::size_t length = std::strlen(k.text);
            // A keyword outside these bounds gets no bucket and would not be found, without any
            // message. A longer keyword in the table needs a larger kLongest, which also widens
            // the test at the top.
            if (length >= 2 && length <= kLongest && k.text[0] >= 'A' && k.text[0] <= 'Z')
                (*made)[length * kLetters + static_cast<std::size_t>(k.text[0] - 'A')].push_back(&k);
        }
        return made;
    }();
    // The bucket already fixes the length and the first letter, so the comparison starts at the
    // second character and cannot run past the end of either text.
    for (const Keyword* k : (*buckets)[text.size() * kLetters + static_cast<std::size_t>(text[0] - 'A')]) {
        // Short texts: a plain loop beats a library call.
        std::size_t i = 1;
        while (i < text.size() && k->text[i] == text[i])
            ++i;
        if (i == text.size())
            return k->kind;
    }
    return tkNoKeyword;
}

// True when the whole text is a number, not just its beginning: "12abc" matches for two characters
// out of five and fails. The first character rules out most words cheaply. On failure the caller's
// value is left untouched, and a null value asks for the answer alone.
bool ImportPharlane::ReadsAsNumber(const std::string& text, double* value)
{
    if (text.empty())
        return false;
    const char lead = text[0];
    if (!(lead >= '0' && lead <= '9') && lead != '+' && lead != '-' && lead != '.' &&
        !std::isspace(static_cast<unsigned char>(lead)))
        return false;
    double parsed = 0;
    if (pharlane_reading::DecimalPrefix(text, parsed) != text.size())
        return false;
    if (value != nullptr)
        *value = parsed;
    return true;
}

// Makes sure that m_position lies inside m_line, reading lines as needed; when it already does,
// nothing is read. A caller that wants a fresh line must therefore have moved m_position to the
// end of the current one.
bool ImportPharlane::CPDTokenReader::NextLine()
{
    // This comes before ReadString overwrites m_line, because SetText is given pointers into that
    // buffer.
    TakeText();
    while (m_position >= m_line.size()) {
        // m_ended stays set, so once the input has run out the archive is not asked again and
        // later calls keep answering false.
        if (m_ended || !m_parser->ReadString(m_line)) {
            m_ended = true;
            return false;
        }
        // The added line feed gives every word an end within its line. The word scans in NextToken
        // and ReadNumberTriple test no bound and would run off the buffer without it. It also
        // makes an empty line one character long, so the loop ends after one read.
        m_line += '\n';
        m_position = 0;
        ++m_lineNumber;
    }
    return true;
}

ImportPharlane::CPDTokenType ImportPharlane::CPDTokenReader::NextToken()
{
    // A pushed-back token is handed out again with its kind, text and number unchanged. The flag
    // remembers one token, so the parsers can look just one token ahead and must take it again
    // before they push back another.
    if (m_pushedBack) {
        m_pushedBack = false;
        return m_kind;
    }
    m_pending = nullptr;
    m_text.clear();
    m_kind = tkEnd;
    for (;;) {
        if (m_position >= m_line.size() && !NextLine())
            return m_kind = tkEnd;
        // Blanks between tokens are passed over within the line; every line ends with a line
        // feed.
        const char* line = m_line.data();
        const std::size_t size = m_line.size();
        std::size_t pos = m_position;
        while (pos < size && IsBlank(line[pos]))
            ++pos;
        m_position = pos;
        if (pos >= size)
            continue;
        const char c = line[pos];
        m_position = pos + 1;
        if (c == '!') {
            // The comment runs to the line feed that ends this line.
            m_position = size;
            continue;
        }
        if (c == '"')
            return ReadString();
        if (pharlane_reading::IsPunctuation(c)) {
            SetText(line + pos, 1);
            switch (c) {
            case '(': return m_kind = tkOpenParen;
            case ')': return m_kind = tkCloseParen;
            case ',': return m_kind = tkComma;
            case ':': return m_kind = tkColon;
            case ';': return m_kind = tkSemicolon;
            case '{': return m_kind = tkOpenBrace;
            default: return m_kind = tkCloseBrace;
            }
        }
        // A word ends at white space, and every line ends with a line feed: the rest of the
        // word is in this line.
        std::size_t end = m_position;
        while (!IsWordEnd(line[end]))
            ++end;
        SetText(line + pos, end - pos);
        // The white space that ended the word is passed as well. When that was the line feed,
        // m_position now equals the line's size and the next call fetches a new line.
        m_position = end + 1;
        // Keywords lead with a letter, numbers never do.
        if (c >= 'A' && c <= 'Z') {
            const CPDTokenType keyword = FindKeyword(std::string_view(line + pos, end - pos));
            if (keyword != tkNoKeyword)
                return m_kind = keyword;
            return m_kind = tkWord;
        }
        // ShortDecimal answers 1 for a number, 0 for a word and -1 for undecided. In the last
        // case, for instance "1e3" or a number of sixteen digits, the word is read a second time
        // by ReadsAsNumber.
        const int number = pharlane_reading::ShortDecimal(line + pos, line + end, m_number);
        if (number >= 0)
            return m_kind = number != 0 ? tkNumber : tkWord;
        return m_kind = ReadsAsNumber(GetText(), &m_number) ? tkNumber : tkWord;
    }
}

// Reads one group of the form "x , y , z ;" that stands within a single line, without making
// tokens of it. On false the reader still stands before the group, so NextToken can read the same
// text again; values may have been partly overwritten by then.
bool ImportPharlane::CPDTokenReader::ReadNumberTriple(double values[3])
{
    // A pushed-back token comes before the text at m_position, so reading ahead here would take
    // tokens out of order.
    if (m_pushedBack)
        return false;
    // Lines of blanks before the group are passed as NextToken passes them.
    std::size_t pos = m_position;
    while (pos < m_line.size() && IsBlank(m_line[pos]))
        ++pos;
    while (pos >= m_line.size()) {
        // NextLine reads only when m_position has reached the end of the line. Without this step
        // it would return at once on trailing blanks and the loop would scan the same line for
        // ever.
        m_position = pos;
        if (!NextLine())
            return false;
        pos = 0;
        while (pos < m_line.size() && IsBlank(m_line[pos]))
            ++pos;
    }
    m_position = pos;
    const char* line = m_line.data();
    const std::size_t size = m_line.size();
    for (int i = 0; i < 3; ++i) {
        while (pos < size && IsBlank(line[pos]))
            ++pos;
        // A word starts with anything but a comment, a string or punctuation; every line ends
        // with a line feed, so a word ends within it.
        if (pos >= size || line[pos] == '!' || line[pos] == '"' || pharlane_reading::IsPunctuation(line[pos]))
            return false;
        std::size_t end = pos + 1;
        while (!IsWordEnd(line[end]))
            ++end;
        // An exponent or more than fifteen digits gives -1 here, which also refuses the group.
        // Such numbers are left to the slower reading by tokens, which accepts them.
        if (pharlane_reading::ShortDecimal(line + pos, line + end, values[i]) != 1)
            return false;
        pos = end + 1;
        while (pos < size && IsBlank(line[pos]))
            ++pos;
        // A comma must follow the first two numbers and a semicolon the third. A group that breaks
        // off at the line's end fails here too, since pos has then reached size.
        if (pos >= size || line[pos] != (i < 2 ? ',' : ';'))
            return false;
        ++pos;
    }
    // The reader moves on only now that the whole group has matched. The token state is set as if
    // NextToken had just returned the semicolon, with the last number still in m_number, so
    // pushing back and asking for the text work as they do after tokens.
    m_position = pos;
    m_kind = tkSemicolon;
    m_text.clear();
    SetText(line + pos - 1, 1);
    m_number = values[2];
    return true;
}

ImportPharlane::CPDTokenType ImportPharlane::CPDTokenReader::ReadString()
{
    // Up to the next double quote, over line ends.
    char c = 0;
    while (NextChar(c)) {
        if (c == '"')
            return m_kind = tkString;
        m_text += c;
    }
    // A string cut off by the end of the input is dropped.
    return m_kind = tkEnd;
}

void ImportPharlane::CPDTokenReader::GetNumber(double& value) const
{
    // Any token reads as the number its text begins with, as atof reads it, but decimal only.
    if (m_kind == tkNumber)
        value = m_number;
    else
        pharlane_reading::DecimalPrefix(GetText(), value);
}

ImportPharlane::ImportPharlane() = default;

// A copy takes over the Importer base alone. The state of a reading in progress stays with the
// importer that began it, and the copy makes its own in Import.
ImportPharlane::ImportPharlane(const ImportPharlane& other) : Importer(other) {}

ImportPharlane::~ImportPharlane() = default;

std::unique_ptr<Importer> ImportPharlane::Copy() const
{
    return std::make_unique<ImportPharlane>(*this);
}

// Recognises a file by the first four characters of its first line, compared with those of
// kHeaderLine; the rest of the line may differ. An archive with no line at all is refused.
bool ImportPharlane::Test(CArchive& ar)
{
    CTextArchiveParser parser(ar);
    char line[1024];
    if (parser.ReadString(line, sizeof line) == nullptr)
        return false;
    return std::string(line).compare(0, 4, std::string(kHeaderLine), 0, 4) == 0;
}

// This and the three token helpers below go through m_read, which exists from the start of Import
// until Cleanup. They must not be called outside that span.
int ImportPharlane::NextToken()
{
    return m_read->tokens.NextToken();
}

void ImportPharlane::UngetToken()
{
    m_read->tokens.UngetToken();
}

const std::string& ImportPharlane::TokenText() const
{
    return m_read->tokens.GetText();
}

double ImportPharlane::TokenNumber() const
{
    double value = 0;
    m_read->tokens.GetNumber(value);
    return value;
}

// Starts a fresh ReadState, lets the first token choose between the compound and the query
// grammar, then labels, post-processes and drops the state. Any other first token gives false, yet
// PostProcess and Cleanup still run. A failed record ends the parsing, but nothing here takes back
// the objects already made under the target.
bool ImportPharlane::Import(CArchive& ar, Object* target)
{
    if (target == nullptr)
        return false;
    m_read = std::make_unique<ReadState>(ar);
    m_read->target = target;
    // An applied first conformation never outlives the reading, also when reading throws.
    struct DropOnExit {
        ImportPharlane* format;
        ~DropOnExit()
        {
            // After a normal run Cleanup has already reset m_read and there is nothing to do; when
            // the parsing throws, the state is still there and the conformation is removed now.
            if (format->m_read)
                format->DropAppliedConformation();
        }
    } dropOnExit{this};
    bool result = false;
    const int first = NextToken();
    if (first == tkCompound) {
        result = ParseCompound();
        // Done before PostProcess, so that it sees the target without the conformation whose
        // positions the atoms already carry.
        DropAppliedConformation();
    } else if (first == tkQuery) {
        result = ParseQuery();
        if (m_read->fitRead) {
            ProcessVisibility();
            ProcessTree();
        }
    }
    // Whether a fragment is the only one is known just at the end of the reading. Its joined
    // label, say "cpd-A", then becomes plain "cpd"; with two or more fragments the joined labels
    // stay to tell them apart.
    if (m_read->fragmentCount == 1) {
        if (Molecule* only = m_read->molecule.Get())
            only->SetLabel(m_read->compoundName);
    }
    PostProcess(target);
    Cleanup();
    return result;
}

void ImportPharlane::Cleanup()
{
    m_read.reset();
}

// Asks and records in one step: true for the first call with a name and false for later ones. A
// second call made merely to check would change the outcome for the fragment.
bool ImportPharlane::FirstFragId(const std::string& name)
{
    return m_read->fragments.insert(name).second;
}

bool ImportPharlane::ParseCompound()
{
    // A name made of digits comes back as a number token, so both kinds are accepted. The name is
    // taken from the token's text, not its value, so "007" keeps its zeros.
    const int name = NextToken();
    if (name != tkWord && name != tkNumber)
        return false;
    m_read->compoundName = TokenText();
    if (NextToken() != tkOpenBrace || !ParseCpdBody()) {
        SetErrorMessage(pharlane_reading::kBadCompound);
        return false;
    }
    return true;
}

// Reads records until the closing brace. They may come in any order, except that a CONF record
// needs its FRAG record before it, because ParseConf looks the molecule up at once. The end of the
// input falls to the default case and fails.
bool ImportPharlane::ParseCpdBody()
{
    for (;;) {
        bool ok = false;
        switch (NextToken()) {
        case tkCloseBrace:
            return true;
        case tkAttributes:
            ok = ParseMainAttr();
            SetErrorMessage("Could not parse main attributes.");
            break;
        case tkFrag:
            ok = ParseFrag();
            SetErrorMessage("Could not parse fragment record.");
            break;
        case tkFlat:
            ok = ParseFlat();
            SetErrorMessage("Could not parse flat record.");
            break;
        case tkConf:
            ok = ParseConf();
            SetErrorMessage("Could not parse conformation record.");
            break;
        default:
            return false;
        }
        if (!ok)
            return false;
    }
}

// Reads count numbers with commas between them; the brackets are the caller's business. On failure
// the values read so far have already been written.
bool ImportPharlane::ParseNumList(int count, double* values)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0 && NextToken() != tkComma)
            return false;
        if (NextToken() != tkNumber)
            return false;
        values[i] = TokenNumber();
    }
    return true;
}

// The numbers are checked for their form and then dropped: an origin or translation in the file
// does not move the atoms. The same holds for the nine numbers of a rotation.
bool ImportPharlane::ParseFragAttrTrans()
{
    double values[3];
    return NextToken() == tkOpenParen && ParseNumList(3, values) && NextToken() == tkCloseParen &&
           NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseFragAttrRot()
{
    double values[9];
    return NextToken() == tkOpenParen && ParseNumList(9, values) && NextToken() == tkCloseParen &&
           NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseMainAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        const int t = NextToken();
        if (t == tkOrigin) {
            if (!ParseFragAttrTrans())
                return false;
        } else if (t == tkRotation) {
            if (!ParseFragAttrRot())
                return false;
        } else {
            // The first token that is no attribute belongs to the caller and is pushed back, so
            // the section needs no end mark. The other section readers in this grammar end the
            // same way, and their callers rely on finding that token.
            UngetToken();
            return true;
        }
    }
}

bool ImportPharlane::ParseFrag()
{
    // The molecule hangs under the target from here on, so no pointer is freed here. It also
    // becomes the current molecule, to which ParseFragAtom adds its atoms.
    auto* molecule = new Molecule(m_read->target);
    m_read->molecule = molecule;
    ++m_read->fragmentCount;
    const int name = NextToken();
    if (name != tkWord && name != tkNumber)
        return false;
    const std::string label = m_read->compoundName + "-" + TokenText();
    molecule->SetLabel(label);
    // CONF records find their molecule by this label: the first child of the target with it.
    if (!m_read->moleculesIndexed) {
        // The molecules already under the target are indexed once, at the first FRAG record. They
        // go in before the new one, and emplace keeps an existing entry, so with equal labels the
        // earlier child is the one that CONF records find.
        m_read->moleculesIndexed = true;
        for (int i = 0; i < m_read->target->GetNumChildren(); ++i) {
            Object* child = m_read->target->GetChild(i);
            if (child != nullptr && child != molecule && child->IsA(Molecule::classType))
                m_read->molecules.emplace(child->GetLabel(), static_cast<Molecule*>(child));
        }
    }
    m_read->molecules.emplace(label, molecule);
    // Atom names hold within one fragment. Without this a BOND record could join an atom of this
    // fragment to a like-named one of the fragment before.
    m_read->atoms.Clear();
    return NextToken() == tkOpenBrace && ParseFragBody() && NextToken() == tkCloseBrace;
}

bool ImportPharlane::ParseFragBody()
{
    for (;;) {
        bool ok = false;
        switch (NextToken()) {
        case tkAttributes: ok = ParseFragAttr(); break;
        case tkTopology: ok = ParseFragTopo(); break;
        case tkObjects:
        case tkConstraints: ok = ParseFragIgnoreRest(); break;
        // The brace is left for ParseFrag, which reads it itself after the body.
        case tkCloseBrace: UngetToken(); return true;
        default: return false;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseFragAttrProp()
{
    return NextToken() == tkOpenParen && NextToken() == tkWord && NextToken() == tkString &&
           NextToken() == tkCloseParen && NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseFragAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkOrigin:
        case tkTranslation: ok = ParseFragAttrTrans(); break;
        case tkRotation: ok = ParseFragAttrRot(); break;
        case tkProp: ok = ParseFragAttrProp(); break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

// Passes over a section that is not kept, up to the next section word or closing brace. Nested
// braces are not counted, so the first closing brace ends it. A section word inside a quoted
// string does not, because the reader returns the string as one token.
bool ImportPharlane::ParseFragIgnoreRest()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        switch (NextToken()) {
        case tkEnd: return false;
        case tkCloseBrace:
        case tkAttributes:
        case tkTopology:
        case tkObjects:
        case tkConstraints: UngetToken(); return true;
        default: break;
        }
    }
}

// Atoms and bonds may be mixed, but a bond must follow both of its atoms: ParseBondItems looks
// them up by name as soon as the record has been read.
bool ImportPharlane::ParseFragTopo()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        const int t = NextToken();
        if (t == tkAtom) {
            if (!ParseFragAtom())
                return false;
        } else if (t == tkBond) {
            if (!ParseFragBond())
                return false;
        } else {
            UngetToken();
            return true;
        }
    }
}

// Passes over an optional bracketed group. When no bracket follows, nothing is consumed and the
// result is still true, so a bare keyword is accepted. The first closing bracket ends the group;
// inner brackets are not counted.
bool ImportPharlane::ParseFragPropIgnore()
{
    if (NextToken() != tkOpenParen) {
        UngetToken();
        return true;
    }
    for (;;) {
        const int t = NextToken();
        if (t == tkEnd)
            return false;
        if (t == tkCloseParen)
            return true;
    }
}

bool ImportPharlane::ParseTopoCharge(double& charge)
{
    if (NextToken() != tkOpenParen || NextToken() != tkNumber)
        return false;
    charge = TokenNumber();
    // Further numbers are read over and the first is kept: "( 1 2 )" gives a charge of 1. The loop
    // has then consumed the token after the numbers, so it is pushed back and read again to check
    // that it is the closing bracket.
    while (NextToken() == tkNumber) {
    }
    UngetToken();
    return NextToken() == tkCloseParen;
}

// Turns a bracketed list of counts into text with a blank after each number, so "( 1 2 )" gives "1
// 2 " with the last blank kept. At least one number is required, and the numbers stand without
// commas.
bool ImportPharlane::ParseCountList(std::string& text)
{
    text.clear();
    if (NextToken() != tkOpenParen || NextToken() != tkNumber)
        return false;
    do {
        // A whole count is written as printf's "%.0f" writes it, without its cost.
        const double value = TokenNumber();
        // Whole values below 10^15 fit an int64_t and are written directly. Minus zero is excluded
        // because printf writes "-0" where the integer would give "0"; fractions go to FormatText
        // to be rounded.
        if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value));
            text.append(digits, written.ptr);
            text += ' ';
        } else {
            text += FormatText("%.0f ", value);
        }
    } while (NextToken() == tkNumber);
    UngetToken();
    return NextToken() == tkCloseParen;
}

bool ImportPharlane::ParseTopoHCount(std::string& text)
{
    return ParseCountList(text);
}

bool ImportPharlane::ParseTopoLPCount(std::string& text)
{
    return ParseCountList(text);
}

// Gathers the items of one ATOM record in local variables and makes the atom once the semicolon is
// reached, so a record with a bad item adds no atom. The items may come in any order. The name
// must be a plain word: a number or a keyword fails the record.
bool ImportPharlane::ParseFragAtom()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    std::string element;
    std::string elementList;
    int elementCount = 0;
    double charge = pharlane_reading::kNoCharge;
    std::string hCount;
    std::string lpCount;
    bool hasCoordinate = false;
    bool aromatic = false, aliphatic = false, negative = false, positive = false;
    for (bool done = false; !done;) {
        bool ok = true;
        switch (NextToken()) {
        case tkSemicolon:
            done = true;
            break;
        case tkElements:
            NextToken(); // meant to be "("
            // The first symbol becomes the atom's own element and the whole list is kept beside
            // it. "( C N O )" gives the element C, the list "C N O " and a count of 3, which leads
            // to the query atom at the end.
            while (NextToken() == tkWord) {
                if (elementCount++ == 0)
                    element = TokenText();
                elementList += TokenText() + " ";
            }
            UngetToken();
            ok = NextToken() == tkCloseParen;
            break;
        case tkCharge:
            ok = ParseTopoCharge(charge);
            // A charge the atom cannot hold (its formal charge has 16 bits) fails its item.
            if (ok && charge > pharlane_reading::kNoCharge &&
                !(std::trunc(charge) >= INT16_MIN && std::trunc(charge) <= INT16_MAX))
                ok = false;
            break;
        case tkHCount: ok = ParseTopoHCount(hCount); break;
        case tkLPCount: ok = ParseTopoLPCount(lpCount); break;
        case tkCoord3D:
            ok = ParseCoord3D();
            hasCoordinate = true;
            break;
        case tkMass:
            ok = NextToken() == tkOpenParen && NextToken() == tkNumber && NextToken() == tkCloseParen;
            break;
        case tkAromatic: aromatic = true; break;
        case tkAliphatic: aliphatic = true; break;
        case tkNegative: negative = true; break;
        case tkPositive: positive = true; break;
        case tkStereo:
        case tkNoStereo:
        case tkRelative: break;
        case tkProp:
        case tkCoord2D:
        case tkCoordination:
        case tkValence:
        case tkBridgehead:
        case tkEndocyclic:
        case tkExocyclic: ok = ParseFragPropIgnore(); break;
        default: ok = false; break;
        }
        if (!ok)
            return false;
    }
    // Inside a fragment the atom goes under the current molecule. When there is none it goes under
    // the query operator being read, and failing that directly under the target.
    Object* parent = m_read->molecule.Get();
    if (parent == nullptr)
        parent = m_read->queryOp.Get();
    if (parent == nullptr)
        parent = m_read->target;
    auto* atom = new Atom3d(parent, element.c_str());
    atom->SetLabel(name);
    // kNoCharge still in place means that no CHARGE item was read. A charge that was read is cut
    // towards zero, so 1.7 is stored as 1 and -0.5 as 0; the range check above looked at the same
    // truncated value.
    if (charge > pharlane_reading::kNoCharge)
        atom->SetFormalCharge(static_cast<int>(std::trunc(charge)), 1);
    if (hasCoordinate)
        atom->SetXYZ(m_read->coordinate);
    m_read->object = atom;
    if (aromatic)
        atom->SetProperty("Aromatic", int32_t{1}, 0);
    if (aliphatic)
        atom->SetProperty("Aliphatic", int32_t{1}, 0);
    if (negative)
        atom->SetProperty("Negative", int32_t{1}, 0);
    if (positive)
        atom->SetProperty("Positive", int32_t{1}, 0);
    if (!lpCount.empty())
        atom->SetProperty("LPCount", lpCount.c_str(), 0);
    if (!hCount.empty())
        atom->SetProperty("HCount", hCount.c_str(), 0);
    // Registers the atom under its name, which is how the BOND records that follow find it.
    m_read->atoms.Set(name, atom);
    if (elementCount > 1) {
        auto* query = new QueryAtom(atom, QueryOp::Or); // a child of the atom
        query->SetList(elementList);
    }
    return true;
}

bool ImportPharlane::ParseFragBond()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    if (NextToken() != tkOpenParen || NextToken() != tkWord)
        return false;
    const std::string first = TokenText();
    if (NextToken() != tkComma || NextToken() != tkWord)
        return false;
    const std::string second = TokenText();
    return NextToken() == tkCloseParen && ParseBondItems(name, first, second);
}

// Reads the items up to the semicolon and then makes the bond. The type is single unless an item
// says otherwise, and of several type words the last one counts. Other items are passed over
// together with their bracketed group.
bool ImportPharlane::ParseBondItems(const std::string& name, const std::string& first, const std::string& second)
{
    Bond::BondType type = Bond::Single;
    for (bool done = false; !done;) {
        switch (NextToken()) {
        case tkSemicolon: done = true; break;
        // Without this case the end of the input would loop for ever: ParseFragPropIgnore finds no
        // bracket, pushes the end token back and reports success.
        case tkEnd: return false;
        case tkSingle: type = Bond::Single; break;
        case tkDouble: type = Bond::Double; break;
        case tkTriple: type = Bond::Triple; break;
        case tkAromatic: type = Bond::Aromatic; break;
        default:
            if (!ParseFragPropIgnore())
                return false;
            break;
        }
    }
    const HeldObject<Atom3d>* a = m_read->atoms.Find(first);
    const HeldObject<Atom3d>* b = m_read->atoms.Find(second);
    Atom3d* atom1 = a != nullptr ? a->Get() : nullptr;
    Atom3d* atom2 = b != nullptr ? b->Get() : nullptr;
    // An atom is not bonded to itself.
    if (atom1 == nullptr || atom2 == nullptr || atom1 == atom2)
        return false;
    // MakeBond may return null; the bond then gets no label, but the record still counts as read.
    if (Bond* bond = atom1->MakeBond(atom2, type))
        bond->SetLabel(name);
    return true;
}

// A flat depiction is read to check its form and to reach the records after it. Neither its
// coordinates nor its properties are stored.
bool ImportPharlane::ParseFlat()
{
    if (NextToken() != tkWord || NextToken() != tkOpenParen || NextToken() != tkWord ||
        NextToken() != tkCloseParen || NextToken() != tkOpenBrace)
        return false;
    for (;;) {
        const int t = NextToken();
        if (t == tkCloseBrace)
            return true;
        bool ok = false;
        if (t == tkCoords)
            ok = ParseFlatCoords();
        else if (t == tkProps)
            ok = ParseFlatProps();
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseFlatCoords()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        if (NextToken() != tkNumber) {
            UngetToken();
            return true;
        }
        if (NextToken() != tkComma || NextToken() != tkNumber || NextToken() != tkSemicolon)
            return false;
    }
}

bool ImportPharlane::ParseFlatPropExt()
{
    if (NextToken() != tkOpenParen || NextToken() != tkWord || NextToken() != tkBondOrientation)
        return false;
    const int side = NextToken();
    if (side != tkLeft && side != tkCenter && side != tkRight)
        return false;
    return NextToken() == tkCloseParen && NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseFlatStyle()
{
    return NextToken() == tkOpenParen && NextToken() == tkWord && NextToken() == tkComma &&
           NextToken() == tkWord && NextToken() == tkCloseParen && NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseFlatProps()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        const int t = NextToken();
        bool ok = true;
        if (t == tkProp)
            ok = ParseFlatPropExt();
        else if (t == tkStyle)
            ok = ParseFlatStyle();
        else {
            UngetToken();
            return true;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseConf()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    if (NextToken() != tkOpenParen || NextToken() != tkWord)
        return false;
    const std::string fragment = TokenText();
    // The key is put together just as ParseFrag built the label, from the compound name, a hyphen
    // and the fragment name; the two must stay alike.
    const auto found = m_read->molecules.find(m_read->compoundName + "-" + fragment);
    Molecule* molecule = found != m_read->molecules.end() ? found->second.Get() : nullptr;
    // A conformation needs its molecule: a fragment that names none fails the record.
    if (molecule == nullptr)
        return false;
    auto* conformation = new Conformation(molecule, false);
    // The conformation that an earlier CONF record applied goes now, after the new one has been
    // made. The last one applied goes at the end of the compound.
    DropAppliedConformation();
    conformation->SetLabel(name);
    m_read->conformation = conformation;
    if (NextToken() != tkCloseParen || NextToken() != tkOpenBrace)
        return false;
    for (;;) {
        const int t = NextToken();
        if (t == tkCloseBrace)
            break;
        bool ok = false;
        if (t == tkAttributes)
            ok = ParseConfAttr();
        else if (t == tkCoords)
            ok = ParseConfCoords();
        if (!ok)
            return false;
    }
    // The first conformation of a fragment gives the atoms their reference positions and is then
    // marked for removal; later ones stay as conformations. Three CONF records for one fragment
    // thus leave the atoms placed by the first and two conformations beside them.
    if (FirstFragId(fragment)) {
        if (Conformation* first = m_read->conformation.Get()) {
            first->ApplyConformationToReference();
            m_read->appliedConformation = first;
        }
        m_read->conformation.Reset();
    }
    return true;
}

void ImportPharlane::DropAppliedConformation()
{
    Conformation* applied = m_read->appliedConformation.Get();
    // The hold is given up before the node is removed, so the state does not go on naming a
    // conformation that is gone.
    m_read->appliedConformation.Reset();
    RemoveNode(applied);
}

bool ImportPharlane::ParseConfAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        const int t = NextToken();
        if (t == tkProp) {
            if (NextToken() != tkOpenParen || NextToken() != tkSource || NextToken() != tkString ||
                NextToken() != tkCloseParen || NextToken() != tkSemicolon)
                return false;
        } else if (t == tkEnergy) {
            if (NextToken() != tkOpenParen || NextToken() != tkNumber)
                return false;
            const float energy = static_cast<float>(TokenNumber());
            if (NextToken() != tkCloseParen || NextToken() != tkSemicolon)
                return false;
            // An energy no float holds is not kept.
            Conformation* conformation = m_read->conformation.Get();
            if (conformation != nullptr && std::isfinite(energy))
                conformation->SetProperty("Confirm Energy", energy, 2);
        } else {
            UngetToken();
            return true;
        }
    }
}

// Sets the positions in the order of the groups: the first goes to index 0, the third to index 2.
// A token that is no number ends the list and is pushed back for ParseConf. Without a current
// conformation the groups are still read for their form.
bool ImportPharlane::ParseConfCoords()
{
    if (NextToken() != tkColon)
        return false;
    Conformation* conformation = m_read->conformation.Get();
    for (int n = 0;; ++n) {
        double v[3];
        // Most groups are read whole from their line; the tokens say what the rest are.
        if (!m_read->tokens.ReadNumberTriple(v)) {
            // ReadNumberTriple left the reader before the group, so the same text is read again
            // here. A group split over two lines or with a number like "1.5e2" comes this way and
            // gives the same kind of result.
            if (NextToken() != tkNumber) {
                UngetToken();
                return true;
            }
            v[0] = TokenNumber();
            if (NextToken() != tkComma || NextToken() != tkNumber)
                return false;
            v[1] = TokenNumber();
            if (NextToken() != tkComma || NextToken() != tkNumber)
                return false;
            v[2] = TokenNumber();
            if (NextToken() != tkSemicolon)
                return false;
        }
        if (conformation != nullptr)
            conformation->SetPosition(n, Point3d(v[0] * pharlane_reading::kFileUnit, v[1] * pharlane_reading::kFileUnit, v[2] * pharlane_reading::kFileUnit));
    }
}

bool ImportPharlane::ReadGroupNumbers(double values[3], bool& opened)
{
    values[0] = values[1] = values[2] = 0;
    opened = NextToken() == tkOpenParen;
    if (!opened) {
        NextToken();
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (NextToken() != tkNumber) {
            // The token that ended the numbers is consumed, and one more after it.
            NextToken();
            return true;
        }
        values[i] = TokenNumber();
    }
    NextToken(); // meant to be ")"
    return true;
}

// The numbers stand between the brackets without commas: "( 154 0 -50 )" gives 1.54, 0 and -0.5.
// The point is left in m_read->coordinate, from which ParseFragAtom takes it once the atom exists.
bool ImportPharlane::ParseCoord3D()
{
    double v[3];
    bool opened = false;
    ReadGroupNumbers(v, opened);
    // Missing numbers count as 0, so no value of an earlier group is taken.
    m_read->coordinate = Point3d(v[0] * pharlane_reading::kFileUnit, v[1] * pharlane_reading::kFileUnit, v[2] * pharlane_reading::kFileUnit);
    return opened;
}

// True tells just that the group began with a bracket: a group with fewer than two numbers is
// accepted as well, as in ReadGroupNumbers.
bool ImportPharlane::ParseCoord2D()
{
    if (NextToken() != tkOpenParen) {
        NextToken();
        return false;
    }
    // The numbers are read over: the depiction is not kept.
    for (int i = 0; i < 2; ++i) {
        if (NextToken() != tkNumber) {
            NextToken();
            return true;
        }
    }
    NextToken();
    return true;
}

} // namespace Halcyne
