#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <span>

class Tool;
class ToolContext;

// The tools of the map, by id. Paint is the map's own mouse model and the
// default tool.
enum class ToolId { Paint, Rectangle, Line, Select, Pick };

// One row of the table: what a toolbar button and a key need, and how the
// tool is made. A new tool is one row and one class.
struct ToolInfo {
    ToolId id;
    // The name a button's tooltip shows.
    const char* name;
    // The plain key that chooses the tool.
    Qt::Key key;
    // The name of the picture its button shows (drawn by the toolbar).
    const char* icon;
    std::unique_ptr<Tool> (*make)(ToolContext& context);
};

// Every tool, the default one first.
std::span<const ToolInfo> ToolTable();
// The row of id; every id has one.
const ToolInfo& ToolInfoOf(ToolId id);
