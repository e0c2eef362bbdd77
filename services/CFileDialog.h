#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The open and save file dialogs. Filters are given in the resource form
// "Name (*.ext)|*.ext|All Files (*.*)|*.*||". The dialog never changes the
// process's current folder. Tests install a responder that plays the user:
// it sees the request and returns the typed file name, or nothing for Cancel.
class CFileDialog {
public:
    enum Flags : unsigned {
        OverwritePrompt = 0x2,
        HideReadOnly = 0x4,
        NoChangeDir = 0x8,
        FileMustExist = 0x1000,
    };

    // The level, bitmap and source filters the editor uses.
    static const char* const kLevelFilter;
    static const char* const kBitmapFilter;
    static const char* const kSourceFilter;

    CFileDialog(bool openDialog, QString defaultExtension, QString initialName, unsigned flags,
                QString filter, QWidget* owner = nullptr);

    // Shows the dialog; true when it was closed with OK, and then the chosen
    // path is available. A name typed without an extension gets the default one.
    bool DoModal();
    // The full path of the chosen file.
    QString GetPathName() const { return pathName; }
    // The last component of the chosen path, with its extension.
    QString GetFileName() const;

    bool isOpenDialog() const { return openDialog; }
    const QString& defaultExtension() const { return extension; }
    const QString& initialName() const { return initial; }
    unsigned flags() const { return dialogFlags; }
    const QString& filter() const { return filterText; }
    QWidget* owner() const { return ownerWidget; }
    void SetOwner(QWidget* owner) { ownerWidget = owner; }

    // The filter as name filters of the platform dialog, in order.
    static QStringList NameFilters(const QString& filter);
    // The absolute path for a typed name: resolved against folder, with
    // ".extension" appended when the name's last component has no extension.
    static QString CompletePath(const QString& typed, const QString& folder,
                                const QString& extension);

    using Responder = std::function<std::optional<QString>(const CFileDialog& request)>;
    // Replaces the real dialog; an empty responder restores it.
    static void SetResponder(Responder responder);

private:
    std::optional<QString> RunPlatformDialog() const;
    QString StartFolder() const;

    bool openDialog;
    QString extension;
    QString initial;
    unsigned dialogFlags;
    QString filterText;
    QWidget* ownerWidget;
    QString pathName;
};
