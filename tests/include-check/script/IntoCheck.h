#pragma once

// Scripts below the check: the include check must refuse the second and
// take the first.
#include "level/LevelData.h"
#include "check/Validator.h"
