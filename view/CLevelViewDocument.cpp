// The document and dialog commands of the map view: New, Open, Save, Save
// As, the save question, Validate, Export and the three level dialogs.

#include "view/CLevelView.h"

#include "check/Exporter.h"
#include "check/ValidationLogFile.h"
#include "check/Validator.h"
#include "dialogs/CLevelPropertiesDlg.h"
#include "level/LevelFile.h"
#include "services/CFileDialog.h"
#include "services/CMessageBox.h"
#include "services/LongWork.h"
#include "services/ResourceIds.h"

#include <QFile>

using namespace ResourceId;

namespace {

// The tile map every loaded level is shown with, from the current folder.
const char* const kTileMapName = "tilemap.bmp";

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

bool CLevelView::LoadLevelFile(const QString& path) {
    // Only the read is long work: the tile strip may show a message.
    std::optional<LevelData> loaded;
    if (!LongWork::Run([&] { loaded = LevelFile::Read(ToNativePath(path)); }) || !loaded)
        return false;
    if (!backgroundStrip.LoadFromFile(QString::fromLatin1(kTileMapName), this))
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
    if (!backgroundStrip.LoadFromFile(FromNativePath(parameters.tileMapPath), this))
        return;
    const bool wasOpen = level.isOpen;
    if (!LongWork::Run([&] { level.ApplyNewLevel(parameters); })) {
        CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    backgroundPalette.FitToStrip();
    if (!wasOpen)
        backgroundPalette.show();
    RefreshScrollBars();
    update();
    emit stateChanged();
}

void CLevelView::OnFileOpen() {
    if (!QueryCloseLevel())
        return;
    CFileDialog dialog = LevelFileDialog(true, level, this);
    if (!dialog.DoModal())
        return;
    if (!LoadLevelFile(dialog.GetPathName())) {
        CMessageBox::Show(kLoadFailed, MessageButtons::Ok, this);
        return;
    }
    level.filePath = ToNativePath(dialog.GetPathName());
    update();
    backgroundPalette.FitToStrip();
    if (!level.isOpen)
        backgroundPalette.show();
    level.isModified = false;
    level.isOpen = true;
    RefreshScrollBars();
    emit stateChanged();
}

void CLevelView::OnFileSave() {
    if (!level.isOpen)
        return;
    if (level.filePath.empty()) {
        OnFileSaveAs();
        return;
    }
    if (SaveLevelFile(FromNativePath(level.filePath))) {
        level.isModified = false;
        emit stateChanged();
    } else {
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
    }
}

void CLevelView::OnFileSaveAs() {
    if (!level.isOpen)
        return;
    CFileDialog dialog = LevelFileDialog(false, level, this);
    if (!dialog.DoModal())
        return;
    if (SaveLevelFile(dialog.GetPathName())) {
        level.filePath = ToNativePath(dialog.GetPathName());
        level.isModified = false;
        emit stateChanged();
    } else {
        CMessageBox::Show(kSaveFailed, MessageButtons::Ok, this);
    }
}

bool CLevelView::ValidateLevel() {
    // The report goes to the file line by line as the check runs; a lost log
    // does not change the result.
    return ValidateWithLog(level, kValidationLogName).passed;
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
    level.title = dialog.title;
    level.description = dialog.description;
    level.isModified = true;
    for (std::size_t i = 0; i < level.playersAllowed.size(); ++i)
        level.playersAllowed[i] = dialog.playerChecks[i] == 1 ? 1 : 0;
    emit stateChanged();
}

void CLevelView::OnEditStrings() {
    stringsDialog.DoModal(this);
    level.isModified = true;
    emit stateChanged();
}

void CLevelView::OnEditScripts() {
    scriptsDialog.DoModal(this);
    level.isModified = true;
    emit stateChanged();
}
