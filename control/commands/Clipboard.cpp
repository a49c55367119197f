// Copy, Cut and Paste through Qt's clipboard.
#include "control/commands/Clipboard.h"

#include "commands/ClipboardCommands.h"
#include "commands/SelectionCommands.h"
#include "control/core/VeskControl.h"
#include "control/transfer/DropTarget.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/DataModelOptions.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "formats/ClipboardMOL.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <vector>

namespace {

// Moves objects between the control's document and Qt's application clipboard. A copy runs CmdCopy
// into a memory archive and offers the resulting block; if the copied atoms and bonds are few
// enough, the same block is pasted into a temporary document and exported again as MOL text. Paste
// works the other way, handing the bytes of the format that GetAvailableFormat picks to the
// control's PasteData. The two enabled checks only read the tree, the input lock and the
// clipboard.
constexpr const char* kClipboardFormatError = "Error with clipboard format";
constexpr unsigned kBlockGrowth = 4096;
constexpr unsigned kCopyArchiveBuffer = 4096;
constexpr unsigned kMolArchiveBuffer = 128;
// MOL text counts atoms and bonds in three columns.
constexpr int kMaxMolEntries = 999;

// QByteArray makes its own copy of the bytes here, so the vector may go away afterwards.
QByteArray ToByteArray(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Whether the objects a copy writes (the selected ones, or everything when nothing is
// selected) hold few enough atoms and bonds for MOL text.
bool CopyFitsMolText(const Halcyne::ChemDoc& doc)
{
    const Halcyne::TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return true;
    // Both tallies are kept in one pass, because whether anything is selected is known only at the
    // end. With 1500 atoms of which 20 are selected the copy fits; with nothing selected it does
    // not. Exactly 999 still fits.
    bool anySelected = false;
    int atoms = 0, bonds = 0, selectedAtoms = 0, selectedBonds = 0;
    Halcyne::DescendentIterator it(root);
    while (Halcyne::Object* o = it.GetNext()) {
        const bool selected = o->IsSelected();
        anySelected = anySelected || selected;
        if (o->IsA(Halcyne::Atom::classType)) {
            ++atoms;
            selectedAtoms += selected ? 1 : 0;
        } else if (o->IsA(Halcyne::Bond::classType)) {
            ++bonds;
            selectedBonds += selected ? 1 : 0;
        }
    }
    // Any selected object switches to the selected counts, even one that is neither atom nor bond.
    if (anySelected)
        return selectedAtoms <= kMaxMolEntries && selectedBonds <= kMaxMolEntries;
    return atoms <= kMaxMolEntries && bonds <= kMaxMolEntries;
}

// The copied objects, unselected, in a document of their own, written as MOL records; empty
// when the writer refuses them.
std::vector<uint8_t> MolTextOf(const Halcyne::ChemDoc& source, const std::vector<uint8_t>& block)
{
    CViewerDocument temporary(0);
    Halcyne::DataModelOptions options;
    // The temporary document takes its options from the source before anything is pasted into it.
    options.SetupOptions(source);
    temporary.GetDoc().SetOptions(options);
    {
        CMemFile file(block.data(), block.size());
        CArchive ar(&file, CArchive::load, kCopyArchiveBuffer);
        CmdPaste paste(&ar);
        if (!temporary.Execute(paste, false))
            return {};
    }
    // Clears any selection in the temporary document, so the export below does not depend on what
    // was selected in the source.
    CmdUnSelectAll unselect;
    temporary.Execute(unselect, false);

    CMemFile file(kBlockGrowth);
    CArchive ar(&file, CArchive::store, kMolArchiveBuffer);
    if (!Halcyne::ClipboardMOL().Export(ar, temporary.GetDoc().GetTreeRoot()))
        return {};
    // Closing writes out what the archive still buffers, so it has to come before Detach takes the
    // bytes from the file.
    ar.Close();
    return file.Detach();
}

} // namespace

int32_t ClipboardCopy(CqvxVeskCtrl& control)
{
    std::vector<uint8_t> block;
    bool copied = false;
    try {
        CMemFile file(kBlockGrowth);
        CArchive ar(&file, CArchive::store, kCopyArchiveBuffer);
        CmdCopy copy(&ar);
        copied = control.Execute(copy, 0, 1) != 0;
        ar.Close();
        block = file.Detach();
    } catch (const std::exception&) {
        // A copy that throws is treated like one that was refused: no format is added to the
        // clipboard data.
        copied = false;
    }

    auto data = std::make_unique<QMimeData>();
    if (copied) {
        data->setData(QString::fromStdString(ClipboardFormatMime(ClipboardFormat::ViewerData)), ToByteArray(block));
        if (CopyFitsMolText(control.GetDoc())) {
            std::vector<uint8_t> mol;
            try {
                mol = MolTextOf(control.GetDoc(), block);
            } catch (const std::exception&) {
                // A failure here costs only the MOL text; the viewer data added above stays on
                // offer.
                mol.clear();
            }
            if (!mol.empty())
                data->setData(QString::fromStdString(ClipboardFormatMime(ClipboardFormat::MolText)), ToByteArray(mol));
        }
    }
    // The clipboard takes ownership of the data, hence the release. This replaces the previous
    // contents even when no format was added.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return 0;
}

int32_t ClipboardCut(CqvxVeskCtrl& control)
{
    const int32_t copied = ClipboardCopy(control);
    if (copied != 0)
        return copied;
    return control.Delete();
}

int32_t ClipboardPaste(CqvxVeskCtrl& control)
{
    if (control.GetLockInput())
        return 1;
    // The clipboard owns this object, so it must not be deleted here.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const ClipboardFormat format = GetAvailableFormat(data);
    if (format == ClipboardFormat::None)
        return 1;
    // Held in a local so that the pointer given to the memory file stays valid until PasteData has
    // returned.
    const QByteArray bytes = data->data(QString::fromStdString(ClipboardFormatMime(format)));
    CMemFile file(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!control.PasteData(file, format)) {
        // Only a block that cannot be pasted brings up a message; locked input and a missing
        // format return 1 silently.
        control.ShowMessage(kClipboardFormatError);
        return 1;
    }
    return 0;
}

// The selection plays no part, since a copy with nothing selected writes everything.
bool IsCopyEnabled(CqvxVeskCtrl& control)
{
    const Halcyne::TreeRoot* root = control.GetDoc().GetTreeRoot();
    return root != nullptr && root->GetNumChildren() > 0;
}

// Tests the same two conditions that ClipboardPaste checks first, so an enabled paste can still
// fail on the data itself.
bool IsPasteEnabled(CqvxVeskCtrl& control)
{
    return !control.GetLockInput() && GetAvailableFormat(QGuiApplication::clipboard()->mimeData()) != ClipboardFormat::None;
}
