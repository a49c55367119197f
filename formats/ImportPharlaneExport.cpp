// ImportPharlane: the writer. Compounds (fragments, topologies and conformation records) and
// queries (shape, topology and feature statements, geometry and fit constraints). Every name
// goes where the reader expects a word, so it is written as one: blanks and control characters
// become "_", and a name that would read as punctuation, a comment, a string, a number or a
// keyword gets "_" in front. Names the file gives to objects stay in the file.
#include "formats/ImportPharlane.h"

#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/measure/VectorMonitor.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PharlaneState.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace Halcyne {

namespace {
namespace pharlane_writing {

// Turns an object tree into Pharlane text, either as a compound of fragments or as a query of
// statements and constraints. ExportMol and ExportQuery first number the atoms in their temp data,
// and names are then formed from a label plus a number, so the numbering must come before the text
// that uses it. Shared state sits in m_write: counters for fragments, conformations and features,
// and the names that exist in the file alone. Objects are written before the constraints that
// refer to them, and a reference is rebuilt from label and number, so neither may change in
// between.
constexpr double kFileScale = 100.0;
constexpr float kRadiansPerDegree = 0.0174532924f;

// The text as one word of the file.
std::string WordText(const std::string& text)
{
    // The characters are replaced before the whole word is checked, since the check must see what
    // will stand in the file: "1 2" becomes "1_2" and needs no prefix, while "12" still reads as a
    // number and becomes "_12".
    std::string word;
    word.reserve(text.size() + 1);
    for (const char c : text) {
        // White space and control characters (the C locale's isspace and iscntrl).
        const auto u = static_cast<unsigned char>(c);
        // The comparison is made on the unsigned value, so bytes from 0x80 up, such as those of
        // UTF-8 letters, are kept. As signed chars they could be negative and would count as lying
        // below the blank.
        word += u <= ' ' || u == 0x7F ? '_' : c;
    }
    // Empty text stays empty instead of turning into "_", which lets callers test the result and
    // put in a name such as "NoName".
    if (word.empty())
        return word;
    const char first = word[0];
    const bool opensOther = first == '!' || first == '"' || first == '(' || first == ')' || first == ',' ||
                            first == ':' || first == ';' || first == '{' || first == '}';
    if (opensOther || ImportPharlane::ReadsAsNumber(word) ||
        ImportPharlane::FindKeyword(word) != ImportPharlane::tkNoKeyword)
        word = "_" + word;
    return word;
}

// Every word of a list of words made safe, each followed by a blank as the list was.
std::string WordList(const std::string& text)
{
    if (text.find(' ') == std::string::npos)
        return WordText(text);
    std::string out;
    std::string word;
    // The loop runs one step past the last character so that the final word is flushed too; the
    // size test comes first and keeps that step from being taken as a character. Repeated blanks
    // are kept, because an empty word adds just its blank: "C  12" gives "C  _12".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            if (!word.empty())
                out += WordText(word) + (i < text.size() ? " " : "");
            else if (i < text.size())
                out += ' ';
            word.clear();
        } else {
            word += text[i];
        }
    }
    return out;
}

// "%.1f" of the value, appended; to_chars gives printf's digits at a fraction of its cost.
void AppendFixed1(std::string& out, double value)
{
    // Fixed notation of a very large double needs more than 64 characters. to_chars then reports
    // an error and has no usable text, so the value goes through FormatText instead of being cut
    // short.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
    else
        out += FormatText("%.1f", value);
}

void AppendInt(std::string& out, long value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the buffer suffices and the
    // error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The number is stored in the pointer slot itself and addresses nothing, so the temp data of a
// numbered object must not be dereferenced. Atoms, molecules and features share this one slot per
// object, and a later SetTemp replaces the earlier number.
intptr_t TempOf(const Object* o)
{
    return reinterpret_cast<intptr_t>(o->GetTempData());
}

void SetTemp(Object* o, intptr_t value)
{
    o->SetTempData(reinterpret_cast<void*>(value), false);
}

// The matches are gathered into a list first, so a caller can test for emptiness, take the first
// one or write while looping without being inside a tree walk.
template <class T>
std::vector<T*> Below(const Object& top)
{
    std::vector<T*> found;
    ForEachBelowOfClass<T>(top, [&](T* t) { found.push_back(t); });
    return found;
}

// Looks at direct children alone, in child order, and passes over null slots. An object of the
// class that is nested deeper is not found, which is where this differs from Below.
template <class T>
std::vector<T*> ChildrenOf(const Object& top)
{
    std::vector<T*> found;
    for (int i = 0; i < top.GetNumChildren(); ++i) {
        Object* child = top.GetChild(i);
        if (child != nullptr && child->IsA(T::classType))
            found.push_back(static_cast<T*>(child));
    }
    return found;
}

// The type is compared in lower case, so "Hydrophobe_Aromatic" finds the second row and gives
// "HYDROPHOBIC_aromatic". The match is on the whole text, so the order of the rows does not
// matter, and a type without a row gives "UNKNOWN". The cast to unsigned char is needed because
// tolower is undefined for negative values other than EOF.
const char* PointIncludeType(const std::string& type)
{
    std::string lower;
    for (const char c : type)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Row {
        const char* type;
        const char* include;
    };
    static const Row kRows[] = {
        {"hydrophobe", "HYDROPHOBIC"},
        {"hydrophobe_aromatic", "HYDROPHOBIC_aromatic"},
        {"hydrophobe_aliphatic", "HYDROPHOBIC_aliphatic"},
        {"ionizable_negative", "NEG_IONIZABLE"},
        {"ionizable_positive", "POS_IONIZABLE"},
        {"charged_negative", "NEG_CHARGE"},
        {"charged_positive", "POS_CHARGE"},
    };
    for (const Row& row : kRows) {
        if (lower == row.type)
            return row.include;
    }
    return "UNKNOWN";
}

std::string Upper(const char* text)
{
    std::string upper;
    for (const char* c = text; *c != '\0'; ++c)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return upper;
}

bool IsAcceptorOrDonor(const Object* o)
{
    return o->IsA(AcceptorFeature::classType) || o->IsA(DonorFeature::classType);
}

} // namespace pharlane_writing
} // namespace

// The name given for this export wins over the object's own label, so the tree is not relabelled
// just to write a file. Without a write state, or without an entry for the object, the label is
// used. A null object gives an empty text, which lets callers pass a parent without testing it.
std::string ImportPharlane::FileLabel(const Object* object) const
{
    if (object == nullptr)
        return {};
    if (m_write != nullptr) {
        const auto it = m_write->fileNames.find(object);
        if (it != m_write->fileNames.end())
            return it->second;
    }
    return object->GetLabel();
}

