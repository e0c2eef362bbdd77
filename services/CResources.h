#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// The program's resources other than the string table: menu 128, toolbar
// 128, accelerator table 128, icon 128 and the dialog templates, read once
// from the embedded res/menus.json and res/dialogs.json. A look-up of an id
// that the data does not hold gives an empty resource.

struct MenuItemResource {
    int id = 0;
    QString text;
    bool separator = false;
    bool checked = false;
    std::vector<MenuItemResource> items; // non-empty for a popup menu
};

struct ToolbarResource {
    QString bitmap;
    QSize buttonSize;
    std::vector<int> buttons; // command ids in order; 0 stands for a separator
};

struct AcceleratorResource {
    QKeySequence key;
    int id = 0;
};

struct DialogControlResource {
    QString kind; // defpushbutton, pushbutton, groupbox, edit, ltext, ctext,
                  // autocheckbox, combobox, icon
    int id = -1;
    QString text;
    QRect rect; // dialog units
    QStringList styles;
    QStringList items; // initial list of a combo box
    int icon = 0;

    bool HasStyle(const char* style) const { return styles.contains(QLatin1String(style)); }
};

struct DialogResource {
    int id = 0;
    QString caption;
    QString fontName;
    int pointSize = 8;
    QSize size;                                  // dialog units
    std::vector<DialogControlResource> controls; // template order, which is the tab order
};

class CResources {
public:
    static std::vector<MenuItemResource> Menu(int id);
    static ToolbarResource Toolbar(int id);
    static std::vector<AcceleratorResource> Accelerators(int id);
    static DialogResource Dialog(int id);
    // Every image of the icon (32 x 32 and 16 x 16 for icon 128).
    static QIcon Icon(int id);
    // The toolbar's images, cut from its bitmap, one per button.
    static std::vector<QPixmap> ToolbarImages(const ToolbarResource& toolbar);
};
