// ChemDoc: document content, checkpoints, extents and options.
#include "datamodel/object/ChemDoc.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace Halcyne {

// Holds a document's object tree, model matrix and options together, and saves, loads, copies,
// measures and draws them. Serialize runs Store or Load and then PostProcess, which relies on the
// view size and object schema that a load leaves behind. Loading, restoring and replacing finish
// the new tree before the old one is given up, so a failed read or copy leaves the document as it
// was. Extents come from one walk, ForEachExtentPoint, which yields points already transformed by
// the matrix; centring and fitting then multiply a translation onto that matrix.
IMPLEMENT_SERIAL(ChemDoc, CObject, kDataModelSchema)

const char* const CSchemaException::kMessage =
    "Unable to read this file saved from a newer version of the ZEL Tessaron Viewer!";

CSchemaException::CSchemaException(int cause) : CArchiveException(cause)
{
    m_message = kMessage;
}

const char* const CTreeDepthException::kMessage =
    "The document is nested more than 1000 levels deep and cannot be saved.";

CTreeDepthException::CTreeDepthException() : CArchiveException(CArchiveException::generic)
{
    m_message = kMessage;
}

namespace {

// From this version on the tree is stored as property records; below it, as an object graph.
constexpr int32_t kPropertyStreamVersion = 0x40000;
// Below this version the matrix precedes the tree and the view block has no stereo byte.
constexpr int32_t kObjectGraphVersion = 0x20000;
// Store writes this number and Load puts it back on the archive. It lies above the 7 that
// PostProcess tests, so documents saved here are not rescaled when loaded.
constexpr uint32_t kDocumentSchema = 10;

// The root of a copied tree, which is a TreeRoot when the original was one.
std::unique_ptr<TreeRoot> CopyTree(const TreeRoot& root)
{
    // The copy is owned from the start, so one that turns out not to be a TreeRoot is destroyed on
    // the early return.
    std::unique_ptr<TreeNode> copy(root.TreeCopy());
    if (copy == nullptr || !copy->IsA(TreeRoot::classType))
        return nullptr;
    return std::unique_ptr<TreeRoot>(static_cast<TreeRoot*>(copy.release()));
}

// Whether the levels below the node, counted as a load counts them (a leaf has none), pass the
// bound. Only nodes with children are stacked: the leaves, most of a document, are looked at
// once and never pushed.
bool TreeDeeperThan(const TreeNode& top, int bound)
{
    // One level of the walk: a node and the index of its next unvisited child. The explicit stack
    // keeps deep trees from using up native stack, which a recursive test could do on the very
    // documents it must refuse.
    struct Frame {
        const TreeNode* node;
        int next;
    };
    std::vector<Frame> stack{{&top, 0}};
    while (!stack.empty()) {
        // This reference is good only until the push at the end of the loop, which may move the
        // frames. Nothing may use it after that.
        Frame& frame = stack.back();
        if (frame.next == frame.node->GetNumChildren()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* child = frame.node->GetChild(frame.next++);
        if (child == nullptr || child->GetNumChildren() == 0)
            continue;
        // The child's children lie as many levels down as the stack will then hold.
        if (static_cast<int>(stack.size()) >= bound)
            return true;
        // With a bound of 2, a child of the top that has children is pushed, as the stack held
        // only 1. A grandchild that has children is met with 2 on the stack; its children would be
        // level 3, so the function has answered true by then.
        stack.push_back({child, 0});
    }
    return false;
}

} // namespace

// One set of defaults for the process, built on first use so that a document constructed during
// static initialisation finds it ready. Each new document copies it; later changes do not reach
// existing documents, except for the view synchronisation flag, which GetOptions reads from here.
DataModelOptions& ChemDoc::DefaultOptions()
{
    static DataModelOptions options;
    return options;
}

ChemDoc::ChemDoc()
    : m_root(std::make_unique<TreeRoot>()), m_matrix(std::make_unique<Matrix4x4>(Matrix4x4::IdentityMatrix)),
      m_options(DefaultOptions())
{
}

ChemDoc::ChemDoc(const ChemDoc& other) : CObject(), m_options(other.m_options)
{
    if (other.m_root != nullptr)
        m_root = CopyTree(*other.m_root);
    if (other.m_matrix != nullptr)
        m_matrix = std::make_unique<Matrix4x4>(*other.m_matrix);
    // A tree that was missing or did not copy becomes an empty root, and a missing matrix the
    // identity. Other methods dereference both pointers without a test.
    if (m_root == nullptr)
        m_root = std::make_unique<TreeRoot>();
    if (m_matrix == nullptr)
        m_matrix = std::make_unique<Matrix4x4>(Matrix4x4::IdentityMatrix);
}

ChemDoc::~ChemDoc() = default;

std::unique_ptr<TreeRoot> ChemDoc::SetTreeRoot(std::unique_ptr<TreeRoot> root)
{
    // After the swap the parameter holds the previous tree, which passes to the caller. The matrix
    // and options stay as they are.
    std::swap(root, m_root);
    return root;
}

// Checkpoints

std::unique_ptr<ChemDoc> ChemDoc::CreateCheckpoint() const
{
    return std::unique_ptr<ChemDoc>(new ChemDoc(*this));
}

bool ChemDoc::RestoreCheckpoint(const ChemDoc* checkpoint)
{
    if (checkpoint == nullptr || checkpoint == this)
        return true;
    // A checkpoint whose tree does not copy restores nothing, and says so.
    if (checkpoint->m_root == nullptr || checkpoint->m_matrix == nullptr)
        return false;
    // A copy is installed, not the checkpoint's own tree, so the same checkpoint can be restored
    // again.
    std::unique_ptr<TreeRoot> root = CopyTree(*checkpoint->m_root);
    if (root == nullptr)
        return false;
    m_root = std::move(root);
    *m_matrix = *checkpoint->m_matrix;
    m_options = checkpoint->m_options;
    return true;
}

void ChemDoc::ReplaceChemDoc(const ChemDoc* other)
{
    if (other == nullptr || other == this || other->m_root == nullptr || other->m_matrix == nullptr)
        return;
    std::unique_ptr<TreeRoot> root = CopyTree(*other->m_root);
    if (root == nullptr)
        return;
    m_root = std::move(root);
    *m_matrix = *other->m_matrix;
    // GetOptions is used instead of copying the member because it fills in the other document's
    // current matrix and the shared synchronisation flag.
    other->GetOptions(m_options);
}

void ChemDoc::ReplaceTreeRoot(const TreeRoot* root)
{
    if (root == nullptr || root == m_root.get())
        return;
    // A tree that does not copy leaves the present one in place.
    if (std::unique_ptr<TreeRoot> copy = CopyTree(*root))
        m_root = std::move(copy);
}

// Content

void ChemDoc::Serialize(CArchive& ar)
{
    PreProcess(ar);
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
    // This must follow Load, since it needs the tree, the view size and the archive's schema that
    // Load has set. A load that throws skips it.
    PostProcess(ar);
}

void ChemDoc::PreProcess(CArchive&) {}

void ChemDoc::Store(CArchive& ar)
{
    // What a save writes must load again.
    if (TreeDeeperThan(*m_root, TreeNode::kMaxLoadedTreeDepth))
        throw CTreeDepthException();
    // The depth test comes before this first write, so a refused save puts no partial document in
    // the archive. The order of the writes from here on is the file layout, and Load must read in
    // the same order.
    ar << std::string(GetHeader()) << kVersion << kDocumentSchema;
    ar.SetObjectSchema(kDocumentSchema);
    {
        SchemaDictionaryArchive archive(ar);
        archive.AddOIDMapEntry(m_root->GetOID(), m_root->GetOID());
        m_root->WriteProperties(archive, m_root->GetOID());
    }
    ar << GetViewSize() << static_cast<int32_t>(GetProjection()) << static_cast<int32_t>(GetGraphQuality());
    const Color background = GetBkColor();
    // The fourth byte fills the place of the alpha value, as ReadViewBlock reads four colour
    // bytes.
    ar << background.GetR() << background.GetG() << background.GetB() << uint8_t(0);
    ar << static_cast<uint8_t>(GetDepthCue() ? 1 : 0) << static_cast<uint8_t>(GetStereo() ? 1 : 0);
    ar << *m_matrix;
}

// Answers the number of stray bytes before the header and leaves the archive just behind it, or
// answers -1 when input ends or the limit is reached. A partial match is not counted towards the
// limit, hence the difference of read and match.
int ChemDoc::FindAndReadHeader(CArchive& ar)
{
    const char* header = GetHeader();
    const int length = static_cast<int>(std::strlen(header));
    int read = 0;
    int match = 0;
    for (;;) {
        // Stray bytes before the header are skipped, but not without end (a device of zeros).
        if (read - match >= kMaxHeaderOffset)
            return -1;
        char c = 0;
        if (ar.Read(&c, 1) != 1)
            return -1;
        ++read;
        if (c == header[match]) {
            if (++match == length)
                return read - length;
        } else {
            // The byte that broke the match may itself begin the header. For a header "ABC" and
            // input "AABC", the second A sets match back to 1, B and C complete it, and the result
            // is 4 - 3 = 1.
            match = c == header[0] ? 1 : 0;
        }
    }
}

// Only fills a local block and does not touch the document, so a later read error has nothing to
// undo.
ChemDoc::ViewBlock ChemDoc::ReadViewBlock(CArchive& ar, bool withStereo)
{
    ViewBlock view;
    uint8_t rgba[4] = {};
    uint8_t depthCue = 0;
    ar >> view.viewSize >> view.projection >> view.quality;
    ar.ReadExact(rgba, 4);
    ar >> depthCue;
    view.background = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    view.depthCue = depthCue != 0;
    if (withStereo) {
        uint8_t stereo = 0;
        ar >> stereo;
        view.stereo = stereo != 0;
        view.hasStereo = true;
    }
    return view;
}

void ChemDoc::ApplyViewBlock(const ViewBlock& view)
{
    SetViewSize(view.viewSize);
    SetProjection(view.projection);
    SetGraphQuality(view.quality);
    SetBkColor(view.background);
    SetDepthCue(view.depthCue);
    // Older layouts carry no stereo byte; the document then keeps its present setting.
    if (view.hasStereo)
        SetStereo(view.stereo);
}

void ChemDoc::Load(CArchive& ar)
{
    if (FindAndReadHeader(ar) < 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    int32_t fileVersion = 0;
    ar >> fileVersion;
    // Newer files are told apart first to give the user the specific message. A stored value with
    // its top bit set reads as negative, passes this test and is refused by the next one.
    if (fileVersion > static_cast<int32_t>(kVersion))
        throw CSchemaException(CArchiveException::badSchema);
    if (fileVersion <= 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);

    // Everything is read into new objects first; the document changes only when all was read.
    std::unique_ptr<TreeRoot> root;
    Matrix4x4 matrix(Matrix4x4::IdentityMatrix);
    ViewBlock view;
    // A failed load puts this schema back. A successful one leaves the file's schema on the
    // archive, because PostProcess still has to test it.
    const uint32_t schemaBefore = ar.GetObjectSchema();
    try {
        // The version picks both the tree format and the order. For example, 0x30000 is read as
        // object graph, view block with stereo, then matrix, while 0x10000 is read as matrix,
        // object graph, then view block without stereo.
        if (fileVersion >= kPropertyStreamVersion) {
            // Property streams of lower versions store no schema number, so the archive keeps the
            // one it had.
            if (fileVersion >= static_cast<int32_t>(kVersion)) {
                uint32_t schema = 0;
                ar >> schema;
                ar.SetObjectSchema(schema);
            }
            root = ReadTreeRoot(ar);
            view = ReadViewBlock(ar, true);
            ar >> matrix;
        } else if (fileVersion >= kObjectGraphVersion) {
            root = ReadOldTreeRoot(ar);
            view = ReadViewBlock(ar, true);
            ar >> matrix;
        } else {
            ar >> matrix;
            root = ReadOldTreeRoot(ar);
            view = ReadViewBlock(ar, false);
        }
    } catch (...) {
        ar.SetObjectSchema(schemaBefore);
        throw;
    }
    m_root = std::move(root);
    *m_matrix = matrix;
    ApplyViewBlock(view);
}

std::unique_ptr<TreeRoot> ChemDoc::ReadTreeRoot(CArchive& ar)
{
    // Declared outside the block so that the tree can outlive the archive that built it.
    std::unique_ptr<CObject> object;
    bool outside = false;
    {
        SchemaDictionaryArchive archive(ar);
        object = Catalog::ReadProperties(archive);
        outside = archive.HasUnclaimedObjects();
        if (outside) {
            // Objects referred to from the tree but not part of it: the content is damaged. The
            // tree goes first, while what it refers to still exists; the archive then destroys
            // what is left one object at a time, skipping those that went with another (an
            // unclaimed atom takes its bonds along).
            object.reset();
        }
    }
    // Thrown only after the block has ended, when the archive has finished destroying the
    // unclaimed objects.
    if (outside)
        throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
    // A record of unknown class gives a null object, which fails this cast too and is reported as
    // a bad class. An object of another class is still owned here and goes with the exception.
    auto* root = dynamic_cast<TreeRoot*>(object.get());
    if (root == nullptr)
        throw CArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // Two nodes that hold one logical identifier (which would make the next save renumber the
    // live document) were refused as the root's record ended and recorded its whole tree.
    object.release();
    return std::unique_ptr<TreeRoot>(root);
}

std::unique_ptr<TreeRoot> ChemDoc::ReadOldTreeRoot(CArchive& ar)
{
    // Claiming takes the object over from the archive, so this function must hold it in an owner
    // on every path, including the throws below.
    std::unique_ptr<CObject> object = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(TreeRoot)));
    auto* read = dynamic_cast<TreeRoot*>(object.get());
    if (read == nullptr)
        throw CArchiveException(CArchiveException::badClass, ar.m_strFileName);
    object.release();
    std::unique_ptr<TreeRoot> root(read);
    // Members of collections must lie in the tree: what the graph made outside it goes with
    // the archive.
    std::unordered_set<const TreeNode*> inTree{root.get()};
    // All nodes are gathered before any collection is tested, because a collection may list a
    // member that comes later in the walk.
    DescendentIterator all(root.get(), false);
    while (Object* o = all.GetNext())
        inTree.insert(o);
    DescendentIterator collections(root.get(), false);
    while (Object* o = collections.GetNext()) {
        std::vector<Object*> members;
        if (auto* set = dynamic_cast<SetCollection*>(o)) {
            for (Position p = set->GetStartPosition(); p != 0;)
                members.push_back(set->GetNext(p));
        } else if (auto* ord = dynamic_cast<OrdCollection*>(o)) {
            for (int i = 0; i < ord->GetSize(); ++i)
                members.push_back((*ord)[i]);
        }
        for (const Object* member : members) {
            // Null entries are accepted. Membership is decided by address alone, without looking
            // into the member.
            if (member != nullptr && inTree.count(member) == 0)
                throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
        }
    }
    return root;
}