// Needs the object's number to be set already. An unlabelled carbon with number 3 gives "C.3". The
// word check comes after the number is joined on, because the two together may read as something
// else: label "1" with number 2 forms "1.2", a number, and is written "_1.2". Centroids and plane
// items pass through here as well, with their file names as the base.
std::string ImportPharlane::AtomName(const Object* atom) const
{
    // An unlabelled atom goes under its element symbol (not the label an atom forms itself).
    std::string base = atom->IsA(Atom::classType) && atom->Object::GetLabel().empty()
                           ? static_cast<const Atom*>(atom)->GetElementSymbol()
                           : FileLabel(atom);
    base += '.';
    pharlane_writing::AppendInt(base, static_cast<int>(pharlane_writing::TempOf(atom)));
    return pharlane_writing::WordText(base);
}

// The number comes from the temp data that ExportQuery sets just before a feature is written, so
// the same call gives the same name later in a constraint. With number 2, label "Hyd" gives "Hyd2"
// and an unlabelled donor gives "Donor2".
std::string ImportPharlane::FeatureName(const Object* feature, const char* unlabelled) const
{
    const std::string label = FileLabel(feature);
    const int index = static_cast<int>(pharlane_writing::TempOf(feature));
    return pharlane_writing::WordText(label.empty() ? FormatText("%s%d", unlabelled, index) : label + FormatText("%d", index));
}

void ImportPharlane::ExportHeader(CArchive& ar)
{
    ar.WriteString(kHeaderLine);
    ar.WriteString(kVersionLine);
}

// Any state left from an earlier export is replaced, so counters and file names do not carry over.
// The functions below that use m_write directly need this call first.
void ImportPharlane::StartWriting()
{
    m_write = std::make_unique<WriteState>();
}

void ImportPharlane::EndWriting()
{
    m_write.reset();
}

// The header goes out before the root is examined, so a false result can leave text in the
// archive. The write state is dropped on both outcomes.
bool ImportPharlane::Export(CArchive& ar, Object* root)
{
    StartWriting();
    ExportHeader(ar);
    const bool result = root != nullptr && ExportMol(ar, root, false);
    EndWriting();
    return result;
}

// Decides whether ExportTopology opens an OBJECTS section. Only direct children are looked at, so
// a point below a plane or a centroid does not count by itself.
bool ImportPharlane::HasObjects(const Object* object) const
{
    for (int i = 0; i < object->GetNumChildren(); ++i) {
        const Object* child = object->GetChild(i);
        if (child != nullptr &&
            (child->IsA(PointFeature::classType) || child->IsA(CentroidFeature::classType) ||
             child->IsA(VectorMonitor::classType) || child->IsA(PlaneMonitor::classType)))
            return true;
    }
    return false;
}

// Returns false before writing anything when the object has no molecule as a direct child. Atom
// numbers run on through all molecules rather than starting again in each, so two unlabelled
// carbons in different fragments still get different names.
bool ImportPharlane::ExportMol(CArchive& ar, Object* object, bool queryForm)
{
    const std::vector<Molecule*> molecules = pharlane_writing::ChildrenOf<Molecule>(*object);
    if (molecules.empty())
        return false;
    intptr_t number = 0;
    ForEachBelowOfClass<Atom>(*object, [&](Atom* atom) { pharlane_writing::SetTemp(atom, ++number); });
    const std::string label = pharlane_writing::WordText(molecules.front()->GetLabel());
    m_write->compoundName = label.empty() ? "NoName" : label;
    if (!queryForm)
        ar.WriteString("COMPOUND " + m_write->compoundName + "\n{\n");
    m_write->fragmentCount = 0;
    for (Molecule* molecule : molecules) {
        // The fragment number has to be in place before ExportTopology reads it for the FRAG line.
        // The counter goes up only afterwards, and ExportConf adds one to it, so the first
        // molecule is fragment.1 in both records.
        pharlane_writing::SetTemp(molecule, m_write->fragmentCount + 1);
        ExportTopology(ar, molecule, queryForm);
        ++m_write->fragmentCount;
    }
    if (!queryForm)
        ar.WriteString("}\n");
    return true;
}

