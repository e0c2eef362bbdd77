#pragma once

// Scripts below the check: the include check must refuse the first include
// and take the second.
#include "check/Validator.h"
#include "level/LevelData.h"
