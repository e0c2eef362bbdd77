/*
 * Maps each ToolId to its name, key and maker in one static array, which ToolTable exposes as a
 * view without copying.
 */
#include "tools/ToolTable.h"

#include "tools/LineTool.h"
#include "tools/PaintTool.h"
#include "tools/PickTool.h"
#include "tools/RectangleTool.h"
#include "tools/SelectTool.h"

namespace {

// Gives each tool class a function of the same signature, so the rows can store it.
template <typename T> std::unique_ptr<Tool> Make(ToolContext& context) {
    return std::make_unique<T>(context);
}

const ToolInfo kTools[] = {
    {ToolId::Paint, "Paint", Qt::Key_B, "paint", Make<PaintTool>},
    {ToolId::Rectangle, "Rectangle", Qt::Key_R, "rectangle", Make<RectangleTool>},
    {ToolId::Line, "Line", Qt::Key_L, "line", Make<LineTool>},
    {ToolId::Select, "Select", Qt::Key_S, "select", Make<SelectTool>},
    {ToolId::Pick, "Pick", Qt::Key_I, "pick", Make<PickTool>},
};

} // namespace

std::span<const ToolInfo> ToolTable() {
    return kTools;
}

const ToolInfo& ToolInfoOf(ToolId id) {
    for (const ToolInfo& info : kTools)
        if (info.id == id)
            return info;
    // An id with no row gets the first one, Paint, because the reference has to name something.
    return kTools[0];
}
