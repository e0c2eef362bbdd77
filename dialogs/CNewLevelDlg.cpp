/*
 * Moves a new level's size and tile map path between members and controls, and hands them on as
 * one parameter struct. A path picked in the file dialog goes into the member first and from there
 * to the edit box.
 */
#include "dialogs/CNewLevelDlg.h"

#include "dialogs/CDataExchange.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>

namespace {
constexpr int kMinSize = 1;
constexpr int kMaxSize = 1024;
} // namespace

CNewLevelDlg::CNewLevelDlg()
    : CDialog(kTemplate),
      browseDialog(true, QStringLiteral("bmp"), QStringLiteral("tilemap.bmp"),
                   CFileDialog::HideReadOnly, QString::fromLatin1(CFileDialog::kBitmapFilter)) {}

NewLevelParameters CNewLevelDlg::Parameters() const {
    NewLevelParameters parameters;
    parameters.width = width;
    parameters.height = height;
    // The path leaves as bytes in the encoding the platform uses for file names.
    parameters.tileMapPath = QFile::encodeName(tileMapPath).toStdString();
    return parameters;
}

void CNewLevelDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(kHeightEdit, height);
    dx.MinMaxInt(kHeightEdit, height, kMinSize, kMaxSize);
    dx.Text(kTileMapEdit, tileMapPath);
    dx.Text(kWidthEdit, width);
    dx.MinMaxInt(kWidthEdit, width, kMinSize, kMaxSize);
}

void CNewLevelDlg::OnCreateControls() {
    // With the window as context object the connection ends when the window does, so each run of
    // the dialog connects anew.
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(kBrowseButton)))
        QObject::connect(browse, &QPushButton::clicked, window(), [this] { OnBrowse(); });
}

void CNewLevelDlg::OnBrowse() {
    browseDialog.SetOwner(window());
    if (browseDialog.DoModal()) {
        tileMapPath = browseDialog.GetPathName();
        UpdateData(false);
    }
}
