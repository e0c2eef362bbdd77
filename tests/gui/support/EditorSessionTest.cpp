/*
 * Holds one EditorSession per test together with plain pointers into it, so folder, frame and view
 * are valid just between StartSession and EndSession.
 */
#include "EditorSessionTest.h"

#include "view/CLevelView.h"

#include <QTest>

namespace shelltest {

EditorSessionTest::EditorSessionTest(int tiles) : tileCount(tiles) {}

void EditorSessionTest::StartSession() {
    session = std::make_unique<EditorSession>(tileCount);
    folder = &session->folder;
    frame = session->frame;
    view = session->view;
}

void EditorSessionTest::EndSession() {
    session.reset();
    folder = nullptr;
    frame = nullptr;
    view = nullptr;
}

// With 16 x 16 pixel cells and no scroll, cell (2, 1) is (40, 24) from the client corner: 2 * 16 +
// 8 across and 1 * 16 + 8 down.
QPoint EditorSessionTest::CellPoint(int column, int row) const {
    return view->ClientRect().topLeft() +
           QPoint(column * view->CellWidth() + view->CellWidth() / 2 - view->ScrollX(),
                  row * view->CellHeight() + view->CellHeight() / 2 - view->ScrollY());
}

void EditorSessionTest::SelectTile(CTilePalette& palette, int tile) {
    QTest::mouseClick(&palette, Qt::LeftButton, {},
                      CTilePalette::TilePosition(tile) + QPoint(3, 3));
    QCOMPARE(palette.selected, tile);
}

} // namespace shelltest