// Writes one molecule, or a whole root for a structure query, whose atoms must already be
// numbered. In compound form the coordinates follow in separate CONF records after the fragment is
// closed; in query form each atom carries its own and centroids and planes may follow as OBJECTS.
// The caller opens and closes the braces around the query form.
void ImportPharlane::ExportTopology(CArchive& ar, Object* molecule, bool queryForm)
{
    // Atoms and bonds in one walk, each in the order of its own walk.
    std::vector<Atom*> atoms;
    std::vector<Bond*> bonds;
    WalkBelow(*molecule, [&atoms, &bonds](Object* node) {
        if (node->IsA(Atom::classType))
            atoms.push_back(static_cast<Atom*>(node));
        else if (node->IsA(Bond::classType))
            bonds.push_back(static_cast<Bond*>(node));
        return WalkStep::Descend;
    });
    // Nothing at all is written for a molecule without atoms, not even its conformations.
    // ExportMol still counts it, so of three molecules with an empty second one the file holds
    // fragment.1 and fragment.3.
    if (atoms.empty())
        return;
    // Each name is made once: the bond lines name every atom again.
    std::vector<std::string> names;
    names.reserve(atoms.size());
    for (const Atom* atom : atoms)
        names.push_back(AtomName(atom));
    // The numbers follow the walk order, so a number minus the first one is the atom's place in
    // the list. In a molecule whose atoms are numbered 4 to 6, atom 5 is found at place 1. The
    // entry is also compared with the atom itself, so a bond to an atom outside this list does not
    // pick up a wrong name.
    const intptr_t firstNumber = pharlane_writing::TempOf(atoms.front());
    std::string spare;
    const auto nameOf = [&](const Object* atom) -> const std::string& {
        const intptr_t k = pharlane_writing::TempOf(atom) - firstNumber;
        if (k >= 0 && static_cast<std::size_t>(k) < atoms.size() && atoms[static_cast<std::size_t>(k)] == atom)
            return names[static_cast<std::size_t>(k)];
        spare = AtomName(atom);
        return spare;
    };
    // Element texts by symbol; a document has few elements.
    std::vector<std::pair<std::string, std::string>> elementTexts;
    // Serves the compound form alone, where the text depends on nothing but the symbol. In query
    // form two carbons can carry different query lists, so each atom is asked on its own. The
    // returned reference is good until the next new element, since the vector may move its
    // entries.
    const auto elementText = [&](Atom* atom) -> const std::string& {
        const std::string symbol = atom->GetElementSymbol();
        for (const auto& [known, text] : elementTexts)
            if (known == symbol)
                return text;
        elementTexts.emplace_back(symbol, ElementText(atom, false));
        return elementTexts.back().second;
    };
    std::string out;
    if (!queryForm)
        out += FormatText("  FRAG fragment.%d\n  {\n", static_cast<int>(pharlane_writing::TempOf(molecule)));
    out += "    TOPOLOGY :\n";
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        Atom* atom = atoms[i];
        out += "      ATOM ";
        out += names[i];
        out += "\n      ELEMENTS ( ";
        out += queryForm ? ElementText(atom, true) : elementText(atom);
        out += " )";
        // Hydrogens are written only above zero and the charge only when its numerator is not
        // zero, so a plain atom keeps to its name and element.
        const int hydrogens = atom->GetNumHydrogens();
        if (hydrogens > 0) {
            out += "\n      HCOUNT ( ";
            pharlane_writing::AppendInt(out, hydrogens);
            out += " )";
        }
        const int charge = atom->GetFormalCharge().GetNumerator();
        if (charge != 0) {
            out += "\n      CHARGE ( ";
            pharlane_writing::AppendInt(out, charge);
            out += " )";
        }
        // An ATOM statement ends with its semicolon. The compound form puts it here, while the
        // query form leaves the statement open and lets ExportCoord close it after the
        // coordinates.
        if (!queryForm) {
            out += " ;\n";
        } else {
            out += "\n";
            // ExportCoord writes straight to the archive, so the text gathered so far has to go
            // out first and the buffer be emptied. Otherwise the coordinates would come ahead of
            // their atom, or the text would appear twice.
            ar.WriteString(out);
            out.clear();
            ExportCoord(ar, atom, true, true, false);
        }
    }
    for (Bond* bond : bonds) {
        const Bondable* first = bond->GetAtom1();
        const Bondable* second = bond->GetAtom2();
        // A bond that lacks one of its ends is left out, as there is no second name to put into
        // its line.
        if (first != nullptr && second != nullptr)
            AppendBondLine(out, bond, queryForm, nameOf(first), nameOf(second));
    }
    // Flushes the bond lines, and in compound form the atoms as well, before the closing brace or
    // the OBJECTS section is written directly.
    ar.WriteString(out);
    if (!queryForm) {
        ar.WriteString("  }\n");
        // Hands over the gathered atoms, which saves a second walk and gives the coordinates in
        // the order of the ATOM records. Coordinate rows carry no names, so their order is all
        // that ties them to the atoms.
        ExportConf(ar, molecule, false, &atoms);
        // The count starts again for each molecule, so the default names of unlabelled
        // conformations do too. It goes up after each record because ExportConf reads it as the
        // number already written.
        m_write->conformationCount = 0;
        for (Conformation* conformation : pharlane_writing::ChildrenOf<Conformation>(*molecule)) {
            ExportConf(ar, conformation, true);
            ++m_write->conformationCount;
        }
        return;
    }
    if (!HasObjects(molecule))
        return;
    ar.WriteString("      OBJECTS :\n");
    // Each name is followed by a blank, so the lists can be closed with ")" directly: "C.1 C.2 ".
    // Items that are gone are passed over.
    const auto itemNames = [this](const GeometryMonitor* monitor) {
        std::string names;
        for (int i = 0; i < monitor->GetNumItemsMonitoring(); ++i) {
            if (const Object* item = monitor->GetItem(i))
                names += AtomName(item) + " ";
        }
        return names;
    };
    for (CentroidFeature* centroid : pharlane_writing::ChildrenOf<CentroidFeature>(*molecule)) {
        const std::string names = itemNames(centroid);
        // From here on AtomName gives the centroid the same text as the POINT line, for instance
        // "point.0", because both the file name and the number are set. Centroids and planes draw
        // from one counter, so their numbers do not collide within the section.
        m_write->fileNames[centroid] = "point";
        pharlane_writing::SetTemp(centroid, m_write->featureIndex++);
        ar.WriteString(FormatText("         POINT point.%d\n", static_cast<int>(pharlane_writing::TempOf(centroid))));
        // The statement stays open after the coordinates, since the CENTROID list that follows
        // carries the semicolon.
        ExportCoord(ar, centroid, true, false, false);
        ar.WriteString("      CENTROID ( " + names + ") ;\n");
    }
    for (PlaneMonitor* plane : pharlane_writing::ChildrenOf<PlaneMonitor>(*molecule)) {
        // One number is taken for the plane and shared by its normal, its origin and the vector
        // between them. The VECTOR and PLANE lines name these parts by that number alone, so with
        // k = 2 they refer to normal.2 and origin.2 and must come after the POINT lines.
        const int k = m_write->featureIndex++;
        for (NormalFeature* normal : pharlane_writing::ChildrenOf<NormalFeature>(*plane)) {
            m_write->fileNames[normal] = "normal";
            pharlane_writing::SetTemp(normal, k);
            ar.WriteString(FormatText("        POINT normal.%d\n", k));
            ExportCoord(ar, normal, true, true, false);
        }
        for (CentroidMonitor* origin : pharlane_writing::ChildrenOf<CentroidMonitor>(*plane)) {
            m_write->fileNames[origin] = "origin";
            pharlane_writing::SetTemp(origin, k);
            ar.WriteString(FormatText("        POINT origin.%d\n", k));
            ExportCoord(ar, origin, true, true, false);
        }
        ar.WriteString(FormatText("        VECTOR vector.%d HEAD ( normal.%d ) TAIL ( origin.%d ) ;\n", k, k, k));
        m_write->fileNames[plane] = "plane";
        pharlane_writing::SetTemp(plane, k);
        ar.WriteString(FormatText("        PLANE plane.%d ORIGIN ( origin.%d ) NORMAL ( normal.%d )\n", k, k, k));
        ar.WriteString("          LEAST_SQ_PLANE ( " + itemNames(plane) + ") ;\n");
    }
}

// In query form the list of the first query atom below the atom replaces the element symbol. An
// empty list or "?" becomes "ANY", while the compound form keeps whatever symbol the atom has. The
// result goes through WordList so that several elements separated by blanks remain separate words.
std::string ImportPharlane::ElementText(Atom* atom, bool queryForm) const
{
    std::string element = atom->GetElementSymbol();
    if (queryForm) {
        const std::vector<QueryAtom*> queries = pharlane_writing::Below<QueryAtom>(*atom);
        if (!queries.empty())
            element = queries.front()->GetList();
        if (element == "?" || element.empty())
            element = "ANY";
    }
    return pharlane_writing::WordList(element);
}

// Makes both atom names anew for a caller without a prepared list, unlike ExportTopology. A bond
// without one of its ends gives an empty text, which can be appended without effect.
std::string ImportPharlane::BondLine(Bond* bond, bool queryForm) const
{
    const Bondable* first = bond->GetAtom1();
    const Bondable* second = bond->GetAtom2();
    if (first == nullptr || second == nullptr)
        return {};
    std::string line;
    AppendBondLine(line, bond, queryForm, AtomName(first), AtomName(second));
    return line;
}

