#pragma once
// Outgoing definitions of the character client's hero, quest, skill and
// purchase requests (game protocol 0).

// Adds them to the game protocol; CharMsgRegister calls it.
void CharCliRequestsRegister();