void ChemDoc::PostProcess(CArchive& ar)
{
    // Documents of object schema 7 and below kept 2-D annotations in view units.
    if (!ar.IsLoading() || ar.GetObjectSchema() > 7 || DataModelHooks::decoratedAnnotationType == 0)
        return;
    OrdCollection annotations;
    m_root->GetApplicableObjects(annotations, DataModelHooks::decoratedAnnotationType);
    // The factor is the view size just loaded: with 20, an annotation at (0.5, 0.25) moves to (10,
    // 5).
    const double scale = GetViewSize();
    for (int i = 0; i < annotations.GetSize(); ++i) {
        Object* o = annotations[i];
        if (o == nullptr || !o->IsA(Geometric2d::classType))
            continue;
        auto* annotation = static_cast<Geometric2d*>(o);
        const Point2d xy = annotation->GetXY();
        annotation->SetXY(Point2d(xy.GetX() * scale, xy.GetY() * scale));
    }
}

// Drawing and geometry

void ChemDoc::Display(DisplayList3D& list, bool selectedOnly) const
{
    m_root->DisplayAll(list, selectedOnly);
}

void ChemDoc::DisplayExtents(DisplayList3D& list, bool selectedOnly) const
{
    m_root->DisplayAllExtents(list, selectedOnly);
}

