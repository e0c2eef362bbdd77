#include "EditorSessionTest.h"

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

} // namespace shelltest
