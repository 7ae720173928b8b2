/*
 * Stores the connection table and clears its markers, unused entries included.
 */
#include "net/connection.h"

Connection Connections[MaxConnections] = {};
int ConnectionCount = 0;
int OwnConnIndex = 0;

void ClearConnMarks() {
  for (Connection& c : Connections) c.Marked = 0;
}
