#pragma once
// Deployment settings: the keys and addresses a deployment points the
// client at, read at start-up from the settings file beside the program
// ("Zv.settings"). Absent keys keep the program's built-in values.
//
// The file is UTF-8 text, one setting per line:
//
//   zv-settings 1                  first line: the format and its version
//   # a comment                    blank lines and lines starting with # are skipped
//   file.3 = 127.0.0.4:40112       key = value (spaces around both trimmed)
//
// Keys are lower-case letters, digits and dots; a later line replaces an
// earlier one. The keys the program reads are listed in README.md.

#include <cstdint>

constexpr uint32_t CFG_SETTINGS_VERSION = 1;

// Replaces the settings with those of the text; false (and the settings
// empty) when the first line is not a known version or a line is malformed,
// with the line number in *badLine (1-based).
bool CfgSettingsLoadText(const char* text, uint32_t size, uint32_t* badLine);
// Reads the file (UTF-8); false when it is absent or malformed (logged).
bool CfgSettingsLoadFile(const char16_t* path);
// The value of a key, or null when the settings do not have it.
const char* CfgSettingsGet(const char* key);
void CfgSettingsShutdown();
