/*
 * Runs a callback with one integer on a joinable pthread and returns a heap handle, which the join
 * call waits on and then frees.
 */
#include "platform/worker_thread.h"

#include <pthread.h>

// Worker threads run with a stack of 1 MB (the connect threads need little).
enum { WorkerStackBytes = 1 << 20 };

struct WorkerThread {
  pthread_t Thread;
  void (*Body)(int);
  int Arg;
};

namespace {

void* Run(void* p) {
  WorkerThread* w = static_cast<WorkerThread*>(p);
  w->Body(w->Arg);
  return nullptr;
}

}  // namespace

WorkerThread* StartWorkerThread(void (*body)(int), int arg) {
  WorkerThread* w = new WorkerThread{{}, body, arg};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete w;
    return nullptr;
  }
  pthread_attr_setstacksize(&attributes, WorkerStackBytes);
  // Run reads Body and Arg from the handle, so it must stay allocated until the thread has been
  // joined.
  const int r = pthread_create(&w->Thread, &attributes, Run, w);
  pthread_attr_destroy(&attributes);
  if (r != 0) {
    delete w;
    return nullptr;
  }
  return w;
}

void JoinWorkerThread(WorkerThread* w) {
  if (!w) return;
  pthread_join(w->Thread, nullptr);
  delete w;
}
