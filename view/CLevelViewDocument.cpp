#include "view/CLevelView.h"

bool CLevelView::OnDocumentCommand(int) {
    return false;
}

bool CLevelView::OnUpdateDocumentCommand(CCmdUI&) {
    return false;
}
