/*
 * Looks up menus, toolbars, accelerators, dialogs and icons by number in two embedded JSON files
 * and converts the entries into plain structs. Each file is parsed on the first look-up that needs
 * it and then kept for the life of the process, and icon images are kept in the same way. Missing
 * or mistyped values fall through Qt's JSON defaults to zeros, empty strings and empty lists, so
 * the look-ups report no errors. Toolbar pictures take a second step: the caller passes the result
 * of Toolbar to ToolbarImages.
 */
#include "services/CResources.h"

#include "services/ImageFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

// The resources live in a static library, so they are registered by hand
// before the first look-up (registering twice is harmless).
static void InitTesselResources() {
    // The macro declares an external function and so must be expanded outside any namespace, which
    // is why this function is not in the unnamed one below.
    Q_INIT_RESOURCE(tessel);
}

namespace {

// The image format of a resource file, from its name's extension.
const char* FormatOf(const QString& file) {
    // Any name that does not end in .bmp is read as PNG. The result is a string literal, so the
    // pointer stays valid.
    return file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? "bmp" : "png";
}

QJsonObject ReadJson(const QString& path) {
    InitTesselResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that does not parse gives a null document and thus an empty object, the same result as
    // a file that cannot be opened.
    return QJsonDocument::fromJson(file.readAll()).object();
}

const QJsonObject& MenuData() {
    // Initialised once, on the first call. An empty result from a failed read is kept as well and
    // not tried again.
    static const QJsonObject data = ReadJson(QStringLiteral(":/res/menus.json"));
    return data;
}

const QJsonObject& DialogData() {
    static const QJsonObject data = ReadJson(QStringLiteral(":/res/dialogs.json"));
    return data;
}

// JSON keys are strings, so id 128 is looked up as "128". A missing section or id gives an
// undefined value, which the callers' toArray() or toObject() turns into an empty one.
QJsonValue Section(const QJsonObject& data, const char* section, int id) {
    return data.value(QLatin1String(section)).toObject().value(QString::number(id));
}

std::vector<MenuItemResource> ReadMenuItems(const QJsonArray& array) {
    std::vector<MenuItemResource> items;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        MenuItemResource item;
        item.id = object.value(QLatin1String("id")).toInt();
        item.text = object.value(QLatin1String("text")).toString();
        item.separator = object.value(QLatin1String("separator")).toBool();
        item.checked = object.value(QLatin1String("checked")).toBool();
        // Submenus nest to any depth. An item without "items" yields an empty array, which ends
        // the recursion.
        item.items = ReadMenuItems(object.value(QLatin1String("items")).toArray());
        items.push_back(std::move(item));
    }
    return items;
}

QStringList ReadStrings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& entry : value.toArray())
        list.append(entry.toString());
    return list;
}

QRect ReadRect(const QJsonValue& value) {
    const QJsonArray r = value.toArray();
    // The order is x, y, width, height. Reading past the end of a short array gives an undefined
    // value, so the missing numbers become 0.
    return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
}

} // namespace

std::vector<MenuItemResource> CResources::Menu(int id) {
    return ReadMenuItems(Section(MenuData(), "menus", id).toArray());
}

ToolbarResource CResources::Toolbar(int id) {
    const QJsonObject object = Section(MenuData(), "toolbars", id).toObject();
    ToolbarResource toolbar;
    toolbar.bitmap = object.value(QLatin1String("bitmap")).toString();
    toolbar.buttonSize = QSize(object.value(QLatin1String("buttonWidth")).toInt(),
                               object.value(QLatin1String("buttonHeight")).toInt());
    // An entry that is not a number turns into 0 and so reads as a separator.
    for (const QJsonValue& button : object.value(QLatin1String("buttons")).toArray())
        toolbar.buttons.push_back(button.toInt());
    return toolbar;
}

std::vector<AcceleratorResource> CResources::Accelerators(int id) {
    std::vector<AcceleratorResource> table;
    for (const QJsonValue& value : Section(MenuData(), "accelerators", id).toArray()) {
        const QJsonObject object = value.toObject();
        // Portable text keeps key names such as "Ctrl+S" independent of the user's language and
        // platform.
        table.push_back({QKeySequence(object.value(QLatin1String("key")).toString(),
                                      QKeySequence::PortableText),
                         object.value(QLatin1String("id")).toInt()});
    }
    return table;
}

DialogResource CResources::Dialog(int id) {
    const QJsonObject object = DialogData().value(QString::number(id)).toObject();
    DialogResource dialog;
    // The id is set only after this test, so a caller can recognise an unknown dialog by its id of
    // 0.
    if (object.isEmpty())
        return dialog;
    dialog.id = id;
    dialog.caption = object.value(QLatin1String("caption")).toString();
    dialog.fontName = object.value(QLatin1String("font")).toString();
    dialog.pointSize = object.value(QLatin1String("pointSize")).toInt(8);
    const QJsonArray size = object.value(QLatin1String("size")).toArray();
    dialog.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    for (const QJsonValue& value : object.value(QLatin1String("controls")).toArray()) {
        const QJsonObject c = value.toObject();
        DialogControlResource control;
        control.kind = c.value(QLatin1String("kind")).toString();
        // Controls without an id get -1, which keeps them distinct from a control numbered 0.
        control.id = c.value(QLatin1String("id")).toInt(-1);
        control.text = c.value(QLatin1String("text")).toString();
        control.rect = ReadRect(c.value(QLatin1String("rect")));
        control.styles = ReadStrings(c.value(QLatin1String("styles")));
        control.items = ReadStrings(c.value(QLatin1String("items")));
        control.icon = c.value(QLatin1String("icon")).toInt();
        dialog.controls.push_back(std::move(control));
    }
    return dialog;
}

QIcon CResources::Icon(int id) {
    // Decoded once: the application and its frame both show icon 128. Kept
    // as images, which unlike pixmaps may outlive the application.
    static std::map<int, std::vector<QImage>> decoded;
    auto it = decoded.find(id);
    if (it == decoded.end()) {
        std::vector<QImage> images;
        for (const QString& file : ReadStrings(Section(MenuData(), "icons", id)))
            images.push_back(ReadImageFile(file, FormatOf(file)));
        // An id without images is stored too, as an empty list, so the next call skips the search
        // and again returns a null icon.
        it = decoded.emplace(id, std::move(images)).first;
    }
    QIcon icon;
    // Pixmaps are made afresh on each call, so a GUI application must exist by then. An image that
    // could not be read becomes a null pixmap, which QIcon ignores.
    for (const QImage& image : it->second)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

std::vector<QPixmap> CResources::ToolbarImages(const ToolbarResource& toolbar) {
    std::vector<QPixmap> images;
    const QPixmap bitmap =
        QPixmap::fromImage(ReadImageFile(toolbar.bitmap, FormatOf(toolbar.bitmap)));
    const int width = toolbar.buttonSize.width();
    // A width of 0 would keep the loop below from ever advancing.
    if (bitmap.isNull() || width <= 0)
        return images;
    // The count follows from the bitmap's width, not from toolbar.buttons. With buttons 16 wide
    // and a bitmap of 50, x takes 0, 16 and 32; at 48 a full button no longer fits, and the last 2
    // columns are dropped.
    for (int x = 0; x + width <= bitmap.width(); x += width)
        images.push_back(bitmap.copy(x, 0, width, toolbar.buttonSize.height()));
    return images;
}
