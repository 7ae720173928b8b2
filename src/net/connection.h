// The players' connections of an online game (least form: the table is empty
// until the network session fills it).
#pragma once

enum { MaxConnections = 24 };

struct Connection {
  char Name[32];      // player name (24 bytes, markup) followed by the number plate (8)
  char UserName[24];  // the master-server user name
};

extern Connection Connections[MaxConnections];
extern int ConnectionCount;  // connections in use, packed from index 0
