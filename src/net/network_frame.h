// What the game frame asks of the network in an online session.
#pragma once

// Before the steps: the game connections polled, the block sent when due,
// the guest's watch over its host (a lost host ends the session), the
// datagrams received and relayed.
void NetworkFrameStart(int sendPending);
// After the steps: this computer's car states, then the lag watch.
void NetworkFrameEnd();