void ImportPharlane::AppendBondLine(std::string& out, Bond* bond, bool queryForm, const std::string& a,
                                    const std::string& b) const
{
    std::string type = "SINGLE";
    switch (bond->GetType()) {
    case Bond::Double: type = "DOUBLE"; break;
    case Bond::Triple: type = "TRIPLE"; break;
    case Bond::Aromatic: type = "AROMATIC"; break;
    // Single bonds and every type without a case of its own keep "SINGLE".
    default: break;
    }
    if (queryForm) {
        const std::vector<QueryBond*> queries = pharlane_writing::Below<QueryBond>(*bond);
        if (!queries.empty()) {
            type.clear();
            for (const char c : queries.front()->GetList())
                type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            type = pharlane_writing::WordList(type);
        }
    }
    // The bond's name is the two atom names without their dots: C.1 and O.2 give C1.O2.
    std::string name;
    name.reserve(a.size() + b.size());
    // Removes the last dot only, the one AtomName put before the number, so dots inside a label
    // survive: "N.A.3" becomes "N.A3". The single dot added between the two halves then separates
    // the atoms.
    const auto appendUndotted = [&name](const std::string& atomName) {
        const std::size_t dot = atomName.rfind('.');
        if (dot == std::string::npos) {
            name += atomName;
        } else {
            name.append(atomName, 0, dot);
            name.append(atomName, dot + 1);
        }
    };
    appendUndotted(a);
    name += '.';
    appendUndotted(b);
    out += "      BOND ";
    out += pharlane_writing::WordText(name);
    out += " ( ";
    out += a;
    out += queryForm ? " " : " , ";
    out += b;
    out += " ) ";
    out += type;
    out += " ;\n";
}

// The first matching row decides, so the order of the table matters: an object with both
// "Hydrophobe" and "Negative" is written with code 11 and nothing for the second. An object with
// none of the properties writes nothing.
void ImportPharlane::ExportType(CArchive& ar, const Object* object)
{
    struct Row {
        const char* property;
        const char* code;
    };
    static const Row kRows[] = {
        {"Hydrophobe", "11"}, {"Negative", "19"}, {"HBAcceptor", "15"}, {"HBAcceptor_Tail", "14"},
        {"Positive", "18"}, {"HBDonor", "13"}, {"HBDonor_Tail", "12"}, {"Ring_Aromatic_Normal", "20"},
        {"Ring_Aromatic_Vector", "21"},
    };
    for (const Row& row : kRows) {
        if (!object->HasProperty(row.property))
            continue;
        // The code is compared as text through std::string; comparing the two character pointers
        // would depend on how the literals are stored.
        if (row.code == std::string("11"))
            ar.WriteString("      HYDROPHOBE\n");
        ar.WriteString(std::string("      PROP ( INDEX_CODE \"") + row.code + "\" ) ;\n");
        return;
    }
}

// Names the same nine properties as the table in ExportType. A property added to one has to be
// added to the other, or this answer will no longer tell whether a type line is written.
bool ImportPharlane::HasType(const Object* object) const
{
    for (const char* property : {"Hydrophobe", "Negative", "HBAcceptor", "HBAcceptor_Tail", "Positive", "HBDonor",
                                 "HBDonor_Tail", "Ring_Aromatic_Normal", "Ring_Aromatic_Vector"}) {
        if (object->HasProperty(property))
            return true;
    }
    return false;
}

int ImportPharlane::CountConstraints(const Object* object) const
{
    int count = 0;
    // The walk goes on below a feature that has been counted, so point features nested under an
    // acceptor or donor add to the total as well.
    WalkBelow(*object, [&count](Object* o) {
        if (o->IsA(QueryFeature::classType) &&
            (pharlane_writing::IsAcceptorOrDonor(o) || o->IsA(PointFeature::classType)))
            ++count;
        return WalkStep::Descend;
    });
    return count;
}

bool ImportPharlane::HasConstraints(const Object* object) const
{
    return object->HasDescendent(LocationFeature::classType) || object->HasProperty("ConstrMap");
}

// Relies on the atoms having been numbered beforehand, since it sets no numbers itself. Both tests
// that give false come before the first write, so a refusal leaves the archive as it was.
bool ImportPharlane::ExportCHMTopology(CArchive& ar, Object* object)
{
    const std::vector<Molecule*> molecules = pharlane_writing::ChildrenOf<Molecule>(*object);
    if (molecules.empty())
        return false;
    const std::vector<Atom*> atoms = pharlane_writing::Below<Atom>(*molecules.front());
    if (atoms.empty())
        return false;
    ar.WriteString("    TOPOLOGY :\n");
    for (Atom* atom : atoms) {
        std::string out = "      ATOM " + AtomName(atom) + "\n      ELEMENTS ( " + ElementText(atom, true) + " )\n";
        // The presence of the property is enough and its value is not read. "Aromatic" gives the
        // line "AROMATIC".
        for (const char* mark : {"Aliphatic", "Aromatic", "Negative", "Positive"}) {
            if (atom->HasProperty(mark))
                out += std::string("      ") + pharlane_writing::Upper(mark) + "\n";
        }
        // The pointer is cleared before each lookup, so the text found for one property cannot be
        // taken for the other. The stored text goes into the file unchanged.
        const char* text = nullptr;
        if (atom->GetProperty("HCount", text) && text != nullptr)
            out += std::string("      HCOUNT ( ") + text + ")\n";
        text = nullptr;
        if (atom->GetProperty("LPCount", text) && text != nullptr)
            out += std::string("      LPCOUNT ( ") + text + ")\n";
        ar.WriteString(out);
        // Closes the ATOM statement: the lines above leave it open, and the semicolon comes with
        // the 3D coordinates.
        ExportCoord(ar, atom, true, true, false);
    }
    std::string bonds;
    for (Bond* bond : pharlane_writing::Below<Bond>(*object))
        bonds += BondLine(bond, true);
    ar.WriteString(bonds);
    return true;
}

void ImportPharlane::ExportConf(CArchive& ar, Object* object, bool isConformation, const std::vector<Atom*>* atoms)
{
    // During a molecule's output the counter still holds the number of earlier fragments, so
    // adding one gives the fragment just written. Raising the counter earlier would attach the
    // record to the wrong fragment.
    const int fragment = m_write->fragmentCount + 1;
    std::string out;
    // Coordinates are multiplied by 100 and written with one decimal, so 1.25 becomes "125.0". The
    // row has no atom name.
    const auto position = [&out](const Point3d& p) {
        out += "      ";
        pharlane_writing::AppendFixed1(out, p.GetX() * pharlane_writing::kFileScale);
        out += " , ";
        pharlane_writing::AppendFixed1(out, p.GetY() * pharlane_writing::kFileScale);
        out += " , ";
        pharlane_writing::AppendFixed1(out, p.GetZ() * pharlane_writing::kFileScale);
        out += " ;\n";
    };
    // The molecule's own coordinates are written as conf0, from the given atoms or, without a
    // list, from a walk below the object. Its conformation children follow in later calls.
    if (!isConformation) {
        out += FormatText("  CONF conf0 ( fragment.%d )\n", fragment);
        out += "  {\n    ATTRIBUTES :\n      PROP ( SOURCE \"EDIT\" ) ;\n    COORDS :\n";
        if (atoms != nullptr) {
            for (const Atom* atom : *atoms)
                position(atom->GetXYZ());
        } else {
            ForEachBelowOfClass<Atom>(*object, [&](Atom* atom) { position(atom->GetXYZ()); });
        }
    } else {
        const auto* conformation = static_cast<const Conformation*>(object);
        std::string name = pharlane_writing::WordText(conformation->GetLabel());
        // An unlabelled conformation is named by its place among all of the molecule's
        // conformations, labelled ones included. If the first has a label and the second has none,
        // the second becomes conf2, and conf0 remains the molecule's own.
        if (name.empty())
            name = FormatText("conf%d", m_write->conformationCount + 1);
        out += "  CONF " + name + FormatText(" ( fragment.%d )\n", fragment);
        out += "  {\n    COORDS :\n";
        for (int i = 0; i < conformation->GetAtomCount(); ++i)
            position(conformation->GetPosition(i));
    }
    out += "  }\n";
    ar.WriteString(out);
}

