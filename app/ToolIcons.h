#pragma once

#include <QIcon>
#include <QString>

// The pictures of the Tools toolbar's buttons, drawn by the program: one
// for each tool of the table and each layer view, by name ("paint",
// "rectangle", "line", "select", "pick", "elements", "dim"). An unknown
// name gives an empty icon.
namespace ToolIcons {

QIcon Icon(const QString& name);

} // namespace ToolIcons
