#pragma once
// The network diagnostic's window (Windows builds): runs the diagnostic in a
// small modal dialog and, when the player chose "View results", opens the
// report with the shell. The program's "diag" option and the login dialog
// start it with the user folder's DiagGetLogName() as the log path.

// Runs the window modally; returns when it closes.
void DiagRunDialog(const char16_t* logPath);