namespace {

// Matrix4x4::Transform, inline for a matrix without perspective: there w is exactly 1 for a
// finite point, so the division that Transform makes changes no bit. Other points and matrices
// take Transform itself.
class ExtentTransform {
public:
    explicit ExtentTransform(const Matrix4x4& m)
        : m_m(m), m_affine(m.Get(0, 3) == 0 && m.Get(1, 3) == 0 && m.Get(2, 3) == 0 && m.Get(3, 3) == 1)
    {
    }

    Point3d operator()(const Point3d& p) const
    {
        const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
        // An infinite coordinate times a zero entry is NaN, so w would not be 1 and the shortcut
        // would give another result than Transform.
        if (!m_affine || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return m_m.Transform(p);
        // Points are row vectors, so the translation is in row 3. An identity matrix with 5 in (3,
        // 0) takes (1, 2, 3) to (6, 2, 3).
        return Point3d(x * m_m.Get(0, 0) + y * m_m.Get(1, 0) + z * m_m.Get(2, 0) + m_m.Get(3, 0),
                       x * m_m.Get(0, 1) + y * m_m.Get(1, 1) + z * m_m.Get(2, 1) + m_m.Get(3, 1),
                       x * m_m.Get(0, 2) + y * m_m.Get(1, 2) + z * m_m.Get(2, 2) + m_m.Get(3, 2));
    }

private:
    // Held by reference, while m_affine is worked out once at construction: the matrix must
    // outlive this object and stay unchanged during its use.
    const Matrix4x4& m_m;
    bool m_affine;
};

} // namespace

void ChemDoc::ForEachExtentPoint(bool selectedOnly, const std::function<void(const Point3d&)>& visit) const
{
    const ExtentTransform transform(*m_matrix);
    // Serves both the streamed line dots and the kept dots, so the visitor gets document
    // coordinates after the model matrix in either case.
    const auto each = [&](const DotPrimitive& dot) { visit(transform(dot.GetCoord())); };
    DisplayList3D list;
    list.SetRenderMode(DisplayList3D::Fast);
    // Dot by dot, and the lines (two a bond) never kept: at a million atoms they alone would
    // hold more than a tenth of the document's memory again.
    list.StreamLinePickDots(each);
    m_root->DisplayAllExtents(list, selectedOnly);
    // The dots that the list did keep follow the streamed ones. Visitors therefore cannot count on
    // tree order.
    list.ForEachPickDot(each);
}

// Returns the mean of the extent points, not the middle of the box. For x values 0, 0 and 9 the
// mean is 3, while the box runs from 0 to 9 with its middle at 4.5.
Point3d ChemDoc::GetBoundingBox(Point3d& minimum, Point3d& maximum, bool selectedOnly) const
{
    // The bounds start at the opposite extremes, so the first point replaces both.
    Point3d lower = Point3d::maximum;
    Point3d upper = Point3d::minimum;
    double sum[3] = {0, 0, 0};
    std::size_t count = 0;
    ForEachExtentPoint(selectedOnly, [&](const Point3d& p) {
        lower.Minimum(p);
        upper.Maximum(p);
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        sum[2] += p.GetZ();
        ++count;
    });
    // With no points the bounds would still be inverted and the mean would divide by zero, so all
    // three results are the origin.
    if (count == 0) {
        minimum = maximum = Point3d(0, 0, 0);
        return Point3d(0, 0, 0);
    }
    minimum = lower;
    maximum = upper;
    const double n = double(count);
    return Point3d(sum[0] / n, sum[1] / n, sum[2] / n);
}

Point3d ChemDoc::GetCenterOfGeometry() const
{
    Point3d minimum, maximum;
    return GetBoundingBox(minimum, maximum, false);
}

void ChemDoc::Center(bool selectedOnly)
{
    Point3d minimum, maximum;
    const Point3d centre = GetBoundingBox(minimum, maximum, selectedOnly);
    Matrix4x4 translation;
    // The centre was measured after the matrix, so the opposite shift is multiplied onto it. An
    // empty selection gives a zero shift.
    translation.SetTranslation(centre * -1.0);
    *m_matrix *= translation;
}

void ChemDoc::FitToScreen(bool selectedOnly)
{
    Point3d minimum, maximum;
    GetBoundingBox(minimum, maximum, selectedOnly);
    Matrix4x4 translation;
    // Uses the middle of the box, unlike Center, so that both sides get equal room: bounds 2 and 6
    // give a shift of -4 and end at -2 and 2.
    translation.SetTranslation((minimum + maximum) * -0.5);
    *m_matrix *= translation;
    // The bounds date from before the shift, but a translation does not change their differences.
    const double dx = maximum.GetX() - minimum.GetX();
    const double dy = maximum.GetY() - minimum.GetY();
    const double dz = maximum.GetZ() - minimum.GetZ();
    double size = 0;
    // Picks the longest edge. When dx ties with another edge the test fails, and the other branch
    // yields the same length.
    if (dx > dy && dx > dz)
        size = dx;
    else
        size = dz >= dy ? dz : dy;
    // An extent of 12 gives a view size of 17. One below 1, as for an empty selection, is replaced
    // by 5 and gives 10, which keeps the view from collapsing.
    if (size < 1.0)
        size = 5.0;
    SetViewSize(size + 5.0);
}

void ChemDoc::ApplyMatrix()
{
    DescendentIterator it(m_root.get(), Geometric::classType, false);
    while (Object* o = it.GetNext()) {
        auto* g = static_cast<Geometric*>(o);
        g->SetXYZ(m_matrix->Transform(g->GetXYZ()));
    }
    // The coordinates now contain the transformation; leaving it in the matrix would apply it a
    // second time when drawing.
    m_matrix->SetIdentity();
}

void ChemDoc::SetSelectCallBack(unsigned classType, bool doRegister, EventCallback callback, void* data)
{
    // Covers the objects in the tree at the time of the call; those added later need another call.
    // Unregistering passes the same arguments as registering, so callers should repeat the same
    // callback and data.
    DescendentIterator it(m_root.get(), classType, false);
    while (Object* o = it.GetNext()) {
        if (doRegister)
            o->RegisterEvent(TreeNode::classType, TreeNode::SelectionChanged, callback, false, data, nullptr);
        else
            o->UnregisterEvent(TreeNode::classType, TreeNode::SelectionChanged, callback, false, data, nullptr);
    }
}

// Options

void ChemDoc::GetOptions(DataModelOptions& options) const
{
    options = m_options;
    // The matrix inside m_options can be out of date, as centring, fitting and loading change only
    // m_matrix.
    options.SetModelMatrix(*m_matrix);
    options.SetSyncronizeViews(DefaultOptions().GetSyncronizeViews());
}

void ChemDoc::SetOptions(const DataModelOptions& options)
{
    m_options = options;
    *m_matrix = options.GetModelMatrix();
    // The flag is shared by the whole process, so setting options on one document changes what
    // GetOptions reports for the others.
    DefaultOptions().SetSyncronizeViews(options.GetSyncronizeViews());
}

void ChemDoc::GetDefaultOptions(DataModelOptions& options)
{
    options = DefaultOptions();
}

void ChemDoc::SetDefaultOptions(const DataModelOptions& options)
{
    DefaultOptions() = options;
}

void ChemDoc::GetGraphAttr(GraphicsAttributes& attributes) const
{
    m_options.GetGraphicsAttributes(attributes);
    attributes.SetMatrix(*m_matrix);
}

GraphicsAttributes ChemDoc::GetDefGraphAttr()
{
    GraphicsAttributes attributes;
    DefaultOptions().GetGraphicsAttributes(attributes);
    return attributes;
}

void ChemDoc::SetDefGraphAttr(const GraphicsAttributes& attributes)
{
    DefaultOptions().SetGraphicsAttributes(attributes);
}

LightSource ChemDoc::GetLightSource(int i) const
{
    // The light is put together from three option values and returned as a new object; changing it
    // has no effect until it is passed to SetLightSource.
    return LightSource(m_options.GetLightingDirection(i), m_options.GetLightingColor(i), m_options.GetLightEnabled(i));
}

void ChemDoc::SetLightSource(int i, const LightSource& light)
{
    m_options.SetLightingDirection(i, light.GetPosition());
    m_options.SetLightingColor(i, light.GetColor());
    m_options.SetLightEnabled(i, light.GetEnabled());
}

} // namespace Halcyne
