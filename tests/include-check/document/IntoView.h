#pragma once

// The document knows no view: the include check must refuse this one.
#include "view/CLevelView.h"
