#pragma once
// The account's template store: skill and equipment templates saved as one
// code per ".txt" file under "Templates\Skills" and "Templates\Equipment" of
// the user folder, with sub-folders. A kind's scan reads its folder tree once
// into folder and entry records (ids are small integers from 1, reused after
// removal); saving, renaming and deleting keep the records and the files in
// step and announce each change. Files are reached only through File.h.

#include <cstdint>

enum : uint32_t {
    ACCT_EVENT_TEMPLATE_ADDED = 0x10000002,    // entry id
    ACCT_EVENT_TEMPLATE_REMOVED = 0x10000003,  // entry id
    ACCT_EVENT_TEMPLATE_SCANNED = 0x10000004,  // kind
    ACCT_EVENT_TEMPLATE_CHANGED = 0x10000005,  // entry id
};

// Status words of the store's calls (the caller presets 3).
enum : uint32_t {
    ACCT_TEMPLATE_STATUS_BAD_CODE = 0,  // the file holds no code of the kind
    ACCT_TEMPLATE_STATUS_BAD_NAME = 1,  // nothing usable is left of the name
    ACCT_TEMPLATE_STATUS_FILE = 2,      // the file cannot be read, written or deleted
    ACCT_TEMPLATE_STATUS_PENDING = 3,
};

constexpr uint32_t ACCT_TEMPLATE_PATH_CHARS = 260;

// The user folder that holds "Templates" (set at start-up; tests point it at
// a temporary folder). Forgets every record of both kinds.
void AcctCliTemplateSetUserDir(const char16_t* folder);
void AcctCliTemplateShutdown();

// Reads the kind's folder (0 skills, 1 equipment) once; later calls do
// nothing until AcctCliTemplateReset.
void AcctCliTemplateScan(uint32_t kind);
void AcctCliTemplateReset(uint32_t kind);
uint32_t AcctCliTemplateIsScanned(uint32_t kind);

// Steps through the folders (entries) directly in the folder path ("" for
// the kind's folder, else "\A\B"): *id from 0 becomes the next id; returns
// 0 and sets *id to 0 when there is none.
uint32_t AcctCliTemplateNextFolder(uint32_t kind, const char16_t* folderPath, uint32_t* folderId);
uint32_t AcctCliTemplateNextFile(uint32_t kind, const char16_t* folderPath, uint32_t* entryId);
// The folder's path relative to the kind's folder, "\A\B" (empty when unknown).
const char16_t* AcctCliTemplateFolderPath(uint32_t folderId);

// The kind's folder as a full path (out holds ACCT_TEMPLATE_PATH_CHARS).
void AcctCliTemplateDir(uint32_t kind, uint32_t storage, char16_t* out);
// The entry's display name: its last path component without ".txt".
const char16_t* AcctCliTemplateName(uint32_t entryId);
uint32_t AcctCliTemplateType(uint32_t entryId);
uint32_t AcctCliTemplateStorage(uint32_t entryId);

// Reads the entry's template (35 / 50 words): 1, or 0 with *status 2 (file
// unreadable) or 0 (no code of the kind) and the template zeroed.
uint32_t AcctCliTemplateGetSkills(uint32_t entryId, uint32_t* skillTemplate, uint32_t* status);
uint32_t AcctCliTemplateGetEquip(uint32_t entryId, uint32_t* equipTemplate, uint32_t* status);

// Writes the template's code to the relative path (folders with "\", no
// extension), creating folders and overwriting: 1, or 0 with *status 1 (bad
// name) or 2 (cannot write).
uint32_t AcctCliTemplateSaveSkills(uint32_t storage, const char16_t* path,
                                   const uint32_t* skillTemplate, uint32_t* status);
uint32_t AcctCliTemplateSaveEquip(uint32_t storage, const char16_t* path,
                                  const uint32_t* equipTemplate, uint32_t* status);
// Saves the entry under a new path that must not exist yet, then deletes the
// old file: 1, or 0 with *status 1 (bad name) or 2 (exists or cannot write).
uint32_t AcctCliTemplateRename(uint32_t entryId, const char16_t* path, uint32_t* status);
// Deletes the entry's file and record: 1, or 0 with *status 2.
uint32_t AcctCliTemplateDelete(uint32_t entryId, uint32_t* status);

// The relative path (no extension) that a typed name is stored under: the
// cleaned name, empty components dropped; false when nothing usable is left,
// a component is a device name or the result does not fit.
bool AcctCliTemplateCleanPath(const char16_t* name, char16_t* out, uint32_t n);
