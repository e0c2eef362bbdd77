#pragma once

// Command routing: the main frame offers every command, and every enabling
// request, first to the view, then to itself, then to the application.
// A target returns true when it handles the id.

// The answer to an enabling request. A target that handles the id sets the
// state; an id nobody handles stays enabled and unchecked.
struct CCmdUI {
    int id = 0;
    bool enabled = true;
    bool checked = false;
    bool checkable = false;

    void Enable(bool on) { enabled = on; }
    void SetCheck(bool on) {
        checkable = true;
        checked = on;
    }
};

class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Carries out the command; returns false when this target does not handle it.
    virtual bool OnCommand(int id) = 0;
    // Answers the enabling request; returns false when this target does not handle it.
    virtual bool OnUpdateCommand(CCmdUI& ui) = 0;
};
