#include "platform/instance_link.h"

// Until the per-user socket exists no running copy ever answers.
int SendToRunningCopy(const char*, char* answer, int answerSize) {
  if (answer && answerSize > 0) answer[0] = 0;
  return 0;
}
