// ImportPharlane: the Pharlane text format (type "cpd"). A file holds one compound (molecules
// with atoms, bonds and conformations) or one pharmacophore query (features, logic and
// constraints); both share one token grammar. The writer writes compounds; the query writer
// (used by ImportPharlaneChm) writes a document's query.
#pragma once

#include "formats/Importer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CArchive;

namespace Halcyne {

class AcceptorFeature;
class AngleFeature;
class Atom;
class Atom3d;
class Bond;
class CTextArchiveParser;
class Conformation;
class DihedralFeature;
class DistanceFeature;
class ExclusionFeature;
class Geometric;
class LocationFeature;
class Molecule;
class Object;
class PointFeature;
class Query;
class QueryFeature;
class QueryOp;
class ShapeFeature;
class Point3d;

class ImportPharlane : public Importer {
public:
    // The token kinds; keywords are kinds of their own.
    enum CPDTokenType : int {
        tkEnd = 0, tkNoKeyword = 1, tkWord = 2, tkNumber = 3, tkString = 4, tkComma = 5, tkColon = 6,
        tkSemicolon = 7, tkOpenBrace = 8, tkCloseBrace = 9, tkOpenParen = 10, tkCloseParen = 11,
        tkCompound = 12, tkAttributes = 13, tkFrag = 14, tkFlat = 15, tkConf = 16, tkOrigin = 17,
        tkRotation = 18, tkTopology = 19, tkObjects = 20, tkConstraints = 21, tkTranslation = 22, tkProp = 23,
        tkAtom = 24, tkBond = 25, tkCoord3D = 26, tkCoord2D = 27, tkElements = 28, tkMass = 29, tkCharge = 30,
        tkStereo = 31, tkNoStereo = 32, tkRelative = 33, tkHCount = 34, tkLPCount = 35, tkCoordination = 36,
        tkValence = 37, tkAromatic = 38, tkAliphatic = 39, tkBridgehead = 40, tkEndocyclic = 41,
        tkExocyclic = 42, tkSingle = 43, tkDouble = 44, tkTriple = 45, tkCoords = 46, tkProps = 47,
        tkStyle = 48, tkBondOrientation = 49, tkLeft = 50, tkCenter = 51, tkRight = 52, tkEnergy = 53,
        tkSource = 54, tkQuery = 55, tkRoot = 56, tkFit = 57, tkInclude = 58, tkFeatureHead = 59,
        tkFeatureTail = 60, tkFeaturePoint = 61, tkAnd = 62, tkOr = 63, tkExclude = 64, tkPresent = 65,
        tkAbsent = 66, tkMap = 67, tkVector = 68, tkHead = 69, tkTail = 70, tkBetween = 71, tkTorsion = 72,
        tkAngle = 73, tkDistance = 74, tkPlaneAngle = 75, tkPoint = 76, tkCentroid = 77, tkBlob = 78,
        tkPlane = 79, tkHydrophobe = 80, tkTolerance = 81, tkWeight = 82, tkMinimumFit = 83,
        tkIntercept = 84, tkNormal = 85, tkLeastSqPlane = 86, tkExcludedVolume = 87, tkHBAcceptor = 88,
        tkHBDonor = 89, tkNegative = 90, tkPositive = 91, tkShape = 92, tkShapeObj = 93, tkMinExtent = 94,
        tkMaxExtent = 95, tkVolExtent = 96, tkSimilarityTol = 97, tkGridResolution = 98,
        tkAddToRadius = 99, tkShapeFit = 100,
    };

    // The keyword table's texts in search order with their kinds.
    struct Keyword {
        const char* text;
        CPDTokenType kind;
    };
    static const std::vector<Keyword>& KeywordTable();
    // The kind of a keyword text, tkNoKeyword for any other text.
    static CPDTokenType FindKeyword(std::string_view text);
    // Whether the text reads as a number token: a decimal in the C locale, whole and finite.
    static bool ReadsAsNumber(const std::string& text, double* value = nullptr);

