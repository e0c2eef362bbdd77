#pragma once

// A render header may use Qt Gui and raster/, never the editor's view.
#include "raster/MapRaster.h"
#include <QPainter>
#include "view/TileStrip.h"
