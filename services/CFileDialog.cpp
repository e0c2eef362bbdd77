/*
 * Asks for a file name, through an installed responder or else through a Qt dialog, and turns the
 * answer into a clean absolute path. DoModal drives this: whichever source answers, the text
 * passes through CompletePath, so typed names and dialog results follow the same rules for folder
 * and extension. The responder is shared by all dialogs of the process.
 */
#include "services/CFileDialog.h"

#include "services/CFileKindIconProvider.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

const char* const CFileDialog::kLevelFilter =
    "Gravel-Rush Level (*.gvl)|*.gvl|All Files (*.*)|*.*||";
const char* const CFileDialog::kBitmapFilter = "Bitmap Images (*.bmp)|*.bmp|All Files (*.*)|*.*||";
const char* const CFileDialog::kSourceFilter =
    "C++ Source file (*.cpp)|*.cpp|All Files (*.*)|*.*||";

namespace {
CFileDialog::Responder& CurrentResponder() {
    // A function-local static is built on first use, so a responder can be set regardless of the
    // order in which files are initialised.
    static CFileDialog::Responder responder;
    return responder;
}
} // namespace

CFileDialog::CFileDialog(bool open, QString defaultExtension, QString initialName, unsigned flags,
                         QString filter, QWidget* owner)
    : openDialog(open), extension(std::move(defaultExtension)), initial(std::move(initialName)),
      dialogFlags(flags), filterText(std::move(filter)), ownerWidget(owner) {}

void CFileDialog::SetResponder(Responder responder) {
    CurrentResponder() = std::move(responder);
}

bool CFileDialog::DoModal() {
    const std::optional<QString> typed =
        CurrentResponder() ? CurrentResponder()(*this) : RunPlatformDialog();
    // Cancel and an empty name end alike, and pathName keeps its earlier value.
    if (!typed || typed->isEmpty())
        return false;
    pathName = CompletePath(*typed, StartFolder(), extension);
    return true;
}

QString CFileDialog::GetFileName() const {
    return QFileInfo(pathName).fileName();
}

QString CFileDialog::StartFolder() const {
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        // Only an absolute initial name decides the folder; a bare file name starts in the current
        // one.
        if (info.isAbsolute())
            return info.absolutePath();
    }
    return QDir::currentPath();
}

QStringList CFileDialog::NameFilters(const QString& filter) {
    // Pairs of display name and pattern, ended by an empty field. On this
    // platform "*.*" would miss names without a dot, so "All Files" uses "*".
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList result;
    // kBitmapFilter yields "Bitmap Images (*.bmp)" and "All Files (*)"; the empty field after the
    // closing bars ends the loop. The test on i + 1 drops a last name without a pattern.
    for (qsizetype i = 0; i + 1 < fields.size() && !fields[i].isEmpty(); i += 2) {
        QString name = fields[i];
        QString pattern = fields[i + 1];
        // Qt separates the patterns inside the parentheses with spaces.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*")) {
            pattern = QStringLiteral("*");
            name.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
        }
        if (!name.endsWith(QLatin1Char(')')))
            name += QStringLiteral(" (") + pattern + QLatin1Char(')');
        result.append(name);
    }
    return result;
}

QString CFileDialog::CompletePath(const QString& typed, const QString& folder, const QString& ext) {
    // An absolute typed path ignores the folder.
    QString path = QDir(folder).absoluteFilePath(typed);
    // Only the last component is searched for a dot, so "maps.old/one" with "gvl" becomes
    // "maps.old/one.gvl", while "one.txt" stays as it is.
    if (!ext.isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QLatin1Char('.') + ext;
    return QDir::cleanPath(path);
}

std::optional<QString> CFileDialog::RunPlatformDialog() const {
    // QFileDialog never changes the current folder, so NoChangeDir needs no
    // work here; the read-only box does not exist on this platform.
    // Declared first, so that it outlives the dialog's model and its thread.
    CFileKindIconProvider iconProvider;
    QFileDialog dialog(ownerWidget);
    // The icon provider takes effect only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&iconProvider);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // FileMustExist counts only when opening; a save dialog has to accept new names.
    dialog.setFileMode(openDialog && (dialogFlags & FileMustExist) ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
    // The Qt option is the negative of the flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(dialogFlags & OverwritePrompt));
    dialog.setNameFilters(NameFilters(filterText));
    dialog.setDefaultSuffix(extension);
    dialog.setDirectory(StartFolder());
    // The bare name is resolved against the dialog's folder, so setDirectory comes first.
    if (!initial.isEmpty())
        dialog.selectFile(QFileInfo(initial).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
