#include "platform/worker_thread.h"

#include <system_error>
#include <thread>

struct WorkerThread {
  std::thread Thread;
};

WorkerThread* StartWorkerThread(void (*body)(int), int arg) {
  WorkerThread* w = new WorkerThread;
  try {
    w->Thread = std::thread(body, arg);
  } catch (const std::system_error&) {
    delete w;
    return nullptr;
  }
  return w;
}

void JoinWorkerThread(WorkerThread* w) {
  if (!w) return;
  if (w->Thread.joinable()) w->Thread.join();
  delete w;
}
