#pragma once

// The rest of cli/ stays on the core: render's headers are for the program.
#include "render/Upward.h"
