// The pharmacophore feature command.
#include "commands/FeatureCommand.h"

#include "commands/TextFormWords.h"
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/surface/Annotation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Geometric;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::Query;

namespace {

// Turns a line of text into a pharmacophore feature built from the selected objects. Create splits
// the text into a kind and its parameters; Do collects the selection, finds or makes a query, and
// has CreateFeature build the feature for that kind. CreateFeature also narrows the object list
// and names the annotation property, and Do relies on both afterwards when it moves the objects'
// top nodes below the query and annotates the feature. The selection has to be read first, because
// Do ends by replacing it with the new feature.
bool FeatureTextBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool FeatureTextSpace(char c)
{
    return FeatureTextBlank(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string FeatureTrim(const std::string& text)
{
    // Both ends close in on the text, and the start < end tests stop them from crossing, so a text
    // of nothing but white space gives an empty string.
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && FeatureTextSpace(text[start]))
        ++start;
    while (end > start && FeatureTextSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

std::size_t FindFeatureBlank(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (FeatureTextBlank(text[i]))
            return i;
    return std::string::npos;
}

// A number as the float the parameters keep, the largest float for anything beyond it.
float FeatureNumber(const std::string& text)
{
    const double v = Halcyne::textform::LeadingReal(text);
    // The clamp has to come before the cast, since converting a double outside float's range is
    // undefined.
    return static_cast<float>(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
}

} // namespace

std::unique_ptr<CmdCreateFeature> CmdCreateFeature::Create(const char* text)
{
    const std::string whole = text != nullptr ? text : "";
    const std::size_t blank = FindFeatureBlank(whole);
    if (blank == std::string::npos)
        return std::make_unique<CmdCreateFeature>(whole, "", "");
    // The rest keeps its leading blank: "Distance 2.5 4" splits into "Distance" and " 2.5 4".
    // ReadParameters trims it, but the query atom and query bond branches pass the text on as it
    // is. A text that begins with a blank yields an empty kind.
    return std::make_unique<CmdCreateFeature>(whole.substr(0, blank), whole.substr(blank), "");
}

// Reads two numbers, a percentage or a single number, tested in that order. Empty text leaves the
// defaults of Parameters. A blank inside the text decides for two numbers before any percent sign
// is looked at, so percent is set only for a text without one, as in "50%", which gives value1 =
// 50.
CmdCreateFeature::Parameters CmdCreateFeature::ReadParameters(const std::string& text)
{
    Parameters p;
    const std::string trimmed = FeatureTrim(text);
    if (trimmed.empty())
        return p;
    const std::size_t blank = FindFeatureBlank(trimmed);
    if (blank != std::string::npos) {
        p.value1 = FeatureNumber(trimmed);
        p.value2 = FeatureNumber(FeatureTrim(trimmed.substr(blank)));
        return p;
    }
    // The search starts at the second character, so a percent sign with nothing before it does not
    // count.
    const std::size_t percent = trimmed.find('%', 1);
    if (percent != std::string::npos) {
        p.value1 = FeatureNumber(trimmed.substr(0, percent));
        p.percent = true;
        return p;
    }
    p.value1 = FeatureNumber(trimmed);
    return p;
}

std::unique_ptr<Command> CmdCreateFeature::Copy() const
{
    return std::make_unique<CmdCreateFeature>(*this);
}

namespace {

// The first query below the root, in pre-order.
Query* FirstQuery(Object* root)
{
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != root && o->IsA(Query::classType))
            return static_cast<Query*>(o);
        // Children are pushed last to first so that the first child is popped next, which is what
        // makes the walk pre-order.
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(o->GetChild(i));
    }
    return nullptr;
}

// The objects of one class among them, in order.
OrdCollection FeatureObjectsOf(const OrdCollection& objects, unsigned classType)
{
    // Filtering works on a copy, so the caller's collection changes only where the result is
    // assigned back to it.
    OrdCollection kept(objects);
    kept.ApplyFilter(classType, Halcyne::BaseCollection::KeepMatching);
    return kept;
}

} // namespace

// Builds the feature for m_kind, compared without regard to case, and returns null for an unknown
// kind or when a needed object is absent. The branches that assign to objects change what Do later
// moves below the query, and those that set property change the annotation Do makes.
Geometric* CmdCreateFeature::CreateFeature(Query& query, OrdCollection& objects, const Parameters& p,
                                           const char*& property)
{
    using namespace Halcyne;
    const auto is = [this](const char* kind) { return EqualsNoCase(m_kind, kind); };
    // Sphere sizes drop the sign, so -1.5 gives a radius of 1.5; the range and offset branches use
    // value1 with its sign.
    const float radius = std::fabs(p.value1);
    if (is("Dihedral")) {
        property = "Range";
        return new DihedralFeature(&query, objects, p.value1, p.value2);
    }
    if (is("Line"))
        return new LineFeature(&query, objects);
    // Three features are made here, but only the normal is returned, so the plane and the centroid
    // are neither selected nor labelled by Do.
    if (is("Normal")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        auto* plane = new PlaneFeature(&query, objects);
        auto* centroid = new CentroidFeature(&query, objects);
        OrdCollection items;
        items.Add(plane);
        items.Add(centroid);
        return new NormalFeature(plane, items);
    }
    if (is("RingAromatic")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        return new RingAromaticFeature(&query, objects);
    }
    if (is("Plane")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        return new PlaneFeature(&query, objects);
    }
    if (is("Angle")) {
        property = "Range";
        return new AngleFeature(&query, objects, p.value1, p.value2);
    }
    if (is("Centroid")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        if (objects.GetSize() == 0)
            return nullptr;
        // Unlike the other kinds, the centroid is given the parent of the first atom instead of
        // the query, hence the check for an empty list above.
        return new CentroidFeature(objects.GetAt(0)->GetParent(), objects);
    }
    if (is("Distance")) {
        property = "Range";
        return new DistanceFeature(&query, objects, p.value1, p.value2);
    }
    if (is("ExclusionSphere")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        // One sphere is made per atom, and only the last is returned for Do to select and
        // annotate. Without atoms this stays null and Do reports failure.
        Geometric* last = nullptr;
        for (int i = 0; i < objects.GetSize(); ++i)
            last = new ExclusionFeature(&query, static_cast<Geometric*>(objects.GetAt(i)), radius);
        return last;
    }
    if (is("PointOffset"))
        return new PointOffsetFeature(&query, objects, p.value1, p.percent);
    if (is("Point")) {
        property = "Type";
        return new PointFeature(&query, objects);
    }
    if (is("Location")) {
        property = "None";
        LocationFeature::ApplyFilters(objects);
        Geometric* last = nullptr;
        for (int i = 0; i < objects.GetSize(); ++i) {
            // The filtered list may still hold objects that are not Geometric; those are passed
            // over.
            auto* object = dynamic_cast<Geometric*>(objects.GetAt(i));
            if (object == nullptr)
                continue;
            last = new LocationFeature(&query, object, radius, false);
            // Each pass overwrites m_label, so the label Do sets comes from the last object used:
            // a point feature's type, or any other object's own label.
            m_label = object->IsA(PointFeature::classType) ? static_cast<PointFeature*>(object)->GetType()
                                                            : object->GetLabel();
        }
        return last;
    }
    if (is("Acceptor") || is("Donor")) {
        // Only the first atom goes into the feature, but all selected atoms stay in the list, so
        // Do moves their top nodes as well.
        objects = FeatureObjectsOf(objects, Atom::classType);
        if (objects.GetSize() == 0)
            return nullptr;
        auto* atom = static_cast<Atom*>(objects.GetAt(0));
        if (is("Acceptor"))
            return new AcceptorFeature(&query, atom);
        return new DonorFeature(&query, atom);
    }
    if (is("Shape")) {
        objects = FeatureObjectsOf(objects, Atom::classType);
        return new ShapeFeature(&query, objects);
    }
    if (is("QueryAtom")) {
        property = "List";
        objects = FeatureObjectsOf(objects, Atom::classType);
        if (objects.GetSize() == 0)
            return nullptr;
        auto* term = new QueryAtom(static_cast<Atom*>(objects.GetAt(0)), QueryOp::Or);
        // The list is the raw parameter text, not the numbers read from it.
        term->SetList(m_parameters);
        return term;
    }
    if (is("QueryBond")) {
        property = "List";
        objects = FeatureObjectsOf(objects, Bond::classType);
        if (objects.GetSize() == 0)
            return nullptr;
        auto* bond = static_cast<Bond*>(objects.GetAt(0));
        return new QueryBond(bond, bond, m_parameters);
    }
    return nullptr;
}

bool CmdCreateFeature::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection objects;
    root->GetSelectionSet(objects, Halcyne::TreeRoot::AllObjects);
    // Annotations are dropped so that a selected label neither becomes part of a feature nor has
    // its top node moved.
    objects.ApplyFilter(Halcyne::Annotation::classType, Halcyne::BaseCollection::RemoveMatching);
    const Parameters parameters = ReadParameters(m_parameters);

    Query* query = FirstQuery(root);
    const bool madeQuery = query == nullptr;
    if (madeQuery)
        query = new Query(root); // owned by the root
    const char* property = "Label";
    Geometric* feature = CreateFeature(*query, objects, parameters, property);
    if (feature == nullptr) {
        // Only a query this run made goes again: one the document had stays, empty or not.
        if (madeQuery && query->GetNumChildren() == 0) {
            // Detaching comes before deletion, so that the root does not keep a child that is
            // gone.
            query->SetParent(nullptr);
            std::unique_ptr<Query> owned(query);
        }
        return false;
    }
    // The objects' top nodes move below the query, unless that would put the query below itself.
    for (int i = 0; i < objects.GetSize(); ++i) {
        // Once a molecule has moved, its other atoms climb past it, either to the query or to the
        // query's own top node. The tests below skip both cases, so each move happens once and no
        // cycle can form.
        Object* top = FindParentUnderRoot(objects.GetAt(i));
        if (top != nullptr && top != query && top != root && !query->HasAncestor(top))
            top->SetParent(query);
    }
    root->UnSelect(true);
    feature->Select(true);
    if (!m_label.empty())
        feature->SetLabel(m_label);
    // Building a string compares the characters; comparing the bare pointers would not. The
    // Location kind uses "None" to go without an annotation.
    if (std::string(property) != "None")
        Halcyne::AnnotationProperty::Create(feature, property, false);
    return true;
}

bool CmdCreateFeature::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // This asks only that something is selected. Do can still fail, for instance when the kind
    // needs an atom and none is selected.
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Object::classType, Halcyne::Filter::Include));
}

Object* CmdCreateFeature::FindParentUnderRoot(Object* o)
{
    // Climbs until the parent is a node that has no parent itself. In root > molecule > chain >
    // atom, the atom leads to the molecule. The root comes back as itself, which is why Do tests
    // for it, and null comes back as null.
    while (o != nullptr && o->GetParent() != nullptr && o->GetParent()->GetParent() != nullptr)
        o = o->GetParent();
    return o;
}
