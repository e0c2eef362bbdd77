// The selection's commands: copy, cut, paste, erase, select all and
// Escape. The system clipboard carries both layers of a block as the cell
// type of its own and, for blocks up to a million cells, as text a person
// can read. It builds on the tool at work and the geometry.

#include "view/CLevelView.h"

#include "level/CellBlockCodec.h"
#include "tools/BlockEdits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {

const QString kCellsType = QString::fromLatin1(CellBlockCodec::kMimeType);

// The block on the clipboard: the cell type first, else the text; or why
// there is none.
CellBlockCodec::Decoded ClipboardBlock() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return {std::nullopt, "the clipboard is empty"};
    if (data->hasFormat(kCellsType)) {
        const QByteArray bytes = data->data(kCellsType);
        return CellBlockCodec::DecodeBinary(std::string_view(bytes.constData(), bytes.size()));
    }
    if (data->hasText()) {
        const QByteArray text = data->text().toUtf8();
        return CellBlockCodec::DecodeText(std::string_view(text.constData(), text.size()));
    }
    return {std::nullopt, "the clipboard holds neither cells nor text"};
}

} // namespace

void CLevelView::OnEditCopy() {
    const std::optional<CellRect> selection = Tools().Selection();
    if (!selection || !document.IsOpen())
        return;
    try {
        const CellBlock block = CellBlock::CopyOf(document.Level(), selection->x, selection->y,
                                                  selection->width, selection->height);
        const std::string binary = CellBlockCodec::EncodeBinary(block);
        auto* mime = new QMimeData;
        mime->setData(kCellsType, QByteArray(binary.data(), qsizetype(binary.size())));
        if (const std::optional<std::string> text = CellBlockCodec::EncodeText(block))
            mime->setText(QString::fromStdString(*text));
        QGuiApplication::clipboard()->setMimeData(mime);
    } catch (const std::bad_alloc&) {
        Tools().Say(QStringLiteral("Not enough memory to copy the selected cells"));
    }
}

void CLevelView::OnEditCut() {
    OnEditCopy();
    OnEditDelete();
}

void CLevelView::OnEditDelete() {
    const std::optional<CellRect> selection = Tools().Selection();
    if (!selection || !document.IsOpen() || IsDragging())
        return;
    if (auto step = BlockEdits::Erase(document.Level(), *selection))
        document.Apply(std::move(step), true);
}

CLevelView::Cell CLevelView::PasteCell() const {
    if (const std::optional<Cell> cell = PointerCell())
        return *cell;
    return {scrollX / cellWidth, scrollY / cellHeight};
}

void CLevelView::OnEditPaste() {
    if (!document.IsOpen() || IsDragging())
        return;
    CellBlockCodec::Decoded decoded = ClipboardBlock();
    if (!decoded.block) {
        Tools().Say(
            QStringLiteral("Nothing pasted: %1").arg(QString::fromStdString(decoded.reason)));
        return;
    }
    const Cell at = PasteCell();
    pasteTool.Begin(std::move(*decoded.block), at.column, at.row);
    emit toolChanged();
}

void CLevelView::OnSelectAll() {
    if (!document.IsOpen() || IsDragging() || document.Level().width == 0 ||
        document.Level().height == 0)
        return;
    pasteTool.Cancel(ToolEvent{});
    Tools().SetSelection(CellRect{0, 0, document.Level().width, document.Level().height});
}

void CLevelView::OnEscape() {
    if (pasteTool.IsActive()) {
        pasteTool.Cancel(ToolEvent{});
        emit toolChanged();
    } else if (toolContext.IsDragging()) {
        activeTool->Cancel(ToolEvent{});
    } else {
        Tools().SetSelection(std::nullopt);
    }
}
