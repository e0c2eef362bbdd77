// The document and dialog commands of the map view: New, Open, Save, Save
// As, the save question, Validate, Export and the three level dialogs.

#include "view/CLevelView.h"

#include "check/Exporter.h"
#include "check/ValidationLogFile.h"
#include "check/InvalidCells.h"
#include "check/Validator.h"
#include "dialogs/CLevelPropertiesDlg.h"
#include "level/LevelFile.h"
#include "level/TileMapSearch.h"
#include "services/CFileDialog.h"
#include "services/CMessageBox.h"
#include "services/LongWork.h"
#include "services/ResourceIds.h"

#include <QFile>
#include <QFileInfo>

using namespace ResourceId;

namespace {

// The tile map a loaded level records, whichever file was read for it.
const char* const kTileMapName = TileMapSearch::kTileMapName;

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
    if (!level.isOpen || !level.isModified)
        return true;
    switch (CMessageBox::Show(kSaveQuestion, MessageButtons::YesNoCancel, this)) {
    case MessageAnswer::Yes:
        OnFileSave();
        return !level.isModified; // a failed or cancelled save stops here
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool CLevelView::SaveLevelFile(const QString& path) {
    return LevelFile::Write(level, ToNativePath(path), *fileOps);
}

std::vector<std::string> CLevelView::TileMapCandidates(const QString& levelPath) const {
    return TileMapSearch::Candidates(ToNativePath(levelPath), dataFolder);
}

bool CLevelView::LoadBackgroundTiles(const QString& levelPath) {
    const std::vector<std::string> candidates = TileMapCandidates(levelPath);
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
    // Only the read is long work: the tile strip may show a message.
    std::optional<LevelData> loaded;
    if (!LongWork::Run([&] { loaded = LevelFile::Read(ToNativePath(path)); }) || !loaded)
        return false;
    if (!LoadBackgroundTiles(path))
        return false;
    loaded->tileMapPath = kTileMapName;
    loaded->filePath = level.filePath;
    loaded->isOpen = level.isOpen;
    loaded->isModified = level.isModified;
    level = std::move(*loaded);
    return true;
}

void CLevelView::OnFileNew() {
    if (!QueryCloseLevel())
        return;
    const NewLevelParameters parameters = newLevelDialog.Parameters();
    // The parameters name "tilemap.bmp", the first place looked at.
    if (!LoadBackgroundTiles(QString()))
        return;
    const bool wasOpen = level.isOpen;
    if (!LongWork::Run([&] { level.ApplyNewLevel(parameters); })) {
        CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    ResetHistory(false);
    validationMarks = CellBitmap();
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        ShowBackgroundPaletteFirstTime();
    RefreshScrollBars();
    update();
    emit stateChanged();
    emit levelChanged(LevelChange::Replaced);
}

void CLevelView::OnFileOpen() {
    if (!QueryCloseLevel())
        return;
    CFileDialog dialog = LevelFileDialog(true, level, this);
    if (!dialog.DoModal())
        return;
    OpenLevelFile(dialog.GetPathName());
}

void CLevelView::OpenLevelFile(const QString& path) {
    if (!LoadLevelFile(path)) {
        CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    level.filePath = ToNativePath(path);
    ResetHistory(true);
    validationMarks = CellBitmap();
    update();
    backgroundPalette.FitToStrip();
    if (!level.isOpen)
        ShowBackgroundPaletteFirstTime();
    level.isModified = false;
    level.isOpen = true;
    RefreshScrollBars();
    emit stateChanged();
    emit levelChanged(LevelChange::Replaced);
}

bool CLevelView::InstallRecoveredLevel(LevelData recovered, const std::string& path) {
    if (!LoadBackgroundTiles(FromNativePath(path)))
        return false;
    const bool wasOpen = level.isOpen;
    recovered.tileMapPath = kTileMapName;
    recovered.filePath = path;
    recovered.isOpen = true;
    recovered.isModified = true;
    level = std::move(recovered);
    ResetHistory(false);
    validationMarks = CellBitmap();
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        ShowBackgroundPaletteFirstTime();
    RefreshScrollBars();
    update();
    emit stateChanged();
    return true;
}

void CLevelView::OnFileSave() {
    if (!level.isOpen)
        return;
    if (level.filePath.empty()) {
        OnFileSaveAs();
        return;
    }
    if (SaveLevelFile(FromNativePath(level.filePath)))
        LevelSaved();
    else
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
}

void CLevelView::OnFileSaveAs() {
    if (!level.isOpen)
        return;
    CFileDialog dialog = LevelFileDialog(false, level, this);
    if (!dialog.DoModal())
        return;
    if (SaveLevelFile(dialog.GetPathName())) {
        level.filePath = ToNativePath(dialog.GetPathName());
        LevelSaved();
    } else {
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
    }
}

void CLevelView::LevelSaved() {
    level.isModified = false;
    // A stroke still held down is a step of its own before the saved state.
    FinishStroke();
    history.MarkSaved();
    emit stateChanged();
    emit levelChanged(LevelChange::Saved);
}

bool CLevelView::ValidateLevel() {
    // The report goes to the file line by line as the check runs; a lost log
    // does not change the result. The cells it names are gathered on the
    // way, so that the map can show them.
    validationMarks = CellBitmap();
    InvalidCellSink marks(level.width, level.height);
    const bool passed =
        ValidateWithLog(level, kValidationLogName, FileOps::Default(), &marks).passed;
    if (!passed)
        validationMarks = marks.TakeCells();
    update();
    return passed;
}

bool CLevelView::ValidateAsCommand() {
    // Memory that runs out before the check is done fails the level: its
    // report is incomplete.
    bool passed = false;
    return LongWork::Run([&] { passed = ValidateLevel(); }) && passed;
}

void CLevelView::OnValidate() {
    CMessageBox::Show(ValidateAsCommand() ? kValidationSucceeded : kValidationFailed,
                      MessageButtons::Ok, this);
}

void CLevelView::OnFileExport() {
    if (!ValidateAsCommand()) {
        CMessageBox::Show(kValidationFailed, MessageButtons::Ok, this);
        return;
    }
    CFileDialog dialog(false, QStringLiteral("cpp"), QString(),
                       CFileDialog::HideReadOnly | CFileDialog::OverwritePrompt |
                           CFileDialog::NoChangeDir,
                       QString::fromLatin1(CFileDialog::kSourceFilter), this);
    if (!dialog.DoModal())
        return;
    bool exported = false;
    const bool hadMemory = LongWork::Run([&] {
        exported = ExportLevel(level, ToNativePath(dialog.GetPathName()),
                               ToNativePath(dialog.GetFileName()), *fileOps);
    });
    if (!hadMemory || !exported)
        CMessageBox::Show(kExportFailed, MessageButtons::Ok, this);
}

void CLevelView::OnEditProperties() {
    CLevelPropertiesDlg dialog;
    dialog.title = level.title;
    dialog.description = level.description;
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i)
        dialog.playerChecks[i] = level.playersAllowed[i];
    if (dialog.DoModal(this) != CDialog::IDOK)
        return;
    LevelTexts before = LevelTexts::Of(level);
    level.title = dialog.title;
    level.description = dialog.description;
    level.isModified = true;
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i)
        level.playersAllowed[i] = dialog.playerChecks[i] == 1 ? 1 : 0;
    TextsEdited(std::move(before));
}

void CLevelView::OnEditStrings() {
    LevelTexts before = LevelTexts::Of(level);
    stringsDialog.DoModal(this);
    level.isModified = true;
    TextsEdited(std::move(before));
}

void CLevelView::OnEditScripts() {
    LevelTexts before = LevelTexts::Of(level);
    scriptsDialog.DoModal(this);
    level.isModified = true;
    TextsEdited(std::move(before));
}

void CLevelView::TextsEdited(LevelTexts before) {
    // A dialog that changed nothing leaves no step, though it marks the
    // level as its command always has.
    LevelTexts after = LevelTexts::Of(level);
    if (after != before) {
        RecordStep(EditStep::Texts(std::move(before), std::move(after)));
        validationMarks = CellBitmap();
        update();
    }
    emit stateChanged();
    emit levelChanged(LevelChange::Edited);
}
