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
    parameters.tileMapPath = QFile::encodeName(tileMapPath).toStdString();
    return parameters;
}

void CNewLevelDlg::DoDataExchange(CDataExchange& dx) {
    dx.Text(1004, height);
    dx.MinMaxInt(1004, height, kMinSize, kMaxSize);
    dx.Text(1000, tileMapPath);
    dx.Text(1003, width);
    dx.MinMaxInt(1003, width, kMinSize, kMaxSize);
}

void CNewLevelDlg::OnCreateControls() {
    if (auto* browse = qobject_cast<QPushButton*>(GetDlgItem(1001)))
        QObject::connect(browse, &QPushButton::clicked, window(), [this] { OnBrowse(); });
}

void CNewLevelDlg::OnBrowse() {
    browseDialog.SetOwner(window());
    if (browseDialog.DoModal()) {
        tileMapPath = browseDialog.GetPathName();
        UpdateData(false);
    }
}
