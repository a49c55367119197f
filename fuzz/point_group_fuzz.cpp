// links: lodrix_core
// sources: host/engine/PointGroup*.cpp host/engine/SymmetryElement*.cpp host/engine/Orientation*.cpp
//
// What a user and a structure file hand the point-group analysis: the texts of the tolerance
// and order boxes (first two lines) and atom rows "label x y z" (at most 64, the rest ignored).
// The analysis, the elements list and the orientation must run to an answer or a refusal on
// anything: NaN, infinities, huge or coincident coordinates, any order, any tolerance.
#include "host/engine/OrientationAdjustment.h"
#include "host/engine/PointGroupDialogTexts.h"
#include "host/engine/SymmetryElementList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace PointGroup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string toleranceText;
    std::string orderText;
    std::getline(in, toleranceText);
    std::getline(in, orderText);
    const double tol = ToleranceFromBox(toleranceText, 2);
    int maxOrder = MaxOrderFromBox(orderText, 1);

    PointGroupMolecule molecule;
    std::string line;
    while (molecule.positions.size() < 64 && std::getline(in, line)) {
        std::istringstream row(line);
        std::string label;
        std::string x, y, z;
        if (!(row >> label >> x >> y >> z))
            continue;
        molecule.labels.push_back(label);
        molecule.positions.push_back({std::strtod(x.c_str(), nullptr), std::strtod(y.c_str(), nullptr),
                                      std::strtod(z.c_str(), nullptr)});
    }

    SymmetryElementStore store;
    const PointGroupOutcome outcome = RunPointGroupAnalysis(molecule, tol, maxOrder, store);
    if (outcome.status != PointGroupStatus::Ok)
        return 0;
    (void)AnalysisResultText(outcome.shape, outcome.name, false);
    const SymmetryElementList list = BuildElementList(store, outcome.name);
    for (const SymmetryElementEntry& entry : list.entries)
        (void)ElementRowClipboardText(ElementRowTexts(entry, true));
    for (const ElementFile file : kAllElementFiles)
        (void)store.Text(file);
    std::vector<Vec3> turned = molecule.positions;
    AlignPrincipalAxis(store, PrincipalAxisTarget(2), turned);
    RotateAxisOnto(turned.empty() ? Vec3{} : turned.front(), {0, 0, 1}, turned);
    AdjustedStructure adjusted{"Lodrix v1.3.0", {}, molecule.labels, turned};
    (void)FormatAdjustedStructure(adjusted);
    return 0;
}
