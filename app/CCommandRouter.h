#pragma once

#include "services/CCommandTarget.h"

#include <vector>

// Offers commands and enabling requests to a chain of targets in order (the
// view, the frame, the application); the first target that handles an id
// decides. The targets are not owned.
class CCommandRouter {
public:
    void SetTargets(std::vector<CCommandTarget*> chain) { targets = std::move(chain); }

    // The state of id as the chain answers it; enabled and unchecked when no
    // target handles it.
    CCmdUI Update(int id) const;

    // Carries out id unless its enabling request disables it. True when a
    // target carried it out; false when it was disabled or nobody handles it.
    bool Execute(int id) const;

private:
    std::vector<CCommandTarget*> targets;
};