void ImportPharlane::ExportCoord(CArchive& ar, const Geometric* object, bool with2D, bool semicolon, bool zeroSuffix)
{
    ExportCoordAsPoint(ar, object->GetXYZ(), with2D, semicolon, zeroSuffix);
}

// The 2D pair is the x and y of the same point, not a separate drawing position. The point (1.5,
// 0, -0.25) gives "COORD2D ( 150.0 0.0 )" and "COORD3D ( 150.0 0.0 -25.0 )". Without 2D the
// numbers are separated by commas instead of blanks. Callers pass semicolon as false when they add
// more to the statement, such as a tolerance.
void ImportPharlane::ExportCoordAsPoint(CArchive& ar, const Point3d& point, bool with2D, bool semicolon,
                                        bool zeroSuffix)
{
    const char* suffix = semicolon ? " ;" : " ";
    // Only an exact zero in all three places takes this branch, negative zero included, and is
    // written as plain "0". A tiny value such as 0.0001 goes on to the general form and rounds to
    // "0.0". The zeroSuffix flag matters here alone, for the end of the 2D line.
    if (point.GetX() == 0 && point.GetY() == 0 && point.GetZ() == 0) {
        if (with2D) {
            ar.WriteString(zeroSuffix ? FormatText("      COORD2D ( 0 0 )%s\n", suffix) : "      COORD2D ( 0 0 ) \n");
            ar.WriteString(FormatText("      COORD3D ( 0 0 0 )%s\n", suffix));
        } else {
            ar.WriteString(FormatText("      COORD3D ( 0 , 0 , 0 )%s\n", suffix));
        }
        return;
    }
    const double x = point.GetX() * pharlane_writing::kFileScale;
    const double y = point.GetY() * pharlane_writing::kFileScale;
    const double z = point.GetZ() * pharlane_writing::kFileScale;
    if (with2D) {
        ar.WriteString(FormatText("      COORD2D ( %.1f %.1f ) \n", x, y));
        ar.WriteString(FormatText("      COORD3D ( %.1f %.1f %.1f )%s\n", x, y, z, suffix));
    } else {
        ar.WriteString(FormatText("      COORD3D ( %.1f , %.1f , %.1f )%s\n", x, y, z, suffix));
    }
}

// Builds the "owner/part" text by which a constraint names what it measures. A point with the name
// "Hyd2" gives "Hyd2/Hyd2_point", the two names ExportPoint writes. Other items are named through
// their parent, and since ExportQuery files a molecule as "topology.root1", an atom directly below
// it gives "topology.root1/C.3".
std::string ImportPharlane::GetObjRefString(const Object* object) const
{
    // An item that is gone names nothing the reader could find.
    if (object == nullptr)
        return "NoName/NoName";
    if (object->IsA(PointFeature::classType)) {
        const std::string p = FeatureName(object, "Point");
        return p + "/" + p + "_point";
    }
    if (pharlane_writing::IsAcceptorOrDonor(object)) {
        const std::string p = FeatureName(object, object->IsA(DonorFeature::classType) ? "Donor" : "Acceptor");
        return p + "/" + p + "_head";
    }
    return pharlane_writing::WordText(FileLabel(object->GetParent())) + "/" + AtomName(object);
}

bool ImportPharlane::ExportAcceptorDonor(CArchive& ar, QueryFeature* term, bool root)
{
    // The cast gives null for a null term as well as for another kind of feature. Both this and
    // the class test below return before any output, so the caller can treat false as nothing
    // written.
    auto* feature = dynamic_cast<DirectionalFeature*>(term);
    if (feature == nullptr)
        return false;
    const Object* object = feature;
    const bool donor = object->IsA(DonorFeature::classType);
    PointFeature* head = nullptr;
    PointFeature* tail = nullptr;
    Point3d headAt, tailAt;
    if (donor) {
        auto* d = static_cast<DonorFeature*>(feature);
        head = d->GetHeadPoint();
        tail = d->GetTailPoint();
        headAt = d->GetHead();
        tailAt = d->GetTail();
    } else if (object->IsA(AcceptorFeature::classType)) {
        auto* a = static_cast<AcceptorFeature*>(feature);
        head = a->GetHeadPoint();
        tail = a->GetTailPoint();
        headAt = a->GetHead();
        tailAt = a->GetTail();
    } else {
        return false;
    }
    const std::string name = FeatureName(feature, donor ? "Donor" : "Acceptor");
    // The caller picks this name up for the operand lists of the later AND and FIT statements.
    m_write->lastFeatureName = name;
    std::string type = "HB_DONOR";
    // The lipid form is recognised by the type of the head point, so an acceptor without a head
    // point is written as a plain "HB_ACCEPTOR".
    if (!donor)
        type = head != nullptr && head->GetType() == "HBAcceptor_Lipid" ? "HB_ACCEPTOR_lipid" : "HB_ACCEPTOR";
    ar.WriteString("  INCLUDE " + type + " " + name + "\n  {\n    ATTRIBUTES : \n");
    if (root)
        ar.WriteString("        ROOT ;\n");
    ar.WriteString("    OBJECTS : \n");
    // The caller has stored this same counter in the feature's temp data, so the feature and its
    // parts carry one number: a labelled donor "Don1" has parts ending in ".1". ExportBlob
    // rebuilds part names from the parent's number and depends on this.
    const std::string index = FormatText(".%d", m_write->featureIndex);
    // A point object decides whether the part is written and supplies its label, while the
    // position is the one the feature reports.
    if (head != nullptr) {
        ar.WriteString("      FEATUREHEAD " + pharlane_writing::WordText(head->GetLabel() + index) + "\n");
        ExportCoordAsPoint(ar, headAt, true, true, false);
    }
    if (tail != nullptr) {
        ar.WriteString("      FEATURETAIL " + pharlane_writing::WordText(tail->GetLabel() + index) + "\n");
        ExportCoordAsPoint(ar, tailAt, true, true, false);
    }
    ar.WriteString("  }\n");
    return true;
}