    // The two header lines; both are comments for the reader.
    static constexpr const char* kHeaderLine = "!Fenwyk CHM format,\n";
    static constexpr const char* kVersionLine = "!VERSION 1.1\n";

    ImportPharlane();
    // Only the message is copied; the copy starts with fresh state.
    ImportPharlane(const ImportPharlane& other);
    ImportPharlane& operator=(const ImportPharlane&) = delete;
    ~ImportPharlane() override;

    std::unique_ptr<Importer> Copy() const override;
    bool IsFileType(const std::string& type) const override { return type == "cpd"; }
    std::string GetFileType() const override { return "cpd"; }
    std::string GetFilterString() const override { return "Pharlane Files (*.cpd) |*.cpd|"; }
    // The first four characters of the first line are those of the header.
    bool Test(CArchive& ar) override;
    // One compound or query record under the target, then PostProcess whatever the result.
    bool Import(CArchive& ar, Object* target) override;
    // The header and the compound of the root's molecules; false without a molecule.
    bool Export(CArchive& ar, Object* root) override;
    bool IsExporter() const override { return true; }

    class CPDTokenReader;

protected:
    // The writer's state of one export: made fresh at its start, dropped at its end.
    void StartWriting();
    void EndWriting();
    void ExportHeader(CArchive& ar);
    bool ExportMol(CArchive& ar, Object* object, bool queryForm);
    // The atoms and bonds below the object (a molecule, or a whole root for a structure query).
    void ExportTopology(CArchive& ar, Object* molecule, bool queryForm);
    // A molecule's own coordinates, or a conformation's; atoms, when given, are the molecule's.
    void ExportConf(CArchive& ar, Object* object, bool isConformation, const std::vector<Atom*>* atoms = nullptr);
    void ExportCoord(CArchive& ar, const Geometric* object, bool with2D, bool semicolon, bool zeroSuffix);
    void ExportCoordAsPoint(CArchive& ar, const Point3d& point, bool with2D, bool semicolon, bool zeroSuffix);
    bool HasObjects(const Object* object) const;

    bool ExportQuery(CArchive& ar, Object* object);
    bool ExportStructureQuery(CArchive& ar, Object* object);

    // Members outside the export road. The type line of an object by its feature-type user
    // properties (first match), and whether it has one of them.
    void ExportType(CArchive& ar, const Object* object);
    bool HasType(const Object* object) const;
    // The acceptor, donor and point features below the object.
    int CountConstraints(const Object* object) const;
    // A location feature below the object, or its "ConstrMap" property.
    bool HasConstraints(const Object* object) const;
    // The query-form topology of the object's first molecule with the atoms' marks and counts;
    // false when it has no atoms.
    bool ExportCHMTopology(CArchive& ar, Object* object);

private:
    struct ReadState;
    struct WriteState;

    // Compound grammar.
    bool ParseCompound();
    bool ParseCpdBody();
    bool ParseMainAttr();
    bool ParseFragAttrTrans();
    bool ParseFragAttrRot();
    bool ParseFrag();
    bool ParseFragBody();
    bool ParseFragAttr();
    bool ParseFragAttrProp();
    bool ParseFragTopo();
    bool ParseFragAtom();
    bool ParseFragBond();
    // A bond record's type keywords up to ";", then the bond between the two named atoms.
    bool ParseBondItems(const std::string& name, const std::string& first, const std::string& second);
    bool ParseTopoCharge(double& charge);
    bool ParseTopoHCount(std::string& text);
    bool ParseTopoLPCount(std::string& text);
    bool ParseCountList(std::string& text);
    bool ParseFragPropIgnore();
    bool ParseFragIgnoreRest();
    bool ParseFlat();
    bool ParseFlatCoords();
    bool ParseFlatProps();
    bool ParseFlatStyle();
    bool ParseFlatPropExt();
    bool ParseConf();
    // Removes the fragment's first conformation once its values are in the atoms.
    void DropAppliedConformation();
    bool ParseConfAttr();
    bool ParseConfCoords();
    bool ParseCoord3D();
    bool ParseCoord2D();
    bool ParseNumList(int count, double* values);
    bool FirstFragId(const std::string& name);
    void Cleanup();

