#pragma once

// The picture stands beside the document, which tesselc never links: the
// include check must refuse this one.
#include "document/LevelDocument.h"
