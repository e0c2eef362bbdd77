#include "tools/ToolTable.h"

#include "tools/PaintTool.h"

namespace {

template <typename T> std::unique_ptr<Tool> Make(ToolContext& context) {
    return std::make_unique<T>(context);
}

const ToolInfo kTools[] = {
    {ToolId::Paint, "Paint", Qt::Key_B, "", Make<PaintTool>},
};

} // namespace

std::span<const ToolInfo> ToolTable() {
    return kTools;
}

const ToolInfo& ToolInfoOf(ToolId id) {
    for (const ToolInfo& info : kTools)
        if (info.id == id)
            return info;
    return kTools[0];
}
