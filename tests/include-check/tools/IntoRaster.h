#pragma once

// The tools stand beside the picture: the include check must refuse the
// second include and take the first.
#include "document/LevelDocument.h"
#include "raster/MapRaster.h"
