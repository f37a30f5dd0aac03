#pragma once
// Registers the game view's rows and children that this family's windows
// fill: the chat window, the friends list and the server's announcement and vote windows.

void ChatRegisterRows();
