#pragma once

// The level below the scripts: the include check must refuse this one.
#include "script/ScriptParser.h"
