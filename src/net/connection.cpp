#include "net/connection.h"

Connection Connections[MaxConnections] = {};
int ConnectionCount = 0;
