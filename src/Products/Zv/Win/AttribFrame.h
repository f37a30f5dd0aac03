#pragma once
// The attributes window ("Attributes", window table row 8): the controlled
// character's name, professions, portrait doll, experience and level, and the factions,
// titles and general pages. The page last chosen is kept for the whole run.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

enum : uint32_t {
    ATTRIB_CHILD_STATS = 0,
    ATTRIB_CHILD_PORTRAIT = 1,
    ATTRIB_CHILD_PAGES = 2,
    ATTRIB_CHILD_NAME = 3,
    ATTRIB_CHILD_PROFESSIONS = 4,
};
// Page ids of the page control.
enum : uint32_t {
    ATTRIB_PAGE_GENERAL = 0,
    ATTRIB_PAGE_FACTIONS = 1,
    ATTRIB_PAGE_TITLES = 2,
};
// Children of the experience panel and of the general page.
enum : uint32_t {
    ATTRIB_STATS_BAR = 0,
    ATTRIB_STATS_LEVEL = 1,
    ATTRIB_STATS_SKILLS = 2,
    ATTRIB_GENERAL_ACCOUNT = 1,
    ATTRIB_GENERAL_NOTICE = 2,
    ATTRIB_GENERAL_POINTS = 4,
};
constexpr uint32_t ATTRIB_WINDOW_ROW = GM_ROW_ATTRIBUTES;

uint32_t AttribFrameProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribStatsProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribGeneralProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribPointsProc(FrameMsg* msg, FrWord w, FrWord l);
// The page the window shows when it is next created.
uint32_t AttribFrameGetRememberedPage();
// The professions line of an agent: text 767 with both names, the primary's
// name alone, or null without professions.
EncodedText AttribFrameProfessionsText(uint32_t agentId);
