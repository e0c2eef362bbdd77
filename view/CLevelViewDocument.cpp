// The document and dialog commands of the map view: New, Open, Save, Save
// As, the save question, Validate, Export, the three level dialogs, undo
// and redo. Each asks the user what it needs, calls the document and shows
// the outcome; the document does the work.

#include "view/CLevelView.h"

#include "check/Validator.h"
#include "dialogs/CLevelPropertiesDlg.h"
#include "level/TileMapSearch.h"
#include "services/CFileDialog.h"
#include "services/CMessageBox.h"
#include "services/ResourceIds.h"
#include "view/PalettePlacement.h"

#include <QFile>
#include <QFileInfo>

using namespace ResourceId;

namespace {

std::string ToNativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromNativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The Open and Save As dialogs: the level filter, "gvl", starting at the
// level's own file; neither changes the current folder.
CFileDialog LevelFileDialog(bool open, const LevelData& level, QWidget* owner) {
    const unsigned flags = open ? CFileDialog::FileMustExist : CFileDialog::OverwritePrompt;
    return CFileDialog(open, QStringLiteral("gvl"), FromNativePath(level.filePath),
                       flags | CFileDialog::NoChangeDir | CFileDialog::HideReadOnly,
                       QString::fromLatin1(CFileDialog::kLevelFilter), owner);
}

} // namespace

