#pragma once

// The document on Qt Core alone: the include check must take the core and
// Qt Core, and refuse Qt Gui.
#include "check/Validator.h"

#include <QImage>
#include <QObject>
