#pragma once

#include <functional>
#include <map>
#include <vector>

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

// One command of a target: its id, the rule that answers its enabling
// request (the request arrives enabled and unchecked) and its handler.
struct CCommandEntry {
    using Rule = std::function<void(CCmdUI&)>;
    using Condition = std::function<bool()>;

    int id = 0;
    Rule rule;
    std::function<void()> handler;

    // Always enabled, no check mark.
    static Rule Always() { return {}; }
    // Enabled while the condition holds.
    static Rule EnabledWhile(Condition enabled);
    // A check mark that shows the state; enabled while the condition holds,
    // or always without one.
    static Rule Checked(Condition checked, Condition enabled = {});
};

// A target answers from its command table: adding a command is one entry
// (and its texts in the resources). The handler of a command whose rule
// disables it is never called.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Carries out the command; returns false when this target does not handle it.
    virtual bool OnCommand(int id);
    // Answers the enabling request; returns false when this target does not handle it.
    virtual bool OnUpdateCommand(CCmdUI& ui);

protected:
    // Replaces the table; each id appears once.
    void SetCommands(std::vector<CCommandEntry> entries);

private:
    const CCommandEntry* Find(int id) const;

    std::map<int, CCommandEntry> commands;
};