bool CLevelView::QueryCloseLevel() {
    if (!document.IsOpen() || !document.IsModified())
        return true;
    switch (CMessageBox::Show(kSaveQuestion, MessageButtons::YesNoCancel, this)) {
    case MessageAnswer::Yes:
        OnFileSave();
        return !document.IsModified(); // a failed or cancelled save stops here
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool CLevelView::SaveLevelFile(const QString& path) {
    return document.Save(ToNativePath(path));
}

bool CLevelView::LoadBackgroundTiles(const QString& levelPath) {
    const std::vector<std::string> candidates = document.TileMapCandidates(ToNativePath(levelPath));
    // A missing file is passed over; the first one there is the one read,
    // and its failure is the one reported.
    std::string chosen = candidates.front();
    for (const std::string& candidate : candidates)
        if (QFileInfo::exists(FromNativePath(candidate))) {
            chosen = candidate;
            break;
        }
    return backgroundStrip.LoadFromFile(FromNativePath(chosen), this);
}

bool CLevelView::LoadLevelFile(const QString& path) {
    return document.Load(ToNativePath(path), [&] { return LoadBackgroundTiles(path); });
}

void CLevelView::OnFileNew() {
    if (!QueryCloseLevel())
        return;
    const bool wasOpen = document.IsOpen();
    // The parameters name "tilemap.bmp", the first place looked at.
    bool outOfMemory = false;
    if (!document.NewLevel(
            newLevelDialog.Parameters(), [&] { return LoadBackgroundTiles(QString()); },
            &outOfMemory)) {
        // A tile map that failed has shown its own message.
        if (outOfMemory)
            CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        ShowBackgroundPaletteFirstTime();
    RefreshScrollBars();
    update();
}

void CLevelView::OnFileOpen() {
    if (!QueryCloseLevel())
        return;
    CFileDialog dialog = LevelFileDialog(true, document.Level(), this);
    if (!dialog.DoModal())
        return;
    OpenLevelFile(dialog.GetPathName());
}

void CLevelView::OpenLevelFile(const QString& path) {
    const bool wasOpen = document.IsOpen();
    if (!LoadLevelFile(path)) {
        CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    update();
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        ShowBackgroundPaletteFirstTime();
    RefreshScrollBars();
}

bool CLevelView::InstallRecoveredLevel(LevelData recovered, const std::string& path) {
    if (!LoadBackgroundTiles(FromNativePath(path)))
        return false;
    const bool wasOpen = document.IsOpen();
    recovered.tileMapPath = TileMapSearch::kTileMapName;
    recovered.filePath = path;
    recovered.isOpen = true;
    recovered.isModified = true;
    document.Install(std::move(recovered));
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        ShowBackgroundPaletteFirstTime();
    RefreshScrollBars();
    update();
    return true;
}

void CLevelView::OnFileSave() {
    if (!document.IsOpen())
        return;
    if (document.FilePath().empty()) {
        OnFileSaveAs();
        return;
    }
    if (!SaveLevelFile(FromNativePath(document.FilePath())))
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
}

void CLevelView::OnFileSaveAs() {
    if (!document.IsOpen())
        return;
    CFileDialog dialog = LevelFileDialog(false, document.Level(), this);
    if (!dialog.DoModal())
        return;
    if (!SaveLevelFile(dialog.GetPathName()))
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
}

bool CLevelView::ValidateLevel() {
    return document.Validate(kValidationLogName);
}

void CLevelView::OnValidate() {
    CMessageBox::Show(ValidateLevel() ? kValidationSucceeded : kValidationFailed,
                      MessageButtons::Ok, this);
}

void CLevelView::OnFileExport() {
    if (!ValidateLevel()) {
        CMessageBox::Show(kValidationFailed, MessageButtons::Ok, this);
        return;
    }
    CFileDialog dialog(false, QStringLiteral("cpp"), QString(),
                       CFileDialog::HideReadOnly | CFileDialog::OverwritePrompt |
                           CFileDialog::NoChangeDir,
                       QString::fromLatin1(CFileDialog::kSourceFilter), this);
    if (!dialog.DoModal())
        return;
    if (!document.Export(ToNativePath(dialog.GetPathName()), ToNativePath(dialog.GetFileName())))
        CMessageBox::Show(kExportFailed, MessageButtons::Ok, this);
}

void CLevelView::OnEditProperties() {
    const LevelData& level = document.Level();
    CLevelPropertiesDlg dialog;
    dialog.title = level.title;
    dialog.description = level.description;
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i)
        dialog.playerChecks[i] = level.playersAllowed[i];
    if (dialog.DoModal(this) != CDialog::IDOK)
        return;
    LevelTexts after = LevelTexts::Of(level);
    after.title = dialog.title;
    after.description = dialog.description;
    for (std::size_t i = 0; i < after.playersAllowed.size(); ++i)
        after.playersAllowed[i] = dialog.playerChecks[i] == 1 ? 1 : 0;
    document.EditTexts(after);
}

void CLevelView::OnEditStrings() {
    // The dialog keeps what it committed, by OK or by Cancel.
    stringSlots = document.Level().strings;
    stringsDialog.DoModal(this);
    LevelTexts after = LevelTexts::Of(document.Level());
    after.strings = stringSlots;
    document.EditTexts(after);
}

void CLevelView::OnEditScripts() {
    scriptSlots = document.Level().scripts;
    scriptsDialog.DoModal(this);
    LevelTexts after = LevelTexts::Of(document.Level());
    after.scripts = scriptSlots;
    document.EditTexts(after);
}

void CLevelView::OnEditScriptsAt(int slot, int line) {
    if (!document.IsOpen() || slot < 0 || slot >= LevelData::kEditableScriptCount)
        return;
    scriptsDialog.current = slot;
    scriptsDialog.lineToSelect = line;
    OnEditScripts();
}

void CLevelView::OnEditUndo() {
    // Not in the middle of a drag: its cells are not a step yet.
    if (!IsDragging())
        document.Undo();
}

void CLevelView::OnEditRedo() {
    if (!IsDragging())
        document.Redo();
}

void CLevelView::ShowBackgroundPaletteFirstTime() {
    // Both palettes have the same frame; the foreground one, shown already,
    // tells how large it is.
    const QRect upper = foregroundPalette.frameGeometry();
    const QRect inner = foregroundPalette.geometry();
    const QMargins frame(inner.left() - upper.left(), inner.top() - upper.top(),
                         upper.right() - inner.right(), upper.bottom() - inner.bottom());
    const QSize lower = backgroundPalette.size().grownBy(frame);
    backgroundPalette.move(
        PalettePlacement::Below(upper, lower, PalettePlacement::AvailableArea(foregroundPalette)));
    backgroundPalette.show();
}
