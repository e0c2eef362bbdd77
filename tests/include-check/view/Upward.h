#pragma once

// A view header that reaches up into the application: the include check
// must refuse it.
#include "app/CMainFrame.h"
