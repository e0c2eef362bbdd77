#pragma once

#include <QFileIconProvider>

// Icons and type names for the file dialogs from what an entry is (drive,
// folder, file) and its name alone. Qt's own provider opens files to guess
// their type from the content, which blocks for ever on a FIFO without a
// writer or a file such as /proc/kmsg, on the dialog's thread; this one never
// opens or reads an entry.
class CFileKindIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