bool ImportPharlane::ExportRingAromatic(CArchive& ar, QueryFeature* term, bool root)
{
    // Null or another kind of feature returns false with nothing written, as in
    // ExportAcceptorDonor.
    auto* feature = dynamic_cast<RingAromaticFeature*>(term);
    if (feature == nullptr)
        return false;
    const std::string name = FeatureName(feature, "RingAromatic");
    m_write->lastFeatureName = name;
    ar.WriteString("  INCLUDE RING_AROMATIC " + name + "\n  {\n    ATTRIBUTES : \n");
    if (root)
        ar.WriteString("        ROOT ;\n");
    ar.WriteString("    OBJECTS : \n");
    const std::string index = FormatText(".%d", m_write->featureIndex);
    // The ring's centroid is written as the tail and its normal point as the head, each only if it
    // exists.
    if (PointFeature* tail = feature->GetCentroidPoint()) {
        ar.WriteString("      FEATURETAIL " + pharlane_writing::WordText(tail->GetLabel() + index) + "\n");
        ExportCoordAsPoint(ar, feature->GetCentroid(), true, true, false);
    }
    if (PointFeature* head = feature->GetNormalPoint()) {
        ar.WriteString("      FEATUREHEAD " + pharlane_writing::WordText(head->GetLabel() + index) + "\n");
        ExportCoordAsPoint(ar, feature->GetNormal(), true, true, false);
    }
    ar.WriteString("  }\n");
    return true;
}

bool ImportPharlane::ExportPoint(CArchive& ar, PointFeature* feature)
{
    const std::string name = FeatureName(feature, "Point");
    m_write->lastFeatureName = name;
    std::string lower;
    for (const char c : feature->GetType())
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "centroid") {
        // A comment line, so the statements around it still read.
        ar.WriteString("  !Centroid not Implemented Yet\n");
        return true;
    }
    ar.WriteString(std::string("  INCLUDE ") + pharlane_writing::PointIncludeType(feature->GetType()) + " " + name + "\n");
    // The part is the feature's name with "_point" added. GetObjRefString and ExportBlob put the
    // same text together for their references, so a change of the ending has to be made in all
    // three.
    ar.WriteString("  {\n    ATTRIBUTES : \n    OBJECTS : \n      FEATUREPOINT " + name + "_point\n");
    ExportCoord(ar, feature, true, true, false);
    ar.WriteString("  }\n");
    return true;
}

void ImportPharlane::ExportDistance(CArchive& ar, DistanceFeature* feature, int number)
{
    const std::string label = FileLabel(feature);
    // The number is the position among all geometry constraints, so names stay distinct even with
    // equal labels: "Distance-1" without a label, "d-1" with the label "d".
    const std::string name = pharlane_writing::WordText(label.empty() ? FormatText("Distance-%d", number) : label + FormatText("-%d", number));
    ar.WriteString("      DISTANCE " + name + " ( " + GetObjRefString(feature->GetItem(0)) + " " +
                   GetObjRefString(feature->GetItem(1)) + " )\n");
    // Both limits are scaled like the coordinates, so 3.5 is written as 350.0000.
    ar.WriteString(FormatText("         BETWEEN ( %.4f %.4f ) ;\n", feature->GetLower() * pharlane_writing::kFileScale,
                              feature->GetUpper() * pharlane_writing::kFileScale));
}

void ImportPharlane::ExportAngle(CArchive& ar, AngleFeature* feature, int number)
{
    const std::string label = FileLabel(feature);
    // Counting runs on across the kinds, so an unlabelled angle that follows two distances is
    // "Angle-3".
    const std::string name = pharlane_writing::WordText(label.empty() ? FormatText("Angle-%d", number) : label + FormatText("-%d", number));
    ar.WriteString("      ANGLE " + name + " ( " + GetObjRefString(feature->GetItem(0)) + " " +
                   GetObjRefString(feature->GetItem(1)) + " " + GetObjRefString(feature->GetItem(2)) + " )\n");
    ar.WriteString(FormatText("         BETWEEN ( %.1f %.1f ) ;\n", static_cast<double>(feature->GetLower() * pharlane_writing::kRadiansPerDegree),
                              static_cast<double>(feature->GetUpper() * pharlane_writing::kRadiansPerDegree)));
}

void ImportPharlane::ExportTorsion(CArchive& ar, DihedralFeature* feature, int number)
{
    const std::string label = FileLabel(feature);
    const std::string name = pharlane_writing::WordText(label.empty() ? FormatText("Torsion-%d", number) : label + FormatText("-%d", number));
    // The four references keep the order of the feature's items, which defines the torsion; the
    // two middle ones are its axis.
    ar.WriteString("      TORSION " + name + " ( " + GetObjRefString(feature->GetItem(0)) + " " +
                   GetObjRefString(feature->GetItem(1)) + " " + GetObjRefString(feature->GetItem(2)) + " " +
                   GetObjRefString(feature->GetItem(3)) + " )\n");
    ar.WriteString(FormatText("         BETWEEN ( %.1f %.1f ) ;\n", static_cast<double>(feature->GetLower() * pharlane_writing::kRadiansPerDegree),
                              static_cast<double>(feature->GetUpper() * pharlane_writing::kRadiansPerDegree)));
}

// Writes a sphere around a feature or atom: a name, a reference to what it surrounds, the centre
// and the radius. The form of the reference depends on how that object was written earlier.
// Without a located object the parentheses stay empty.
void ImportPharlane::ExportBlob(CArchive& ar, LocationFeature* feature)
{
    const int k = m_write->featureIndex;
    const Object* located = feature->GetObject();
    std::string objectName;
    std::string reference;
    if (located != nullptr) {
        const int t = static_cast<int>(pharlane_writing::TempOf(located));
        const std::string label = FileLabel(located);
        // Serves as the base of the name when the location has no label. Around a point labelled
        // "Hyd" with number 2, the first location becomes "Hyd2.0".
        objectName = label.empty() ? FormatText("NoName%d", t) : label + FormatText("%d", t);
        const Object* parent = located->GetParent();
        const std::string parentLabel = FileLabel(parent);
        const int parentTemp = parent != nullptr ? static_cast<int>(pharlane_writing::TempOf(parent)) : 0;
        if (pharlane_writing::IsAcceptorOrDonor(located)) {
            const std::string p = FeatureName(located, located->IsA(DonorFeature::classType) ? "Donor" : "Acceptor");
            reference = p + "/" + p + "_head";
        } else if (located->IsA(CentroidFeature::classType)) {
            // Centroids are tested ahead of points, so one that also counts as a point keeps this
            // form, with its parent's name and a dot before its number.
            reference = pharlane_writing::WordText(parentLabel) + "/" + pharlane_writing::WordText(label + FormatText(".%d", t));
        } else if (located->IsA(PointFeature::classType)) {
            const std::string type = static_cast<const PointFeature*>(located)->GetType();
            // These types are parts of a directional or ring feature, so the reference goes
            // through the parent and uses the parent's number twice. A head labelled "Head" below
            // a labelled acceptor "Acc" with number 1 gives "Acc1/Head.1", as written in the
            // INCLUDE statement.
            if (type == "HBAcceptor_Head" || type == "HBDonor_Head" || type == "HBAcceptor_Tail" ||
                type == "HBDonor_Tail" || type == "HBAcceptor_Lipid" || type == "Ring_Aromatic_Normal" ||
                type == "Ring_Aromatic_Centroid") {
                reference = pharlane_writing::WordText(parentLabel + FormatText("%d", parentTemp)) + "/" +
                            pharlane_writing::WordText(label + FormatText(".%d", parentTemp));
            } else {
                const std::string p = FeatureName(located, "Point");
                reference = p + "/" + p + "_point";
            }
        } else if (located->IsA(Atom::classType)) {
            const char* vectorType = nullptr;
            if (located->GetProperty("VectorType", vectorType))
                reference = pharlane_writing::WordText(parentLabel + FormatText("%d", parentTemp)) + "/" +
                            pharlane_writing::WordText(label + FormatText(".%d", parentTemp));
            else
                reference = "topology.root1/" + AtomName(located);
        } else {
            const std::string p = pharlane_writing::WordText(label + FormatText("%d", t));
            reference = p + "/" + p + "_point";
        }
    }
    const std::string label = FileLabel(feature);
    const std::string name = pharlane_writing::WordText(label.empty() ? objectName + FormatText(".%d", k) : label + FormatText(".%d", k));
    ar.WriteString("        BLOB " + name + " ( " + reference + " )\n");
    // The coordinates leave the statement open and TOLERANCE closes it. The radius is scaled like
    // the position, so 1.5 becomes 150.0000.
    ExportCoord(ar, feature, true, false, false);
    ar.WriteString(FormatText("      TOLERANCE ( %.4f ) ;\n", feature->GetRadius() * pharlane_writing::kFileScale));
}

