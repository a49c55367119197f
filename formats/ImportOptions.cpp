// ImportOptions: the working copy's link to the process-wide preferences.
#include "formats/ImportOptions.h"

#include "formats/Importer.h"

namespace Halcyne {

ImportOptions::~ImportOptions() = default;

void ImportOptions::SetupOptions()
{
    Importer::GetOptions(*this);
}

void ImportOptions::UpdateOptions() const
{
    Importer::SetOptions(*this);
}

} // namespace Halcyne
