/*
 * Shows problems as rows of text and turns an activated row back into the Problem behind it.
 * SetProblems replaces the vector and the model's strings together, in the same order, so a row
 * number is also an index into shown.
 */
#include "view/CProblemsPalette.h"

#include "level/Windows1252.h"

#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

CProblemsPalette::CProblemsPalette()
    : CToolWindow(QStringLiteral("Problems")), note(new QLabel(this)), list(new QListView(this)),
      model(new QStringListModel(this)) {
    setObjectName(QStringLiteral("problemsPalette"));
    note->setWordWrap(true);
    note->hide();
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true); // a long list stays quick
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(note);
    layout->addWidget(list);
    connect(list, &QListView::activated, this,
            [this](const QModelIndex& index) { ActivateRow(index.row()); });
    resize(420, 220);
}

CProblemsPalette::~CProblemsPalette() = default;

void CProblemsPalette::SetProblems(std::vector<Problem> problems) {
    shown = std::move(problems);
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(shown.size()));
    for (const Problem& problem : shown)
        rows.append(QString::fromStdString(Windows1252::ToUtf8(problem.text)));
    model->setStringList(rows);
}

void CProblemsPalette::SetNote(const QString& text) {
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

// isVisible is also false while the window itself is hidden, so a note already set reads as empty
// until the palette is shown.
QString CProblemsPalette::Note() const {
    return note->isVisible() ? note->text() : QString();
}

// Ignores rows outside shown. The sign is tested before the cast, which would turn -1 into a huge
// index.
void CProblemsPalette::ActivateRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < shown.size())
        emit problemActivated(shown[static_cast<std::size_t>(row)]);
}
