// The surface and annotation command fixture.
#include "commands/tests/SurfaceStyleFixture.h"

#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "core/NComponentVolume.h"
#include "datamodel/structure/molecule/Assembly.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "datamodel/surface/SolidSurface.h"
#include "datamodel/surface/TextAnnotation.h"

#include <gtest/gtest.h>

namespace commandtest {

using namespace Halcyne;

// Builds the document that the surface and annotation command tests run on, turns document state
// into text, and drives commands through undo and redo by comparing those texts. RunUndoCases
// gives each case a fresh document from the build callback, runs an optional selection through the
// history, then compares the dump taken before the command with those taken after it, after undo
// and after redo. DumpIsosurfaceState fits its extra parameter, so isosurface settings can count
// in the comparison. The labels set while building are what a case's select string looks up.
NComponentVolume<float> SurfaceFixtureGrid(bool skew)
{
    const float origin[3] = {-1.0f, -0.5f, 0.25f};
    NComponentVolume<float> grid(1, 6, 5, 4, origin, 0.5f, 0.5f, 0.5f);
    if (skew)
        grid.SetCellAngles(80, 95, 110);
    std::vector<float>& values = grid.GetComponent(0);
    // The bounds come from the grid's own point counts, not from the 6, 5 and 4 given to the
    // constructor, so each point gets a value. Point (2, 1, 3) gets 2 + 2 - 3 = 1.
    for (int i = 0; i < grid.GetNumPointsX(); ++i)
        for (int j = 0; j < grid.GetNumPointsY(); ++j)
            for (int k = 0; k < grid.GetNumPointsZ(); ++k)
                values[static_cast<std::size_t>(grid.Index(i, j, k))] = float(i + 2 * j - k);
    return grid;
}

void BuildSurfaceDocument(ChemDoc& doc)
{
    // Has to come first, because the loop below looks up molecules that this call puts in the
    // document.
    BuildFixture(doc, Fixture::Everything);
    TreeRoot* root = doc.GetTreeRoot();
    const char* molecules[] = {"EtOH", "EtOH2"};
    const char* surfaces[] = {"surfA", "surfB"};
    for (int m = 0; m < 2; ++m) {
        Object* molecule = Find(doc, molecules[m]);
        const OrdCollection atoms(DescendentIterator(molecule, Atom::classType, false));
        auto* surface = new SolidSurface(molecule, atoms);
        surface->SetLabel(surfaces[m]);
        // Gives surfA a radius of 1.2 and surfB 2.2, so the two surfaces differ in the dump by
        // more than their label.
        surface->SetProbeRadius(1.2 + m);
    }
    auto* ortho = new IsosurfaceObject(root);
    ortho->SetLabel("isoOrtho");
    ortho->SetVolume(SurfaceFixtureGrid(false));
    ortho->SetIsovalue(2.0f);
    // The contour is made from ortho once its volume and level are set, and its level 4.0 differs
    // from ortho's 2.0.
    if (IsosurfaceObject* contour = ortho->CreateContour(4.0))
        contour->SetLabel("isoContour");
    auto* skew = new IsosurfaceObject(root);
    skew->SetLabel("isoSkew");
    skew->SetVolume(SurfaceFixtureGrid(true));
    skew->SetIsovalue(3.0f);

    auto* layer = new Assembly(root);
    layer->SetLabel("2-D Annotations");
    if (auto* text = TextStringAnnotation::Create(layer, "text1", Point2d(10, 20), Color(255, 255, 255), 1.0f, false,
                                                  Color(0, 0, 255), false, Font::DefaultFont()))
        text->SetLabel("text1");
    // Takes the opposite of text1's value for both bool arguments, and a named font in place of
    // the default one.
    if (auto* box = TextBoxAnnotation::Create(layer, "box1", Point2d(-30, 5), Color(250, 250, 0), 2.0f, true,
                                              Color(0, 0, 255), true, Font("Courier", 10), 120.0f))
        box->SetLabel("box1");
}

std::string DumpIsosurfaceState(const ChemDoc& doc)
{
    std::string out;
    // Lines follow the iterator's order, so a changed order of isosurfaces also shows up as a
    // difference. Numbers with a fraction are printed to six decimals, which makes 0.0000001 and 0
    // look the same.
    DescendentIterator it(doc.GetTreeRoot(), IsosurfaceObject::classType, false);
    while (const Object* o = it.GetNext()) {
        Point3d start, end;
        static_cast<const IsosurfaceObject*>(o)->GetDisplayExtent(start, end);
        for (const Point3d& p : {start, end})
            out += std::to_string(p.GetX()) + " " + std::to_string(p.GetY()) + " " + std::to_string(p.GetZ()) + " ";
        const auto* iso = static_cast<const IsosurfaceObject*>(o);
        const IsosurfaceObject::VolumeDisplay v = iso->GetVolumetricDisplayProperties();
        out += "iso=" + std::to_string(iso->GetIsovalue()) + " width=" + std::to_string(iso->GetLineWidth()) +
               " transparent=" + std::to_string(iso->GetTransparent()) + " boundary=" +
               std::to_string(iso->GetBoundary()) + " range=" + std::to_string(v.low) + "," + std::to_string(v.high) +
               " clip=" + std::to_string(v.clipOutsideRange) + " alpha=" + std::to_string(v.transparency) +
               " colours=" + v.colors.GetName() + "/" + std::to_string(v.colors.size()) +
               " bands=" + std::to_string(v.transferFunction.size()) + "\n";
    }
    return out;
}

std::string DumpWithIsosurfaces(const ChemDoc& doc)
{
    return DumpDocument(doc) + DumpIsosurfaceState(doc);
}

std::vector<std::string> RunUndoCases(const std::function<void(ChemDoc&)>& build, const std::vector<UndoCase>& cases,
                                      const std::function<std::string(const ChemDoc&)>& extra)
{
    // An empty std::function tests false, so a caller that passes no extra gets the canonical dump
    // alone.
    const auto dump = [&extra](const ChemDoc& doc) { return DumpDocument(doc) + (extra ? extra(doc) : ""); };
    std::vector<std::string> failed;
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        build(doc);
        CommandHistory history(doc);
        if (*c.select != '\0') {
            Object* selected = Find(doc, c.select);
            // A fatal ASSERT needs a function returning void, so the checks here are EXPECTs and
            // the run goes on after a failure.
            EXPECT_NE(selected, nullptr);
            CmdSelect select(selected, 0, 0);
            EXPECT_TRUE(history.Run(select));
        }
        // Count and dump are both taken after the selection ran, so the selection belongs to the
        // starting state and the single Undo below takes back only the command under test.
        const int entries = history.GetNumEntries();
        const std::string before = dump(doc);
        std::unique_ptr<Command> command = c.make(doc);
        if (command == nullptr || !history.Run(*command)) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole documents.
            EXPECT_TRUE(dump(doc) == before);
            EXPECT_EQ(history.GetNumEntries(), entries);
            // A refused command is not a test failure by itself; the caller compares the returned
            // names with the ones it expects.
            failed.push_back(c.name);
            continue;
        }
        const std::string after = dump(doc);
        EXPECT_EQ(after != before, c.changes);
        EXPECT_TRUE(history.Undo());
        EXPECT_TRUE(dump(doc) == before);
        EXPECT_TRUE(history.Redo());
        EXPECT_TRUE(dump(doc) == after);
    }
    return failed;
}

} // namespace commandtest
