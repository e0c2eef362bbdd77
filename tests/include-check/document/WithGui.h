#pragma once

// The document on Qt Core alone: the include check must refuse the second
// include and take the first and the core.
#include <QObject>
#include <QImage>
#include "check/Validator.h"
