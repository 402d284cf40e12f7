/*
 * Each task becomes one queued call, run in posting order.
 */
#include "widgets/QtOwnerThread.h"

namespace lw::widgets {

void QtOwnerThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

}  // namespace lw::widgets
