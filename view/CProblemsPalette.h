#pragma once

#include "check/ProblemList.h"
#include "view/CToolWindow.h"

#include <vector>

class QLabel;
class QListView;
class QStringListModel;

// The floating tool window "Problems", like the tile palettes: one row per
// problem of the level check, reading as its line of the report, and above
// them a note when the report file could not be written. Activating a row
// (double-click, Enter) asks for its place.
class CProblemsPalette : public CToolWindow {
    Q_OBJECT
public:
    CProblemsPalette();
    ~CProblemsPalette() override;

    void SetProblems(std::vector<Problem> problems);
    const std::vector<Problem>& Problems() const { return shown; }
    // A note above the rows; "" hides it.
    void SetNote(const QString& note);
    QString Note() const;
    QListView* List() const { return list; }
    // Activates row as a double-click does.
    void ActivateRow(int row);

signals:
    void problemActivated(const Problem& problem);

private:
    std::vector<Problem> shown;
    QLabel* note;
    QListView* list;
    QStringListModel* model;
};
