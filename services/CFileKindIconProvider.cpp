/*
 * Sorts an entry by two tests in a fixed order, drive root first and folder second, and treats the
 * rest as files.
 */
#include "services/CFileKindIconProvider.h"

#include <QCoreApplication>

namespace {
const char* const kContext = "QAbstractFileIconProvider"; // Qt's own translations
} // namespace

QIcon CFileKindIconProvider::icon(const QFileInfo& info) const {
    // A root is a directory too, so this test must come before isDir().
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString CFileKindIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QCoreApplication::translate(kContext, "Drive");
    if (info.isDir())
        return QCoreApplication::translate(kContext, "Folder");
    // Only the part after the last dot counts: a.tar.gz gives "gz File".
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return QCoreApplication::translate(kContext, "File");
    return QCoreApplication::translate(kContext, "%1 File").arg(suffix);
}
