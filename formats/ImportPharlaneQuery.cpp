// ImportPharlane: the query grammar (the "QUERY" record with its logic statements, topologies,
// objects, constraints, feature includes and shapes) and the reduction of "FIT" queries to
// their features. Names are looked up within the query being read, so a file never moves,
// recolours or deletes what the document held before.
#include "formats/ImportPharlane.h"

#include "core/Color.h"
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PharlaneState.h"
#include "platform/NumberText.h"

#include <cmath>

namespace Halcyne {

namespace {
namespace pharlane_query {

// Scale applied to coordinates, distances and radii, so a file value of 150 becomes 1.5. Angle
// limits use kDegreesPerRadian instead.
constexpr double kQueryFileUnit = 0.01;
// Angle limits are multiplied by this before they are stored, so 1.0472 in the file becomes about
// 60.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Radius a blob starts with. A tolerance read straight after it in ParseQueryConstraints replaces
// the value.
constexpr float kBlobRadius = 1.5f;
// Limits a new distance, angle or torsion monitor starts with. They stay in force unless
// ParseConstrBetween replaces them.
constexpr float kLowerBound = 5.0f;
constexpr float kUpperBound = 10.0f;

// The tokenizer gives a name made of digits as tkNumber, so both kinds have to be accepted where a
// name is expected.
bool IsName(int kind)
{
    return kind == ImportPharlane::tkWord || kind == ImportPharlane::tkNumber;
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so a char above 127 must pass
    // through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool BeginsWith(const std::string& text, const char* start)
{
    // Searching backwards from position 0 can match nowhere else, so this tests the prefix without
    // scanning the rest of the text.
    return text.rfind(start, 0) == 0;
}

// A value of the file as the float the model keeps; false when no float holds it.
bool ToFloat(double value, float& out)
{
    // out is written even when the result is false, so a caller must test the result before using
    // it.
    out = static_cast<float>(value);
    return std::isfinite(out);
}

// The point type and colour an include's feature point takes; false when the type sets none.
bool IncludePointType(const std::string& type, const std::string& name, std::string& pointType, Color& color)
{
    // Fourteen characters is the exact length of "HYDROPHOB_arom" and "HYDROPHOB_alip", so
    // "HYDROPHOB_aromatic_2" still matches. A shorter name is taken whole and falls through to the
    // general hydrophobe.
    const std::string head = name.substr(0, 14);
    if (type == "HYDROPHOBIC") {
        if (head == "HYDROPHOB_arom") {
            pointType = "Hydrophobe_Aromatic";
            color = PointFeature::HydrophobeAromaticColor;
        } else if (head == "HYDROPHOB_alip") {
            pointType = "Hydrophobe_Aliphatic";
            color = PointFeature::HydrophobeAliphaticColor;
        } else {
            pointType = "Hydrophobe";
            color = PointFeature::HydrophobeColor;
        }
    } else if (type == "HYDROPHOBIC_aromatic") {
        pointType = "Hydrophobe_Aromatic";
        color = PointFeature::HydrophobeAromaticColor;
    } else if (type == "HYDROPHOBIC_aliphatic") {
        pointType = "Hydrophobe_Aliphatic";
        color = PointFeature::HydrophobeAliphaticColor;
    } else if (type == "POS_IONIZABLE") {
        pointType = "Ionizable_Positive";
        color = PointFeature::PositiveColor;
    } else if (type == "NEG_IONIZABLE") {
        pointType = "Ionizable_Negative";
        color = PointFeature::NegativeColor;
    } else if (type == "NEG_CHARGE") {
        pointType = "Charged_Negative";
        color = PointFeature::NegativeColor;
    } else if (type == "POS_CHARGE") {
        pointType = "Charged_Positive";
        color = PointFeature::PositiveColor;
    } else if (type == "RING_AROMATIC") {
        // This type sets a colour but no point type. ParseIncludeFeaturePoint sees the empty text
        // and leaves the point's type as constructed.
        pointType.clear();
        color = PointFeature::RingAromaticColor;
    } else {
        return false;
    }
    return true;
}

// The type text and colour of an INDEX_CODE; the type is empty for a code outside the table.
void IndexCodeType(const std::string& code, const std::string& label, std::string& type, Color& color)
{
    struct Row {
        const char* code;
        const char* type;
        const Color* color;
    };
    // The rows keep pointers to the colours, so a colour is read when a row matches and not when
    // the table is built. Codes 11 and 15 are absent because their type also depends on the label.
    static const Row kRows[] = {
        {"12", "HBDonor_Tail", &DonorFeature::DonorColor},
        {"13", "HBDonor", &DonorFeature::DonorColor},
        {"14", "HBAcceptor_Tail", &AcceptorFeature::AcceptorColor},
        {"16", "Charged_Negative", &PointFeature::NegativeColor},
        {"17", "Charged_Positive", &PointFeature::PositiveColor},
        {"18", "Ionizable_Positive", &PointFeature::PositiveColor},
        {"19", "Ionizable_Negative", &PointFeature::NegativeColor},
        {"20", "Ring_Aromatic_Normal", &PointFeature::HydrophobeAromaticColor},
        {"21", "Ring_Aromatic_Vector", &PointFeature::HydrophobeAromaticColor},
    };
    // Code 11 needs the label to choose between the aromatic, aliphatic and general types:
    // "HYDROPHOB_alip1" gives Hydrophobe_Aliphatic, while "HYDROPHOB1" gives Hydrophobe.
    if (code == "11") {
        const std::string head = label.substr(0, 14);
        if (head == "HYDROPHOB_arom") {
            type = "Hydrophobe_Aromatic";
            color = PointFeature::HydrophobeAromaticColor;
        } else if (head == "HYDROPHOB_alip") {
            type = "Hydrophobe_Aliphatic";
            color = PointFeature::HydrophobeAliphaticColor;
        } else {
            type = "Hydrophobe";
            color = PointFeature::HydrophobeColor;
        }
        return;
    }
    if (code == "15") {
        type = BeginsWith(label, "HBA_lipid") ? "HBAcceptor_Lipid" : "HBAcceptor";
        color = AcceptorFeature::AcceptorColor;
        return;
    }
    for (const Row& row : kRows) {
        if (code == row.code) {
            type = row.type;
            color = *row.color;
            return;
        }
    }
    // ParseObjProp still applies this colour for an unknown code. The empty type tells it to set
    // no type property.
    type.clear();
    color = Color(0, 255, 0, 0);
}

// Accepts null and gives null for an object of another class, so a caller can pass a lookup result
// directly and test once.
Geometric* AsGeometric(Object* o)
{
    return o != nullptr && o->IsA(Geometric::classType) ? static_cast<Geometric*>(o) : nullptr;
}

} // namespace pharlane_query
} // namespace

// Returns the first object in walk order whose label matches, so with duplicate labels the earlier
// one wins. A classType of 0 accepts any class. Callers that cast the result must pass the class
// they cast to, because the label alone proves nothing about the type.
Object* ImportPharlane::FindLabelled(const Object* top, const std::string& text, unsigned classType)
{
    if (top == nullptr)
        return nullptr;
    return WalkBelow(*top, [&](Object* o) {
        return o->GetLabel() == text && (classType == 0 || o->IsA(classType)) ? WalkStep::Stop : WalkStep::Descend;
    });
}

bool ImportPharlane::SkipPastClose()
{
    // Nested parentheses are not counted: in "( 1 ( 2 ) 3 )" reading stops after the 2. The test
    // for the end of input keeps an unclosed group from looping for ever.
    for (;;) {
        const int t = NextToken();
        if (t == tkEnd)
            return false;
        if (t == tkCloseParen)
            return true;
    }
}

// The position and label are copied before the atom is removed, and the caller must not use the
// atom afterwards. Keeping the label lets later lookups by that name find the point instead. The
// atom must not be null.
PointFeature* ImportPharlane::ReplaceAtomByPoint(Atom3d* atom, Object* parent, const char* type)
{
    auto* point = new PointFeature(parent);
    point->SetXYZ(atom->GetXYZ());
    point->SetLabel(atom->GetLabel());
    if (type != nullptr)
        point->SetType(type);
    RemoveNode(atom);
    return point;
}

bool ImportPharlane::ParseQuery()
{
    if (!pharlane_query::IsName(NextToken()))
        return false;
    // The query is attached and stored in m_read before its body is read, because the body's
    // methods take it from there for lookups and as a parent.
    auto* query = new Query(m_read->target);
    query->SetLabel(TokenText());
    m_read->query = query;
    if (NextToken() != tkOpenBrace || !ParseQueryBody()) {
        SetErrorMessage(FormatText("Could not get Query record in line #%d", m_read->tokens.GetLineNumber()));
        return false;
    }
    return true;
}

// Reads records until the closing brace. An operator is made before the kind of record is known
// and kept in m_read->queryOp, where the section readers find it. The query is fetched anew in
// each round, and reading fails if it has gone.
bool ImportPharlane::ParseQueryBody()
{
    for (;;) {
        const int t = NextToken();
        if (t == tkCloseBrace)
            return true;
        Query* query = m_read->query.Get();
        if (query == nullptr)
            return false;
        auto* op = new QueryOp(query);
        m_read->queryOp = op;
        bool ok = false;
        switch (t) {
        case tkAttributes:
            // Attributes of the query itself have no operator of their own, so the new one only
            // receives what ParseQueryAttr sets and is then removed. The reset keeps later code
            // from reaching it.
            ok = ParseQueryAttr();
            if (QueryOp* made = m_read->queryOp.Get())
                RemoveNode(made);
            m_read->queryOp.Reset();
            break;
        case tkAnd: op->SetOp(QueryOp::And); ok = ParseQueryOp(); break;
        case tkOr: op->SetOp(QueryOp::Or); ok = ParseQueryOp(); break;
        case tkExclude: op->SetOp(QueryOp::Exclude); ok = ParseQueryOp(); break;
        case tkFit:
            op->SetOp(QueryOp::Fit);
            m_read->fitRead = true;
            ok = ParseQueryOp();
            break;
        case tkInclude: ok = ParseQueryInclude(); break;
        case tkShape: ok = ParseShape(); break;
        default: return false;
        }
        if (!ok)
            return false;
    }
}

// Reads one operator up to its closing brace. Words before an opening parenthesis set the label,
// and words after it name operators to move below this one: "top ( a b ) {" labels this operator
// "top" and takes in a and b.
bool ImportPharlane::ParseQueryOp()
{
    bool childList = false;
    for (;;) {
        QueryOp* op = m_read->queryOp.Get();
        if (op == nullptr)
            return false;
        const int t = NextToken();
        bool ok = true;
        switch (t) {
        case tkWord:
        case tkNumber:
            if (!childList) {
                // Children are found among the operators read so far, since the lookup searches
                // the tree as it stands. A name that matches none is passed over without failing
                // the read.
                op->SetLabel(TokenText());
            } else if (Object* child = FindLabelled(m_read->query.Get(), TokenText(), QueryOp::classType)) {
                // Naming itself or an ancestor would make a cycle: passed over.
                if (child != op && !op->HasAncestor(child))
                    child->SetParent(op);
            }
            break;
        case tkOpenParen: childList = true; break;
        case tkCloseParen:
        case tkOpenBrace: break;
        case tkCloseBrace: return true;
        // Clearing the flag here makes a word that follows this section a label again and not a
        // child name.
        case tkAttributes: childList = false; ok = ParseQueryAttr(); break;
        case tkObjects: childList = false; ok = ParseQueryObjects(); break;
        case tkTopology: ok = ParseQueryTopology(); break;
        case tkConstraints: ok = ParseQueryConstraints(); break;
        default: return false;
        }
        if (!ok)
            return false;
    }
}

// Reads attributes in any order after the colon. Most of them act on the current operator, while
// the minimum fit goes to the query and a blob makes objects of its own.
bool ImportPharlane::ParseQueryAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkSemicolon: break;
        case tkRoot:
            if (QueryOp* op = m_read->queryOp.Get())
                op->SetRoot(true);
            break;
        case tkProp: ok = ParseQAttrProp(); break;
        case tkCoord3D: ok = ParseCoord3D(); break;
        case tkCoord2D: ok = ParseCoord2D(); break;
        case tkPresent: ok = ParseQAttrPresent(); break;
        case tkAbsent: ok = ParseQAttrAbsent(); break;
        case tkMinimumFit: ok = ParseQAttrMinFit(); break;
        case tkIntercept: ok = ParseQAttrIntercept(); break;
        case tkWeight: ok = ParseWeight(); break;
        case tkBlob: ok = ParseBlob(); break;
        // A token that is no attribute belongs to the caller, so it is put back. ParseQueryOp then
        // sees the next section's keyword or the closing brace.
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

// Accepts fewer attributes than ParseQueryAttr. Another token ends the list and goes back to
// ParseQueryInclude, which fails on it unless it starts a section or closes the include.
bool ImportPharlane::ParseIncludeAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkSemicolon: break;
        case tkRoot:
            if (QueryOp* op = m_read->queryOp.Get())
                op->SetRoot(true);
            break;
        case tkCoord3D: ok = ParseCoord3D(); break;
        case tkCoord2D: ok = ParseCoord2D(); break;
        case tkWeight: ok = ParseWeight(); break;
        case tkMinimumFit: ok = ParseQAttrMinFit(); break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

// Walks to the closing parenthesis and keeps nothing but the source text. Other contents are
// passed over whatever their kind, and the end of input fails the read.
bool ImportPharlane::ParseQAttrProp()
{
    if (NextToken() != tkOpenParen)
        return false;
    bool afterSource = false;
    for (;;) {
        const int t = NextToken();
        if (t == tkEnd)
            return false;
        if (t == tkCloseParen)
            return true;
        if (t == tkString && afterSource) {
            if (QueryOp* op = m_read->queryOp.Get())
                op->SetProperty("QPropSource", TokenText().c_str(), 0);
        }
        // Recomputed for each token, so a string counts as the source just when it directly
        // follows the source keyword.
        afterSource = t == tkSource;
    }
}

bool ImportPharlane::ParseQAttrPresent()
{
    if (NextToken() != tkOpenParen)
        return false;
    NextToken();
    // ProcessVisibility later looks this name up below an Exclude operator to decide which object
    // to show again. The token is stored whatever its kind.
    if (QueryOp* op = m_read->queryOp.Get())
        op->SetProperty("Present", TokenText().c_str(), 0);
    return NextToken() == tkCloseParen;
}

// Joins the words and their separating commas into one text. "( a , b )" is stored as "a , b "
// because a space follows each word and each comma.
bool ImportPharlane::ParseQAttrAbsent()
{
    std::string names;
    const bool opened = NextToken() == tkOpenParen;
    if (opened) {
        bool afterWord = false;
        for (;;) {
            const int t = NextToken();
            if (t == tkWord) {
                names += TokenText() + " ";
                afterWord = true;
            } else if (t == tkComma && afterWord) {
                names += ", ";
                afterWord = false;
            } else {
                // The token that ends the list is consumed and not checked. Two commas in a row
                // end it as well, because afterWord is false at the second.
                break;
            }
        }
    }
    if (QueryOp* op = m_read->queryOp.Get())
        op->SetProperty("Absent", names.c_str(), 0);
    return opened;
}

bool ImportPharlane::ParseQAttrMinFit()
{
    if (NextToken() != tkOpenParen)
        return false;
    NextToken();
    // The minimum fit belongs to the whole query, so it is stored there even when it is read among
    // an operator's attributes.
    if (Query* query = m_read->query.Get())
        query->SetProperty("Minimum Fit", TokenText().c_str(), 6);
    return NextToken() == tkCloseParen;
}

bool ImportPharlane::ParseQAttrIntercept()
{
    if (NextToken() != tkOpenParen)
        return false;
    NextToken();
    float value = 0;
    // A value no float can hold is dropped while the reading goes on, so the closing parenthesis
    // is still checked.
    if (pharlane_query::ToFloat(TokenNumber(), value)) {
        if (QueryOp* op = m_read->queryOp.Get())
            op->SetProperty("Intercept", value, 6);
    }
    return NextToken() == tkCloseParen;
}

// Gives a weight to an object that has already been read and to the query features below it. An
// unknown name changes nothing. The weight stays text as written, so it is not rounded through a
// float.
bool ImportPharlane::ParseWeight()
{
    if (NextToken() != tkOpenParen)
        return false;
    if (NextToken() != tkWord)
        return true;
    const std::string name = TokenText();
    if (NextToken() != tkNumber)
        return true;
    const std::string weight = TokenText();
    if (Object* named = FindLabelled(m_read->query.Get(), name)) {
        named->SetProperty("Weight", weight.c_str(), 6);
        WalkBelow(*named, [&](Object* o) {
            if (o->IsA(QueryFeature::classType))
                o->SetProperty("Weight", weight.c_str(), 6);
            return WalkStep::Descend;
        });
    }
    // A complete item needs both the closing parenthesis and the semicolon, and the semicolon is
    // consumed here rather than by the attribute loop.
    return NextToken() == tkCloseParen && NextToken() == tkSemicolon;
}

// Reads a name, a reference to the object it surrounds, and two coordinate groups, then builds a
// LocationFeature around that object. ParseQueryAttr and ParseQueryConstraints both call it. The
// blob goes into m_read->location for the tolerance and coordinates that may follow.
bool ImportPharlane::ParseBlob()
{
    // Cleared first so that if no blob is made, a following tolerance or coordinate group cannot
    // change the previous one.
    m_read->location.Reset();
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    if (NextToken() != tkOpenParen || NextToken() != tkWord)
        return false;
    const std::string reference = TokenText();
    const std::size_t slash = reference.rfind('/');
    // The last slash divides the reference: "a/b/c" gives the context "a/b" and the target "c".
    // Without a slash the context is empty and the whole text names the target.
    const std::string left = slash == std::string::npos ? std::string() : reference.substr(0, slash);
    std::string right = slash == std::string::npos ? reference : reference.substr(slash + 1);
    const bool lipid = pharlane_query::BeginsWith(left, "HBA_lipid");
    Query* query = m_read->query.Get();
    HeldObject<Object> context;
    if (!left.empty()) {
        Object* found = FindLabelled(query, left);
        if (found == nullptr) {
            // When no object is labelled with the full context, its last part is dropped and the
            // lookup repeated once, so "a/b" falls back to "a".
            const std::size_t inner = left.rfind('/');
            if (inner != std::string::npos)
                found = FindLabelled(query, left.substr(0, inner));
        }
        context = found;
    }
    HeldObject<Object> target;
    if (!right.empty()) {
        // A reference may name a feature's point by the feature's label with this suffix, so
        // "hydro1_point" is looked up as "hydro1".
        const std::string suffix = "_point";
        if (right.size() >= suffix.size() && right.compare(right.size() - suffix.size(), suffix.size(), suffix) == 0)
            right.erase(right.size() - suffix.size());
        Object* found = FindLabelled(query, right);
        if (found != nullptr && found->IsA(Atom3d::classType)) {
            // The point goes one level above the atom's parent where there is one. If that parent
            // is a topology molecule, a point left inside would be lost when ProcessTree removes
            // the molecules.
            Object* parent = found->GetParent();
            if (parent != nullptr && parent->GetParent() != nullptr)
                parent = parent->GetParent();
            found = ReplaceAtomByPoint(static_cast<Atom3d*>(found), parent, nullptr);
        }
        // Context and target are held rather than kept as plain pointers, because replacing an
        // atom removes a node and more reading follows before they are used.
        target = found;
    }
    NextToken();
    NextToken();
    ParseCoord2D();
    if (NextToken() != tkCoord3D)
        return false;
    ParseCoord3D();
    // Tested only after the coordinates have been read, so a blob whose target is unknown is
    // passed over with the tokens in step.
    Geometric* located = pharlane_query::AsGeometric(target.Get());
    if (located == nullptr)
        return true;
    Object* parent = m_read->queryOp.Get();
    if (parent == nullptr)
        parent = query != nullptr ? static_cast<Object*>(query) : m_read->target;
    auto* blob = new LocationFeature(parent, located, pharlane_query::kBlobRadius, false);
    blob->SetLabel(name);
    const std::string lower = pharlane_query::Lower(name);
    auto* point = located->IsA(PointFeature::classType) ? static_cast<PointFeature*>(located) : nullptr;
    // Any geometric object can take the colour, but a type exists only on a PointFeature, so point
    // is null for the others.
    const auto mark = [&](const Color& color, const char* type) {
        located->SetColor(color);
        if (point != nullptr)
            point->SetType(type);
    };
    Object* contextObject = context.Get();
    // Names are compared in lower case, so "NEG_1" marks its target as negative. Names starting
    // with "negion" are kept out, and the target keeps its colour and type. The "pos" branch works
    // the same way.
    if (pharlane_query::BeginsWith(lower, "neg") && !pharlane_query::BeginsWith(lower, "negion")) {
        mark(PointFeature::NegativeColor, "Charged_Negative");
    } else if (pharlane_query::BeginsWith(lower, "pos") && !pharlane_query::BeginsWith(lower, "posion")) {
        mark(PointFeature::PositiveColor, "Charged_Positive");
    } else if (pharlane_query::BeginsWith(lower, "hydro")) {
        // The blob's name alone does not separate the hydrophobe kinds, so the context's label
        // decides. That label is compared as written, without lowering. If neither word occurs,
        // the target stays as it was.
        if (contextObject != nullptr && contextObject->GetLabel().find("aliph") != std::string::npos)
            mark(PointFeature::HydrophobeAliphaticColor, "Hydrophobe_Aliphatic");
        else if (contextObject != nullptr && contextObject->GetLabel().find("arom") != std::string::npos)
            mark(PointFeature::HydrophobeAromaticColor, "Hydrophobe_Aromatic");
    } else if (pharlane_query::BeginsWith(lower, "hba_lipid")) {
        if (point != nullptr)
            point->SetType("HBAcceptor_Lipid");
    }
    const char* weight = nullptr;
    // A weight set on the context by ParseWeight passes to the target, so the weight has to be
    // read before the blob for this to take effect.
    if (contextObject != nullptr && contextObject->GetProperty("Weight", weight) && weight != nullptr)
        located->SetProperty("Weight", weight, 6);
    // The target's colour is read after the marking above, so the blob takes the new one. A
    // context starting with "HBA_lipid" gives the acceptor colour instead.
    blob->SetColor(lipid ? AcceptorFeature::AcceptorColor : located->GetColor());
    m_read->location = blob;
    located->SetXYZ(m_read->coordinate);
    return true;
}

bool ImportPharlane::ParseQueryTopology()
{
    Object* parent = m_read->queryOp.Get();
    if (parent == nullptr)
        return false;
    // The molecule is stored before any atom or bond is read and hangs below the operator.
    // ProcessTree removes the query's molecules again.
    m_read->molecule = new Molecule(parent);
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        double charge = 0;
        switch (NextToken()) {
        case tkProp: ok = ParseFragAttrProp(); break;
        case tkAtom: ok = ParseFragAtom(); break;
        case tkBond: ok = ParseQueryBond(); break;
        case tkElements: ok = ParseQueryElements(); break;
        case tkCharge: ok = ParseTopoCharge(charge); break;
        case tkLPCount:
        case tkValence: ok = ParseFragPropIgnore(); break;
        case tkNegative:
        case tkPositive: break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseQueryElements()
{
    if (NextToken() != tkOpenParen)
        return false;
    while (NextToken() == tkWord) {
    }
    // The loop has consumed the token that ended the words. Putting it back lets the closing
    // parenthesis be tested in the ordinary way.
    UngetToken();
    return NextToken() == tkCloseParen;
}

// Checks the whole "name ( first second )" before ParseBondItems is called, so a bond with a
// missing end fails here.
bool ImportPharlane::ParseQueryBond()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    if (NextToken() != tkOpenParen || NextToken() != tkWord)
        return false;
    const std::string first = TokenText();
    if (NextToken() != tkWord)
        return false;
    const std::string second = TokenText();
    return NextToken() == tkCloseParen && ParseBondItems(name, first, second);
}

// Objects and their details come as one flat list. Coordinates, properties and maps carry no name
// and apply to m_read->object, so they must follow the object they describe.
bool ImportPharlane::ParseQueryObjects()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkSemicolon:
        case tkHydrophobe: break;
        case tkPoint:
        case tkAtom: ok = ParseObjPoint(); break;
        case tkCoord3D: ok = ParseObjCoord3D(); break;
        case tkCoord2D: ok = ParseCoord2D(); break;
        case tkProp: ok = ParseObjProp(); break;
        case tkMap: ok = ParseObjMap(); break;
        case tkBond: ok = ParseObjBond(); break;
        case tkVector: ok = ParseObjVector(); break;
        case tkCentroid: ok = ParseObjCentroid(); break;
        case tkPlane: ok = ParseObjPlane(); break;
        case tkLeastSqPlane: ok = ParseObjLSPlane(); break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseObjPoint()
{
    if (NextToken() != tkWord)
        return false;
    Object* parent = m_read->queryOp.Get();
    if (parent == nullptr)
        return false;
    auto* point = new PointFeature(parent);
    point->SetLabel(TokenText());
    // Makes this point the one that the coordinate, property and map items after it will change.
    m_read->object = point;
    return true;
}

bool ImportPharlane::ParseObjCoord3D()
{
    double v[3];
    bool opened = false;
    ReadGroupNumbers(v, opened);
    float x = 0, y = 0, z = 0;
    // The three values are checked before the object is touched, so one value out of range fails
    // the read without a partial move. 1250 in the file becomes 12.5.
    if (!pharlane_query::ToFloat(v[0] * pharlane_query::kQueryFileUnit, x) || !pharlane_query::ToFloat(v[1] * pharlane_query::kQueryFileUnit, y) ||
        !pharlane_query::ToFloat(v[2] * pharlane_query::kQueryFileUnit, z))
        return false;
    if (Geometric* object = pharlane_query::AsGeometric(m_read->object.Get()))
        object->SetXYZ(Point3d(x, y, z));
    return opened;
}

bool ImportPharlane::ParseObjProp()
{
    if (NextToken() != tkOpenParen || NextToken() != tkWord)
        return false;
    // The name must be tested before the next NextToken call, because TokenText then belongs to
    // the value.
    const bool indexCode = TokenText() == "INDEX_CODE";
    const int value = NextToken();
    Object* object = m_read->object.Get();
    if (indexCode && value == tkString && object != nullptr) {
        std::string type;
        Color color;
        pharlane_query::IndexCodeType(TokenText(), object->GetLabel(), type, color);
        object->SetColor(color);
        // The type is stored twice for a point: as a property named after it with the value 1, and
        // as the point's own type. Other objects get the property alone. Code "13" gives the name
        // HBDonor.
        if (!type.empty())
            object->SetProperty(type, int32_t{1}, 0);
        if (object->IsA(PointFeature::classType))
            static_cast<PointFeature*>(object)->SetType(type);
    }
    NextToken();
    return NextToken() == tkSemicolon;
}

bool ImportPharlane::ParseObjMap()
{
    const bool opened = NextToken() == tkOpenParen;
    if (!opened)
        return false;
    std::string names;
    // The loop also consumes the token that ends the names, so the list needs no further closing
    // step.
    while (NextToken() == tkWord)
        names += TokenText() + " ";
    if (!names.empty()) {
        if (Object* object = m_read->object.Get())
            object->SetProperty("QueryMap", names.c_str(), 0);
    }
    return true;
}

bool ImportPharlane::ParseObjBond()
{
    // An object bond makes nothing here. Four tokens are passed over unchecked and the fifth must
    // close the group.
    NextToken();
    NextToken();
    NextToken();
    NextToken();
    return NextToken() == tkCloseParen;
}

// Joins two earlier objects into a directional feature. The head must be a point, while the tail
// may be an atom that is then turned into one. Head, tail and kind may come in any order, and the
// first other token ends the vector.
bool ImportPharlane::ParseObjVector()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    Query* query = m_read->query.Get();
    HeldObject<PointFeature> head;
    HeldObject<Object> tail;
    int kind = tkEnd;
    for (bool done = false; !done;) {
        const int t = NextToken();
        if (t == tkHead || t == tkTail) {
            NextToken(); // meant to be "("
            int next = NextToken();
            if (next == tkWord) {
                Object* found = FindLabelled(query, TokenText(), PointFeature::classType);
                if (t == tkHead) {
                    head = static_cast<PointFeature*>(found);
                } else {
                    // Points are tried first, so a point with the same label as an atom is
                    // preferred. TokenText still holds the name because no token has been read
                    // since.
                    if (found == nullptr)
                        found = FindLabelled(query, TokenText(), Atom::classType);
                    tail = found;
                }
                next = NextToken();
            }
            if (next != tkCloseParen)
                return false;
        } else if (t == tkHBAcceptor || t == tkHBDonor) {
            kind = t;
        } else {
            UngetToken();
            done = true;
        }
    }
    PointFeature* headPoint = head.Get();
    Object* tailObject = tail.Get();
    // One object cannot be both ends.
    if (headPoint == nullptr || tailObject == nullptr || tailObject == headPoint)
        return true;
    Object* parent = m_read->queryOp.Get();
    if (parent == nullptr)
        parent = query;
    const std::string lower = pharlane_query::Lower(name);
    // Gives the tail as a point. A tail that is already a point is returned as it is unless always
    // is set; otherwise a new point copies its position and label and the old object is removed.
    // tailObject must not be used after such a replacement.
    const auto pointTail = [&](const char* type, bool always) -> PointFeature* {
        if (tailObject->IsA(PointFeature::classType) && !always)
            return static_cast<PointFeature*>(tailObject);
        auto* point = new PointFeature(query);
        point->SetXYZ(static_cast<Geometric*>(tailObject)->GetXYZ());
        point->SetLabel(tailObject->GetLabel());
        if (type != nullptr)
            point->SetType(type);
        RemoveNode(tailObject);
        return point;
    };
    DirectionalFeature* feature = nullptr;
    // Either the kind keyword or the start of the lowered name selects the class. A vector
    // matching neither donor nor acceptor becomes a ring feature.
    if (kind == tkHBDonor || pharlane_query::BeginsWith(lower, "donor")) {
        PointFeature* tailPoint = pointTail("HBDonor_Tail", false);
        feature = new DonorFeature(parent, tailPoint, headPoint);
    } else if (kind == tkHBAcceptor || pharlane_query::BeginsWith(lower, "accept")) {
        if (headPoint->GetType() == "HBAcceptor_Lipid") {
            // The lipid acceptor asks for a new tail even when the tail is already a point. Both
            // types are set after the feature is built, so they hold whatever the constructor did.
            PointFeature* tailPoint = pointTail(nullptr, true);
            feature = new AcceptorFeature(parent, tailPoint, headPoint);
            tailPoint->SetType("HBAcceptor_Lipid");
            headPoint->SetType("HBAcceptor_Lipid");
            feature->SetProperty("VectorType", "HBA_Lipid", 0);
        } else {
            feature = new AcceptorFeature(parent, pointTail(nullptr, false), headPoint);
        }
    } else {
        feature = new RingAromaticFeature(parent, pointTail(nullptr, false), headPoint);
    }
    feature->SetLabel(name);
    m_read->object = feature;
    return true;
}

bool ImportPharlane::ParseObjCentroid()
{
    if (NextToken() != tkOpenParen)
        return false;
    OrdCollection atoms;
    while (NextToken() == tkWord) {
        // Atoms are found through the reader's own table by name and not by label in the tree.
        // Names it does not hold, or whose atom has gone, are left out.
        if (const HeldObject<Atom3d>* found = m_read->atoms.Find(TokenText())) {
            if (Atom3d* atom = found->Get())
                atoms.Add(atom);
        }
    }
    Object* parent = m_read->queryOp.Get();
    // A single atom makes no centroid: at least two must have been found.
    if (atoms.GetSize() > 1 && parent != nullptr)
        new CentroidFeature(parent, atoms); // a child of the operator
    return true;
}

// Reads an origin and a normal in either order, and a repeated one replaces the earlier. The plane
// is made only when both were found; otherwise it is passed over without failing.
bool ImportPharlane::ParseObjPlane()
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    QueryOp* op = m_read->queryOp.Get();
    HeldObject<Object> origin;
    HeldObject<Object> normal;
    for (;;) {
        const int t = NextToken();
        if (t != tkOrigin && t != tkNormal) {
            UngetToken();
            break;
        }
        if (NextToken() != tkOpenParen || NextToken() != tkWord)
            return false;
        // This lookup searches below the current operator, not the whole query as the vector and
        // constraint lookups do, so a plane refers to objects of its own operator.
        Object* found = FindLabelled(op, TokenText());
        if (t == tkOrigin)
            origin = found;
        else
            normal = found;
        if (NextToken() != tkCloseParen)
            return false;
    }
    Object* first = origin.Get();
    Object* second = normal.Get();
    if (first != nullptr && second != nullptr && op != nullptr) {
        auto* plane = new PlaneFeature(op, first, second);
        plane->SetLabel(name);
        m_read->object = plane;
    }
    return true;
}

bool ImportPharlane::ParseObjLSPlane()
{
    if (NextToken() != tkOpenParen)
        return false;
    OrdCollection atoms;
    while (NextToken() == tkWord) {
        if (const HeldObject<Atom3d>* found = m_read->atoms.Find(TokenText())) {
            if (Atom3d* atom = found->Get())
                atoms.Add(atom);
        }
    }
    Object* parent = m_read->queryOp.Get();
    if (atoms.GetSize() >= 1 && parent != nullptr)
        new PlaneFeature(parent, atoms); // a child of the operator
    return true;
}

// Tolerances, limits and coordinates here carry no name, so each acts on the constraint read
// before it. The order of the items therefore decides which feature is changed.
bool ImportPharlane::ParseQueryConstraints()
{
    // Remembers whether a blob or an excluded volume came last, since a tolerance sets the radius
    // of that one. Other items do not reset it.
    enum class Last { None, Blob, Volume } last = Last::None;
    HeldObject<ExclusionFeature> volume;
    int maps = 0;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkColon:
        case tkSemicolon: break;
        case tkRotation: ok = ParseFragAttrRot(); break;
        case tkCoord2D: ok = ParseCoord2D(); break;
        case tkCoord3D: ok = ParseConstrCoord3D(); break;
        case tkMap:
            ++maps;
            // Overwritten at each map, so in the end it holds the number of maps. ParseConstrMap
            // uses the same number, counted from 1, to keep their property names apart.
            if (QueryOp* op = m_read->queryOp.Get())
                op->SetProperty("ConstrMap", int32_t{maps}, 0);
            ok = ParseConstrMap(maps);
            break;
        case tkDistance: ok = ParseConstrGeometry(tkDistance); break;
        case tkAngle: ok = ParseConstrGeometry(tkAngle); break;
        case tkTorsion: ok = ParseConstrGeometry(tkTorsion); break;
        case tkBetween: ok = ParseConstrBetween(); break;
        case tkPlaneAngle:
            // A plane angle makes no feature. Five tokens are passed over, and the sixth must be
            // the closing parenthesis.
            for (int i = 0; i < 5; ++i)
                NextToken();
            ok = NextToken() == tkCloseParen;
            break;
        case tkBlob:
            ok = ParseBlob();
            last = Last::Blob;
            break;
        case tkExcludedVolume:
            volume = ParseExcludedVolume();
            last = Last::Volume;
            break;
        case tkTolerance: {
            // Without an opening parenthesis this token and the next are passed over, a closing
            // one must follow, and no radius changes. In the form "( 150 )" the radius becomes
            // 1.5.
            if (NextToken() != tkOpenParen) {
                NextToken();
                ok = NextToken() == tkCloseParen;
                break;
            }
            NextToken();
            float radius = 0;
            if (pharlane_query::ToFloat(TokenNumber() * pharlane_query::kQueryFileUnit, radius)) {
                if (last == Last::Blob) {
                    // If ParseBlob made no blob, location is empty and the tolerance is read
                    // without effect.
                    if (LocationFeature* blob = m_read->location.Get())
                        blob->SetRadius(radius);
                } else if (last == Last::Volume) {
                    if (ExclusionFeature* excluded = volume.Get())
                        excluded->SetRadius(radius);
                }
            }
            ok = NextToken() == tkCloseParen;
            break;
        }
        case tkShapeFit: ok = SkipPastClose(); break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseConstrCoord3D()
{
    double v[3];
    bool opened = false;
    ReadGroupNumbers(v, opened);
    float x = 0, y = 0, z = 0;
    if (!pharlane_query::ToFloat(v[0] * pharlane_query::kQueryFileUnit, x) || !pharlane_query::ToFloat(v[1] * pharlane_query::kQueryFileUnit, y) ||
        !pharlane_query::ToFloat(v[2] * pharlane_query::kQueryFileUnit, z))
        return false;
    // Moves the blob together with the object it surrounds, its item 0, so that the two stay at
    // one position. Without a current blob the numbers are read and dropped.
    if (LocationFeature* blob = m_read->location.Get()) {
        blob->SetXYZ(Point3d(x, y, z));
        if (Geometric* item = pharlane_query::AsGeometric(blob->GetItem(0)))
            item->SetXYZ(Point3d(x, y, z));
    }
    return opened;
}

bool ImportPharlane::ParseConstrMap(int number)
{
    if (NextToken() != tkWord)
        return false;
    QueryOp* op = m_read->queryOp.Get();
    // The first map is kept as "CMap_1_name" and "CMap_1_ref". The name is stored even when the
    // list after it fails to open.
    if (op != nullptr)
        op->SetProperty(FormatText("CMap_%d_name", number), TokenText().c_str(), 0);
    if (NextToken() != tkOpenParen)
        return false;
    std::string names;
    while (NextToken() == tkWord)
        names += TokenText() + " ";
    if (op != nullptr)
        op->SetProperty(FormatText("CMap_%d_ref", number), names.c_str(), 0);
    return true;
}

// Builds a distance, angle or torsion monitor from two, three or four references. An item that is
// not found leaves out the monitor but does not fail the read, and the rest of the group is still
// consumed.
bool ImportPharlane::ParseConstrGeometry(CPDTokenType kind)
{
    if (NextToken() != tkWord)
        return false;
    const std::string name = TokenText();
    if (NextToken() != tkOpenParen)
        return false;
    const int count = kind == tkDistance ? 2 : kind == tkAngle ? 3 : 4;
    Query* query = m_read->query.Get();
    std::vector<HeldObject<Geometric>> items;
    for (int i = 0; i < count; ++i) {
        if (NextToken() != tkWord)
            return false;
        const std::string reference = TokenText();
        const std::size_t slash = reference.rfind('/');
        // What stands before the last slash is ignored here, so "feature/point1" is looked up as
        // "point1" in the whole query.
        const std::string label = slash == std::string::npos ? reference : reference.substr(slash + 1);
        Object* found = FindLabelled(query, label, Geometric::classType);
        // The writer names a point feature's point and a donor's or acceptor's head by the
        // feature's own name with a suffix.
        for (const char* suffix : {"_point", "_head"}) {
            // The full label is tried first, so an object really named "x_head" wins over one
            // named "x". The length test keeps the shortened name from being empty.
            const std::string s = suffix;
            if (found == nullptr && label.size() > s.size() && label.compare(label.size() - s.size(), s.size(), s) == 0)
                found = FindLabelled(query, label.substr(0, label.size() - s.size()), Geometric::classType);
        }
        items.emplace_back(static_cast<Geometric*>(found));
    }
    OrdCollection members;
    for (const auto& item : items) {
        if (Geometric* g = item.Get())
            members.Add(g);
    }
    Object* parent = m_read->queryOp.Get();
    // Missing items were left out of members, so a full count proves that every entry of items is
    // set before they are handed to the constructors.
    if (members.GetSize() == count && parent != nullptr) {
        GeometryMonitor* made = nullptr;
        if (kind == tkDistance)
            made = new DistanceFeature(parent, items[0].Get(), items[1].Get(), pharlane_query::kLowerBound, pharlane_query::kUpperBound);
        else if (kind == tkAngle)
            made = new AngleFeature(parent, items[0].Get(), items[1].Get(), items[2].Get(), pharlane_query::kLowerBound, pharlane_query::kUpperBound);
        else
            made = new DihedralFeature(parent, members, pharlane_query::kLowerBound, pharlane_query::kUpperBound);
        made->SetLabel(name);
        // Both fields are set because ParseConstrBetween reads the class from object and from
        // geometry before it changes the limits.
        m_read->object = made;
        m_read->geometry = made;
    }
    while (NextToken() == tkWord) {
    }
    return true;
}

// Replaces the limits of the monitor read last. A distance uses the file unit, so 250 and 450
// become 2.5 and 4.5. Angles and torsions go from radians to degrees, so 1.0472 becomes about 60.
bool ImportPharlane::ParseConstrBetween()
{
    if (NextToken() != tkOpenParen)
        return false;
    NextToken();
    const double lower = TokenNumber();
    NextToken();
    const double upper = TokenNumber();
    if (NextToken() != tkCloseParen)
        return false;
    Object* object = m_read->object.Get();
    GeometryMonitor* geometry = m_read->geometry.Get();
    if (object == nullptr || geometry == nullptr)
        return true;
    float low = 0, high = 0;
    // Both fields must be distances before the cast. If another kind of object has become current
    // since, the limits are left alone.
    if (object->IsA(DistanceFeature::classType) && geometry->IsA(DistanceFeature::classType)) {
        if (!pharlane_query::ToFloat(lower * pharlane_query::kQueryFileUnit, low) || !pharlane_query::ToFloat(upper * pharlane_query::kQueryFileUnit, high))
            return false;
        static_cast<DistanceFeature*>(geometry)->SetLower(low);
        static_cast<DistanceFeature*>(geometry)->SetUpper(high);
    } else if (object->IsA(AngleFeature::classType) || object->IsA(DihedralFeature::classType)) {
        if (!pharlane_query::ToFloat(lower * pharlane_query::kDegreesPerRadian, low) || !pharlane_query::ToFloat(upper * pharlane_query::kDegreesPerRadian, high))
            return false;
        if (geometry->IsA(AngleFeature::classType)) {
            static_cast<AngleFeature*>(geometry)->SetLower(low);
            static_cast<AngleFeature*>(geometry)->SetUpper(high);
        } else if (geometry->IsA(DihedralFeature::classType)) {
            static_cast<DihedralFeature*>(geometry)->SetLower(low);
            static_cast<DihedralFeature*>(geometry)->SetUpper(high);
        }
    }
    return true;
}

// Makes the volume below the query rather than the operator, so the operators can go in
// ProcessTree without touching it. The caller keeps the result because a tolerance may follow.
ExclusionFeature* ImportPharlane::ParseExcludedVolume()
{
    std::string name;
    if (NextToken() == tkWord) {
        name = TokenText();
        NextToken();
        ParseCoord2D();
        NextToken();
        ParseCoord3D();
    }
    Object* parent = m_read->query.Get();
    if (parent == nullptr)
        parent = m_read->target;
    auto* volume = new ExclusionFeature(parent);
    volume->SetXYZ(m_read->coordinate);
    volume->SetLabel(name);
    return volume;
}

// The first word is the type and a later one the name. Both are handed to ParseIncludeObjects, so
// they must stand before the objects section to have an effect.
bool ImportPharlane::ParseQueryInclude()
{
    std::string type;
    std::string name;
    bool typeRead = false;
    for (;;) {
        const int t = NextToken();
        bool ok = true;
        switch (t) {
        case tkWord:
        case tkNumber:
            if (!typeRead) {
                type = TokenText();
                typeRead = true;
            } else {
                name = TokenText();
            }
            break;
        // Once the brace opens, a word can no longer be the type. An include without a type then
        // makes no directional feature, since the empty text matches none.
        case tkOpenBrace: typeRead = true; break;
        case tkAttributes: ok = ParseIncludeAttr(); break;
        case tkObjects: ok = ParseIncludeObjects(type, name); break;
        case tkCloseBrace: return true;
        default: return false;
        }
        if (!ok)
            return false;
    }
}

// Reads one end of a directional feature. The label and coordinates are optional, and the point
// takes m_read->coordinate, where the coordinate readers leave their result. It does not return
// null.
PointFeature* ImportPharlane::IncludePoint(const std::string& type, bool head)
{
    (void)type;
    std::string label;
    if (NextToken() == tkWord) {
        label = TokenText();
        for (;;) {
            const int t = NextToken();
            if (t == tkCoord3D) {
                if (!ParseCoord3D())
                    break;
            } else if (t == tkCoord2D) {
                if (!ParseCoord2D())
                    break;
            } else {
                UngetToken();
                break;
            }
        }
    } else {
        UngetToken();
    }
    Object* parent = m_read->query.Get();
    if (parent == nullptr)
        parent = m_read->target;
    auto* point = new PointFeature(parent);
    // The coordinates must be read before this, as the shared field holds the position read last.
    point->SetXYZ(m_read->coordinate);
    point->SetType(head ? "HBAcceptor_Head" : "HBAcceptor_Tail");
    point->SetLabel(label);
    return point;
}

PointFeature* ImportPharlane::ParseIncludeFeatureHead(const std::string& type)
{
    return IncludePoint(type, true);
}

PointFeature* ImportPharlane::ParseIncludeFeatureTail(const std::string& type)
{
    return IncludePoint(type, false);
}

// Makes a single point for an include. It is labelled with the include's name, and the word read
// here is just checked for being there. Without that word the point is still made, but the read
// fails.
bool ImportPharlane::ParseIncludeFeaturePoint(const std::string& type, const std::string& name)
{
    const bool named = NextToken() == tkWord;
    if (named) {
        for (;;) {
            const int t = NextToken();
            if (t == tkSemicolon)
                continue;
            if (t == tkCoord3D) {
                if (!ParseCoord3D())
                    break;
            } else if (t == tkCoord2D) {
                if (!ParseCoord2D())
                    break;
            } else {
                UngetToken();
                break;
            }
        }
    } else {
        UngetToken();
    }
    Object* parent = m_read->query.Get();
    if (parent == nullptr)
        parent = m_read->target;
    auto* point = new PointFeature(parent);
    point->SetXYZ(m_read->coordinate);
    point->SetLabel(name);
    std::string pointType;
    Color color;
    if (pharlane_query::IncludePointType(type, name, pointType, color)) {
        if (!pointType.empty())
            point->SetType(pointType);
        point->SetColor(color);
    }
    return named;
}

// Head and tail are read as separate points and joined after the loop, so their order does not
// matter. Single feature points are complete as soon as they are read and take no part in the
// joining.
bool ImportPharlane::ParseIncludeObjects(const std::string& type, const std::string& name)
{
    if (NextToken() != tkColon)
        return false;
    HeldObject<PointFeature> head;
    HeldObject<PointFeature> tail;
    for (bool done = false; !done;) {
        switch (NextToken()) {
        case tkSemicolon: break;
        case tkFeatureHead: head = ParseIncludeFeatureHead(type); break;
        case tkFeatureTail: tail = ParseIncludeFeatureTail(type); break;
        case tkFeaturePoint:
            if (!ParseIncludeFeaturePoint(type, name))
                return false;
            break;
        default: UngetToken(); done = true; break;
        }
    }
    PointFeature* headPoint = head.Get();
    PointFeature* tailPoint = tail.Get();
    Query* query = m_read->query.Get();
    // With one end missing, the other stays in the query as a plain point and the read succeeds.
    // The same holds for both points when the type matches none below.
    if (headPoint == nullptr || tailPoint == nullptr || query == nullptr)
        return true;
    DirectionalFeature* feature = nullptr;
    if (type == "HB_DONOR") {
        feature = new DonorFeature(query, tailPoint, headPoint);
    } else if (type == "HB_ACCEPTOR") {
        feature = new AcceptorFeature(query, tailPoint, headPoint);
    } else if (type == "HB_ACCEPTOR_lipid") {
        feature = new AcceptorFeature(query, tailPoint, headPoint);
        tailPoint->SetType("HBAcceptor_Lipid");
        headPoint->SetType("HBAcceptor_Lipid");
    } else if (type == "RING_AROMATIC") {
        feature = new RingAromaticFeature(query, tailPoint, headPoint);
    }
    if (feature != nullptr)
        feature->SetLabel(name);
    return true;
}

bool ImportPharlane::ParseShape()
{
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkWord:
        case tkNumber:
            // A shape's name labels the query itself, replacing the label that ParseQuery gave it.
            // If several words come, the last one stays.
            if (Query* query = m_read->query.Get())
                query->SetLabel(TokenText());
            break;
        case tkOpenBrace:
        case tkOpenParen:
        case tkCloseParen: break;
        case tkAttributes: ok = ParseShapeAttr(); break;
        case tkObjects: ok = ParseShapeObjects(); break;
        case tkCloseBrace: return true;
        default: return false;
        }
        if (!ok)
            return false;
    }
}