    // Query grammar.
    bool ParseQuery();
    bool ParseQueryBody();
    bool ParseQueryOp();
    bool ParseQueryAttr();
    bool ParseQAttrProp();
    bool ParseQAttrMinFit();
    bool ParseQAttrIntercept();
    bool ParseQAttrPresent();
    bool ParseQAttrAbsent();
    bool ParseWeight();
    bool ParseBlob();
    bool ParseQueryTopology();
    bool ParseQueryElements();
    bool ParseQueryBond();
    bool ParseQueryObjects();
    bool ParseObjProp();
    bool ParseObjPoint();
    bool ParseObjBond();
    bool ParseObjCoord3D();
    bool ParseObjMap();
    bool ParseObjVector();
    bool ParseObjCentroid();
    bool ParseObjPlane();
    bool ParseObjLSPlane();
    bool ParseQueryConstraints();
    bool ParseConstrCoord3D();
    bool ParseConstrMap(int number);
    bool ParseConstrGeometry(CPDTokenType kind);
    bool ParseConstrBetween();
    bool ParseQueryInclude();
    bool ParseIncludeAttr();
    bool ParseIncludeObjects(const std::string& type, const std::string& name);
    PointFeature* ParseIncludeFeatureHead(const std::string& type);
    PointFeature* ParseIncludeFeatureTail(const std::string& type);
    bool ParseIncludeFeaturePoint(const std::string& type, const std::string& name);
    bool ParseShape();
    bool ParseShapeAttr();
    bool ParseShapeObjects();
    bool ParseShapeObject(ShapeFeature*& shape);
    bool ReadShapePoints(std::vector<Point3d>& positions, std::vector<float>& radii);
    ExclusionFeature* ParseExcludedVolume();
    void ProcessVisibility();
    void ProcessTree();

    // Reading helpers.
    int NextToken();
    void UngetToken();
    const std::string& TokenText() const;
    double TokenNumber() const;
    // "(" and then up to three numbers straight after it, and one more token.
    bool ReadGroupNumbers(double values[3], bool& opened);
    // Skips every token up to and including ")"; false at the end of input.
    bool SkipPastClose();
    PointFeature* IncludePoint(const std::string& type, bool head);
    // Replaces an atom by a free point feature under parent, with its position and label.
    PointFeature* ReplaceAtomByPoint(Atom3d* atom, Object* parent, const char* type);
    // The first descendant of the object labelled text that is of the class, or any class.
    static Object* FindLabelled(const Object* top, const std::string& text, unsigned classType = 0);

    // Writing helpers.
    bool ExportAcceptorDonor(CArchive& ar, QueryFeature* feature, bool root);
    bool ExportRingAromatic(CArchive& ar, QueryFeature* feature, bool root);
    bool ExportPoint(CArchive& ar, PointFeature* feature);
    void ExportBlob(CArchive& ar, LocationFeature* feature);
    void ExportExclusion(CArchive& ar, ExclusionFeature* feature);
    void ExportDistance(CArchive& ar, DistanceFeature* feature, int number);
    void ExportAngle(CArchive& ar, AngleFeature* feature, int number);
    void ExportTorsion(CArchive& ar, DihedralFeature* feature, int number);
    std::string GetObjRefString(const Object* object) const;
    // An atom's element text (in the query form its query atom's list, "ANY" for none) and a
    // bond's line.
    std::string ElementText(Atom* atom, bool queryForm) const;
    std::string BondLine(Bond* bond, bool queryForm) const;
    // The bond's line with its atoms' names given, appended.
    void AppendBondLine(std::string& out, Bond* bond, bool queryForm, const std::string& first,
                        const std::string& second) const;
    // What the file calls the object: its label, or the name the query writer gives it.
    std::string FileLabel(const Object* object) const;
    std::string FeatureName(const Object* feature, const char* unlabelled) const;
    std::string AtomName(const Object* atom) const;

    std::unique_ptr<ReadState> m_read;
    std::unique_ptr<WriteState> m_write;
};

} // namespace Halcyne