void ImportPharlane::ExportExclusion(CArchive& ar, ExclusionFeature* feature)
{
    // Advances the feature counter itself, whereas for ExportBlob the caller does it. A caller
    // that counted here too would leave gaps in the names.
    const std::string name = pharlane_writing::WordText(FileLabel(feature) + FormatText("_%d", m_write->featureIndex++));
    ar.WriteString("        EXCLUDED_VOLUME " + name + "\n");
    ExportCoord(ar, feature, true, false, false);
    ar.WriteString(FormatText("      TOLERANCE ( %.4f ) ;\n", feature->GetRadius() * pharlane_writing::kFileScale));
}

// Needs the atom numbers that ExportQuery sets before calling it. The name comes from the first
// molecule.
bool ImportPharlane::ExportStructureQuery(CArchive& ar, Object* object)
{
    const std::vector<Molecule*> molecules = pharlane_writing::ChildrenOf<Molecule>(*object);
    if (molecules.empty())
        return false;
    std::string name = pharlane_writing::WordText(molecules.front()->GetLabel());
    if (name.empty())
        name = "NoName";
    ar.WriteString("QUERY " + name + "\n{\n  AND topology.root1 ( ) \n  {\n    ATTRIBUTES : \n      ROOT ; \n");
    // The whole object is passed, so the atoms of all its molecules go into the single topology,
    // which is also the root of the query.
    ExportTopology(ar, object, true);
    ar.WriteString("  }\n}\n");
    return true;
}

