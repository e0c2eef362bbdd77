#pragma once

#include "dialogs/CDialog.h"
#include "level/LevelData.h"
#include "services/CFileDialog.h"

#include <QString>

// New Level (template 130): the parameters New uses. No command shows it and
// its template disables every input, so the values keep their defaults.
class CNewLevelDlg : public CDialog {
public:
    static constexpr int kTemplate = 130;
    static constexpr int kTileMapEdit = 1000;
    static constexpr int kBrowseButton = 1001;
    static constexpr int kWidthEdit = 1003;
    static constexpr int kHeightEdit = 1004;

    CNewLevelDlg();

    int height = 32;
    QString tileMapPath = QStringLiteral("tilemap.bmp");
    int width = 32;
    CFileDialog browseDialog;

    // The parameters as New takes them.
    NewLevelParameters Parameters() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnCreateControls() override;
    void OnBrowse();
};
