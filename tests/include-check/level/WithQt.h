#pragma once

// A core header that uses Qt: the include check must refuse it.
#include <QString>
