#include "services/LongWork.h"

#include <QCursor>
#include <QGuiApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

LongWork::LongWork() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

LongWork::~LongWork() {
    QGuiApplication::restoreOverrideCursor();
#if defined(__GLIBC__)
    // Large blocks freed during the work raise glibc's thresholds, so the
    // heap would keep their memory; hand what is free back now.
    (void)malloc_trim(0);
#endif
}
