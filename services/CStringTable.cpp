/*
 * Loads the embedded JSON string table into a hash on the first look-up and answers all later ones
 * from memory. Prompt and Tooltip split one stored text at its first line break.
 */
#include "services/CStringTable.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

// The resources live in a static library, so they are registered by hand
// before the first look-up.
static void InitTesselResources() {
    Q_INIT_RESOURCE(tessel);
}

namespace {

const QHash<int, QString>& Table() {
    static const QHash<int, QString> table = [] {
        InitTesselResources();
        QHash<int, QString> result;
        QFile file(QStringLiteral(":/res/strings.json"));
        // The empty table is kept after a failure, so every id then counts as unknown.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.insert(it.key().toInt(), it.value().toString());
        return result;
    }();
    return table;
}

} // namespace

QString CStringTable::Get(int id) {
    return Table().value(id);
}

// For "Open a file\nOpen", Prompt gives "Open a file" and Tooltip gives "Open".
QString CStringTable::Prompt(int id) {
    return Get(id).section(QLatin1Char('\n'), 0, 0);
}

QString CStringTable::Tooltip(int id) {
    const QString text = Get(id);
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    return br < 0 ? QString() : text.mid(br + 1);
}

bool CStringTable::Contains(int id) {
    return Table().contains(id);
}