bool ImportPharlane::ParseShapeAttr()
{
    if (NextToken() != tkColon)
        return false;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkSemicolon:
        case tkRoot: break;
        case tkProp:
            // A property's contents are passed over up to the semicolon, parentheses included.
            // Without the test for the end of input a missing semicolon would loop for ever.
            for (int t = NextToken(); t != tkSemicolon; t = NextToken()) {
                if (t == tkEnd)
                    return false;
            }
            break;
        case tkCoord3D: ok = ParseCoord3D(); break;
        case tkCoord2D: ok = ParseCoord2D(); break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

// Reads shapes and the settings that follow them. A similarity tolerance goes to the shape read
// last, and before any shape it is read without effect. The extent, grid and radius settings are
// skipped.
bool ImportPharlane::ParseShapeObjects()
{
    if (NextToken() != tkColon)
        return false;
    HeldObject<ShapeFeature> shape;
    for (;;) {
        bool ok = true;
        switch (NextToken()) {
        case tkShapeObj: {
            ShapeFeature* made = nullptr;
            ok = ParseShapeObject(made);
            shape = made;
            break;
        }
        case tkSimilarityTol: {
            NextToken();
            NextToken();
            // The group has the form "( a , b )". The first number is kept, and the second is
            // checked for being there but not stored.
            const double tolerance = TokenNumber();
            if (ShapeFeature* s = shape.Get())
                s->SetSimilarityTolerance(tolerance);
            ok = NextToken() == tkComma && NextToken() == tkNumber && NextToken() == tkCloseParen;
            break;
        }
        case tkMinExtent:
        case tkMaxExtent:
        case tkVolExtent:
        case tkGridResolution:
        case tkAddToRadius: ok = SkipPastClose(); break;
        case tkSemicolon: break;
        default: UngetToken(); return true;
        }
        if (!ok)
            return false;
    }
}

// Collects a name and spheres until a token that can belong to neither, then builds the shape even
// when no sphere was read. A number outside parentheses is a name, while one inside goes to
// ReadShapePoints.
bool ImportPharlane::ParseShapeObject(ShapeFeature*& shape)
{
    std::string name;
    std::vector<Point3d> positions;
    std::vector<float> radii;
    for (bool done = false; !done;) {
        switch (NextToken()) {
        case tkWord:
        case tkNumber: name = TokenText(); break;
        case tkOpenParen: ReadShapePoints(positions, radii); break;
        case tkCloseParen: break;
        default: UngetToken(); done = true; break;
        }
    }
    Object* parent = m_read->query.Get();
    if (parent == nullptr)
        parent = m_read->target;
    shape = new ShapeFeature(parent, positions, radii);
    shape->SetLabel(name);
    return true;
}

// Takes numbers in fours as x, y, z and radius: 100, 200, 300, 170 gives a sphere at 1, 2, 3 with
// radius 1.7. Grouping goes by count alone, since commas and parentheses are skipped, and an
// unfinished group at the end is dropped.
bool ImportPharlane::ReadShapePoints(std::vector<Point3d>& positions, std::vector<float>& radii)
{
    double group[4];
    int filled = 0;
    for (;;) {
        const int t = NextToken();
        if (t == tkNumber) {
            group[filled++] = TokenNumber();
            if (filled == 4) {
                filled = 0;
                float v[4];
                bool finite = true;
                // ToFloat stands first so that it runs for all four values. With finite in front,
                // the remaining entries of v would stay unset after a failure.
                for (int i = 0; i < 4; ++i)
                    finite = pharlane_query::ToFloat(group[i] * pharlane_query::kQueryFileUnit, v[i]) && finite;
                // A sphere no float can hold is left out.
                if (finite) {
                    // Position and radius are added together or not at all, which keeps the two
                    // vectors the same length with matching indexes.
                    positions.emplace_back(v[0], v[1], v[2]);
                    radii.push_back(v[3]);
                }
            }
        } else if (t != tkComma && t != tkOpenParen && t != tkCloseParen) {
            UngetToken();
            return true;
        }
    }
}

// Turns the logic below the root operator into visibility. It must run before ProcessTree, which
// removes the operators and uses the visibility to choose the features to delete. Nothing changes
// when no operator is marked as root.
void ImportPharlane::ProcessVisibility()
{
    Query* query = m_read->query.Get();
    if (query == nullptr)
        return;
    Object* root = WalkBelow(*query, [](Object* o) {
        return o->IsA(QueryOp::classType) && static_cast<QueryOp*>(o)->GetRoot() ? WalkStep::Stop : WalkStep::Descend;
    });
    if (root == nullptr)
        return;
    // Just the root's direct children decide here; an operator nested deeper is not judged by its
    // own kind.
    for (int i = 0; i < root->GetNumChildren(); ++i) {
        Object* child = root->GetChild(i);
        if (child == nullptr || !child->IsA(QueryOp::classType))
            continue;
        auto* op = static_cast<QueryOp*>(child);
        if (op->GetOp() == QueryOp::Or) {
            // Below an Or, query features keep their visibility and everything else is hidden.
            WalkBelow(*op, [](Object* o) {
                if (!o->IsA(QueryFeature::classType))
                    o->SetInvisible(true);
                return WalkStep::Descend;
            });
        } else if (op->GetOp() == QueryOp::Exclude) {
            // The alternatives are hidden first and the present one is shown afterwards. In the
            // other order this loop would hide it again.
            for (int j = 0; j < op->GetNumChildren(); ++j) {
                if (Object* c = op->GetChild(j))
                    c->SetInvisible(true);
            }
            const char* present = nullptr;
            if (op->GetProperty("Present", present) && present != nullptr) {
                if (Object* shown = FindLabelled(op, present))
                    shown->SetVisible(true);
            }
        }
    }
}

// Reduces the query to its visible features. Molecules go first, then the operators' children move
// up to the query, and the emptied operators are removed. Last, the features that are not visible
// are deleted.
void ImportPharlane::ProcessTree()
{
    Query* query = m_read->query.Get();
    if (query == nullptr)
        return;
    // Nodes are collected before any is removed, because removing them during the walk would
    // change the tree being walked. Holding them also covers one that disappears together with
    // another.
    std::vector<HeldObject<Object>> molecules;
    ForEachBelowOfClass<Molecule>(*query, [&](Molecule* m) { molecules.emplace_back(m); });
    for (const auto& m : molecules)
        RemoveNode(m.Get());
    std::vector<HeldObject<QueryOp>> ops;
    ForEachBelowOfClass<QueryOp>(*query, [&](QueryOp* op) { ops.emplace_back(op); });
    for (const auto& held : ops) {
        QueryOp* op = held.Get();
        if (op == nullptr)
            continue;
        // Each move takes child 0 out of the operator, so the loop ends when none is left. A
        // nested operator moves up too and is emptied in its own turn. Without this step the
        // features would be removed along with their operators.
        while (op->GetNumChildren() > 0) {
            Object* child = op->GetChild(0);
            if (child == nullptr)
                break;
            child->SetParent(query);
        }
    }
    for (const auto& held : ops)
        RemoveNode(held.Get());
    std::vector<HeldObject<Object>> features;
    WalkBelow(*query, [&](Object* o) {
        if (o->IsA(QueryFeature::classType))
            features.emplace_back(o);
        return WalkStep::Descend;
    });
    for (const auto& held : features) {
        Object* feature = held.Get();
        // Visibility was settled in ProcessVisibility, so this drops the excluded alternatives. A
        // feature that went away with an earlier one gives null and is passed over.
        if (feature != nullptr && !feature->IsVisible())
            RemoveNode(feature);
    }
}

} // namespace Halcyne
