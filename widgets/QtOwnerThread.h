#pragma once

#include <QObject>

#include "app/run/OwnerThread.h"

namespace lw::widgets {

/// The user-interface thread as the owner of the run's and the tools' tables: each posted task
/// becomes one queued call on the thread this object lives on, so it runs whole and in order.
/// The views over the tables gather the changes and repaint once per batch (TableModel).
/// Tasks still queued when the object goes away are dropped.
class QtOwnerThread : public QObject, public app::OwnerThread {
  Q_OBJECT

 public:
  explicit QtOwnerThread(QObject* parent = nullptr) : QObject(parent) {}
  void Post(std::function<void()> task) override;
};

}  // namespace lw::widgets
