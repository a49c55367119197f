// Hand-over to the professional viewer.
#include "control/commands/HandOver.h"

#include "control/commands/Clipboard.h"
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {

// Copies the model to the clipboard and then starts the program named in the settings, giving it
// the document's name. LaunchInViewer sets the order: the copy's failure code ends the call before
// the settings are read. The other two functions change nothing; one reads the object tree, the
// other the user's settings.
constexpr const char* kNoMoleculeName = "Temp";

} // namespace

std::string HandOverDocumentName(const Halcyne::ChemDoc& doc)
{
    const Halcyne::TreeRoot* root = doc.GetTreeRoot();
    if (root == nullptr)
        return kNoMoleculeName;
    Halcyne::DescendentIterator it(root, Halcyne::Molecule::classType);
    if (const Halcyne::Object* molecule = it.GetNext())
        return molecule->GetLabel();
    return kNoMoleculeName;
}

std::string HandOverProgram()
{
    const QSettings settings(QSettings::UserScope, ControlRegistration::kProfileCompany,
                             ControlRegistration::kProfileName);
    const QString program = settings.value(kHandOverProgramKey).toString();
    if (program.isEmpty())
        return {};
    const QFileInfo info(program);
    // A relative path could still match a file in the working directory, so being absolute is
    // tested separately.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return {};
    return program.toStdString();
}

int32_t LaunchInViewer(CqvxVeskCtrl& control)
{
    const int32_t copied = ClipboardCopy(control);
    if (copied != 0)
        return copied;
    const std::string program = HandOverProgram();
    // Having no program is a normal outcome: the answer is still the copy's 0.
    if (program.empty())
        return copied;
    const QString name = QString::fromStdString(HandOverDocumentName(control.GetDoc()));
    // The name is one list element, so a label with spaces stays one argument.
    QProcess::startDetached(QString::fromStdString(program), {name});
    return copied;
}