bool ImportPharlane::ExportQuery(CArchive& ar, Object* object)
{
    std::vector<Query*> queries = pharlane_writing::ChildrenOf<Query>(*object);
    intptr_t number = 0;
    // The numbering comes before the test for a query, because the structure query builds its atom
    // names from it as well.
    ForEachBelowOfClass<Atom>(*object, [&](Atom* atom) { pharlane_writing::SetTemp(atom, ++number); });
    if (queries.empty())
        return ExportStructureQuery(ar, object);
    Query* query = queries.front();
    // Each shape and each query atom accounts for one operator. Operators beyond that stand for
    // logic that has no form here, and the export is refused: two operators with one shape and no
    // query atom is 2 > 1. The query text has not been started at this point, though the header is
    // already out.
    const int ops = query->GetNumDescendents(QueryOp::classType);
    const int allowed = query->GetNumDescendents(ShapeFeature::classType) + query->GetNumDescendents(QueryAtom::classType);
    if (ops > allowed) {
        SetErrorMessage("Cannot export this type of file.");
        return false;
    }
    // The two lists grow together, one entry in each per statement written. The FIT part reads
    // them by the same index to find the weight that belongs to a name, so a push to one without
    // the other would mix up the weights.
    std::vector<std::string> rootNames;
    std::vector<Object*> rootObjects;
    // Gathered as distances, then angles, then torsions. This order fixes both the sequence in the
    // file and the number at the end of each name.
    std::vector<Object*> geometry;
    for (DistanceFeature* f : pharlane_writing::Below<DistanceFeature>(*query))
        geometry.push_back(f);
    for (AngleFeature* f : pharlane_writing::Below<AngleFeature>(*query))
        geometry.push_back(f);
    for (DihedralFeature* f : pharlane_writing::Below<DihedralFeature>(*query))
        geometry.push_back(f);
    std::vector<Object*> fit;
    for (LocationFeature* f : pharlane_writing::Below<LocationFeature>(*query))
        fit.push_back(f);
    for (ExclusionFeature* f : pharlane_writing::Below<ExclusionFeature>(*query))
        fit.push_back(f);
    const std::vector<ShapeFeature*> shapes = pharlane_writing::Below<ShapeFeature>(*query);
    // Decides where the root mark may go. With fit constraints the FIT statement is the root, and
    // with geometry alone Parent-1 is. Only when both lists are empty can a shape, topology or
    // feature be marked.
    const bool noConstraints = geometry.empty() && fit.empty();
    const bool hasAtoms = query->HasDescendent(Atom::classType);

    std::string label = pharlane_writing::WordText(query->GetLabel());
    ar.WriteString("QUERY " + (label.empty() ? std::string("NoName") : label) + "\n{\n");
    m_write->featureIndex = 0;

    if (!shapes.empty()) {
        ShapeFeature* shape = shapes.front();
        const std::string name = FormatText("shape%d.root", 1);
        ar.WriteString("  SHAPE " + name + " ( ) \n  {\n");
        rootNames.push_back(name);
        rootObjects.push_back(shape);
        ar.WriteString("    ATTRIBUTES : \n");
        if (noConstraints && !hasAtoms)
            ar.WriteString("      ROOT ; \n");
        ar.WriteString("      COORD2D ( 0 0 ) ; \n      COORD3D ( 0 0 0 ) ;\n"
                       "      PROP ( SOURCE \"UNASSIGNED\" ) ; \n    OBJECTS : \n");
        ar.WriteString(FormatText("      SHAPEOBJ shape-%d \n", 1));
        const Point3d::Array& positions = shape->GetPositions();
        const std::vector<float>& radii = shape->GetRadii();
        // Points and radii are taken in pairs and the loop stops at the shorter list, so unequal
        // lengths cannot read past an end.
        for (std::size_t i = 0; i < positions.size() && i < radii.size(); ++i)
            ar.WriteString(FormatText("      ( %5.1f , %5.1f , %5.1f , %5.1f ) \n", positions[i].GetX() * pharlane_writing::kFileScale,
                                      positions[i].GetY() * pharlane_writing::kFileScale, positions[i].GetZ() * pharlane_writing::kFileScale,
                                      radii[i] * pharlane_writing::kFileScale));
        // The extents, the grid resolution and the added radius are fixed texts; of these settings
        // only the similarity tolerance is taken from the shape.
        ar.WriteString("      MINEXTENT ( 0.7 , 0.7 , 0.7 ) \n      MAXEXTENT ( 1.3 , 1.3 , 1.3 ) \n"
                       "      VOLEXTENT ( 0.7 , 1.3 ) \n");
        ar.WriteString(FormatText("      SIMILARITYTOL ( %.1f , 1 ) \n", shape->GetSimilarityTolerance()));
        ar.WriteString("      GRIDRESOLUTION ( 1 ) \n      ADDTORADIUS ( 2 ) ; \n  } \n");
    }

    if (hasAtoms) {
        const std::vector<Molecule*> molecules = pharlane_writing::Below<Molecule>(*query);
        int b = 1;
        for (Molecule* molecule : molecules) {
            // A molecule without atoms is passed over without raising the number, so the topology
            // names stay consecutive.
            if (!molecule->HasDescendent(Atom::classType))
                continue;
            const bool root = noConstraints && b == static_cast<int>(molecules.size());
            const std::string name = FormatText("topology.root%d", b);
            // A root topology lists the shape as its operand, which ties the shape into the query
            // when no later statement would name it.
            ar.WriteString("  AND " + name + " ( " + (!shapes.empty() && root ? "shape1.root " : "") + ") \n  {\n");
            rootNames.push_back(name);
            // The query itself stands for the topology here, so a "Weight" property on the query
            // becomes the topology's weight in the FIT statement.
            rootObjects.push_back(query);
            ar.WriteString("    ATTRIBUTES : \n");
            if (root)
                ar.WriteString("      ROOT ; \n");
            // References to the molecule's atoms use this name for the part before the slash. It
            // must be entered before the constraints are written, and the molecule's own label is
            // left alone.
            m_write->fileNames[molecule] = name;
            ExportTopology(ar, molecule, true);
            ar.WriteString("  }\n");
            ++b;
        }
    }

    std::vector<Object*> featureChildren;
    for (int i = 0; i < query->GetNumChildren(); ++i) {
        Object* child = query->GetChild(i);
        if (child != nullptr && child->IsA(QueryFeature::classType))
            featureChildren.push_back(child);
    }
    for (Object* child : featureChildren) {
        // The number has to be stored before the writers run, because FeatureName reads it from
        // the feature and the point names read the counter.
        pharlane_writing::SetTemp(child, m_write->featureIndex);
        const bool root = noConstraints && m_write->featureIndex + 1 == static_cast<int>(featureChildren.size());
        bool written = false;
        if (pharlane_writing::IsAcceptorOrDonor(child))
            written = ExportAcceptorDonor(ar, dynamic_cast<QueryFeature*>(child), root);
        else if (child->IsA(RingAromaticFeature::classType))
            written = ExportRingAromatic(ar, dynamic_cast<QueryFeature*>(child), root);
        else if (child->IsA(PointFeature::classType))
            written = ExportPoint(ar, static_cast<PointFeature*>(child));
        // A child that none of the writers takes leaves the counter and both lists untouched. The
        // next feature then gets the same number, so written features are numbered without gaps.
        if (written) {
            rootNames.push_back(m_write->lastFeatureName);
            rootObjects.push_back(child);
            ++m_write->featureIndex;
        }
    }

    if (!geometry.empty()) {
        m_write->featureIndex = 0;
        std::string names;
        // The trailing blank after each name separates the operands and also keeps the last one
        // apart from the closing parenthesis.
        for (const std::string& n : rootNames)
            names += n + " ";
        ar.WriteString("  AND Parent-1 ( " + names + ")\n  {\n    ATTRIBUTES :\n");
        if (fit.empty())
            ar.WriteString("      ROOT;\n");
        ar.WriteString("    CONSTRAINTS :\n");
        int n = 1;
        for (Object* g : geometry) {
            if (g->IsA(DistanceFeature::classType))
                ExportDistance(ar, static_cast<DistanceFeature*>(g), n);
            else if (g->IsA(AngleFeature::classType))
                ExportAngle(ar, static_cast<AngleFeature*>(g), n);
            else
                ExportTorsion(ar, static_cast<DihedralFeature*>(g), n);
            ++n;
            ++m_write->featureIndex;
        }
        ar.WriteString("  }\n");
    }

    if (!fit.empty()) {
        std::string names;
        for (const std::string& n : rootNames)
            names += n + " ";
        ar.WriteString("  FIT Fit.1 ( " + names + " )\n  {\n    ATTRIBUTES :\n      ROOT ;\n");
        for (std::size_t i = 0; i < rootNames.size(); ++i) {
            const char* weight = nullptr;
            const Object* o = rootObjects[i];
            // Only a number reads back as a weight.
            if (o != nullptr && o->GetProperty("Weight", weight) && weight != nullptr && ReadsAsNumber(weight))
                ar.WriteString("      WEIGHT ( " + rootNames[i] + " " + weight + " ) ;\n");
            else
                ar.WriteString("      WEIGHT ( " + rootNames[i] + " 1.00 ) ;\n");
        }
        const char* minimumFit = nullptr;
        // A number is written as stored, because WordText would put "_" in front of it and it
        // would no longer read as one. Other text is made a word, and a missing or empty property
        // gives 0.00.
        if (query->GetProperty("Minimum Fit", minimumFit) && minimumFit != nullptr && *minimumFit != '\0')
            ar.WriteString(std::string("      MINIMUM_FIT ( ") +
                           (ReadsAsNumber(minimumFit) ? std::string(minimumFit) : pharlane_writing::WordText(minimumFit)) + " ) ;\n");
        else
            ar.WriteString("      MINIMUM_FIT ( 0.00 ) ;\n");
        ar.WriteString("    CONSTRAINTS :\n");
        // Fit constraints are numbered from zero on their own. The numbers in the features' temp
        // data are not affected, so references to them still match.
        m_write->featureIndex = 0;
        for (Object* f : fit) {
            if (f->IsA(ExclusionFeature::classType)) {
                ExportExclusion(ar, static_cast<ExclusionFeature*>(f));
            } else {
                ExportBlob(ar, static_cast<LocationFeature*>(f));
                ++m_write->featureIndex;
            }
        }
        for (std::size_t i = 1; i <= shapes.size(); ++i)
            ar.WriteString(FormatText("    SHAPEFIT fitshape%d ( shape%d.root/shape-%d ) ; \n", static_cast<int>(i),
                                      static_cast<int>(i), static_cast<int>(i)));
        // Each pass of the loop over the fit list raises the counter, through ExportExclusion or
        // directly, so it is above zero whenever that list has entries and the FIT block gets its
        // closing brace.
        if (m_write->featureIndex > 0)
            ar.WriteString("  }\n");
    }
    ar.WriteString("}\n");
    return true;
}

} // namespace Halcyne
