#pragma once

// A raster header that reaches for the widgets: the include check must
// refuse the second include and take the first.
#include <QImage>
#include <QWidget>
