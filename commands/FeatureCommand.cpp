// The pharmacophore feature command.
#include "commands/FeatureCommand.h"

#include "commands/TextFormWords.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/TreeRoot.h"

#include <algorithm>
#include <cfloat>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;

namespace {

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
    return static_cast<float>(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
}

} // namespace

std::unique_ptr<CmdCreateFeature> CmdCreateFeature::Create(const char* text)
{
    const std::string whole = text != nullptr ? text : "";
    const std::size_t blank = FindFeatureBlank(whole);
    if (blank == std::string::npos)
        return std::make_unique<CmdCreateFeature>(whole, "", "");
    return std::make_unique<CmdCreateFeature>(whole.substr(0, blank), whole.substr(blank), "");
}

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

bool CmdCreateFeature::Do(ChemDoc*)
{
    return false;
}

bool CmdCreateFeature::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Object::classType, Halcyne::Filter::Include));
}

Object* CmdCreateFeature::FindParentUnderRoot(Object* o)
{
    while (o != nullptr && o->GetParent() != nullptr && o->GetParent()->GetParent() != nullptr)
        o = o->GetParent();
    return o;
}
