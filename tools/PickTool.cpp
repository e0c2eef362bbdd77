/*
 * Reads one cell of the open level and offers its values to the palettes through ToolState. Press
 * only sorts the buttons; PickCell is static, so it can also serve a caller that has no PickTool.
 */
#include "tools/PickTool.h"

#include "document/LevelDocument.h"
#include "tools/ToolContext.h"

void PickTool::Press(const ToolEvent& event) {
    if (event.onMap && (event.button == Qt::LeftButton || event.button == Qt::RightButton))
        PickCell(context, event.column, event.row, event.button == Qt::LeftButton,
                 event.button == Qt::RightButton);
}

QString PickTool::StatusText() const {
    return QStringLiteral("Click to take a cell's background tile, with the right button its "
                          "element");
}

void PickTool::PickCell(ToolContext& context, int column, int row, bool tile, bool element) {
    const LevelData& level = context.Document().Level();
    // The bounds are checked here because the arrays are indexed directly, column first.
    if (!level.isOpen || column < 0 || column >= level.width || row < 0 || row >= level.height)
        return;
    ToolState& state = context.State();
    QStringList missing;
    if (tile) {
        const std::uint8_t value = level.background[column][row];
        if (!state.PickTile(value))
            missing << QStringLiteral("tile %1 is not in the background palette").arg(value);
    }
    if (element) {
        const std::uint8_t value = level.foreground[column][row];
        if (!state.PickElement(value))
            missing << QStringLiteral("element %1 is not in the foreground palette").arg(value);
    }
    // Both failures share one message: tile 5 and element 9 give "Tile 5 is ...; element 9 is
    // ...", with only the first letter raised.
    if (!missing.isEmpty()) {
        QString text = missing.join(QStringLiteral("; "));
        text[0] = text[0].toUpper();
        state.Say(text);
    }
}
