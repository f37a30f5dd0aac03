#pragma once
// Two windows the game server opens: the vote window "Vote" (window table
// row 56), which asks the player's answer about a named subject and sends it,
// and the announcement window "Announcement" (row 7), which shows a text the
// server announces.
//
//   const GmVoteRequest request{1, subject};   // the character client's record
//   GmViewWindowSet(view, GM_VOTE_WINDOW_ROW, true, reinterpret_cast<FrWord>(&request));

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmView.h"

constexpr uint32_t GM_VOTE_WINDOW_ROW = GM_VIEW_ROW_VOTE;
constexpr uint32_t GM_ANNOUNCEMENT_WINDOW_ROW = GM_VIEW_ROW_ANNOUNCEMENT;
constexpr uint32_t GM_VOTE_SUBJECT_CHARS = 32;  // the server's field; no terminator when full
constexpr uint32_t GM_VOTE_PREF = 29;           // number preference "Vote": the stored answer
constexpr uint32_t GM_VOTE_CHOICES = 6;

// Children of the vote window.
enum : uint32_t {
    GM_VOTE_CHILD_CANCEL = 6,
    GM_VOTE_CHILD_VOTE = 7,
    GM_VOTE_CHILD_IMAGE = 8,
    GM_VOTE_CHILD_DESCRIPTION = 9,
    GM_VOTE_CHILD_QUESTION = 10,
};

// Create parameter of the vote window: GmVoteRequest (GmView.h); with flag 0
// the answer of button 5 is not offered. The subject is read up to its
// terminator or 32 characters.

uint32_t GmVote(FrameMsg* msg, FrWord w, FrWord l);
// The answer value of a choice button 0-5, and the button of an answer 0-5.
uint32_t GmVoteAnswerOfButton(uint32_t button);
uint32_t GmVoteButtonOfAnswer(uint32_t answer);
// The button a stored answer shows as selected: its own, or button 0 when
// that one is not offered (or the answer has no button).
uint32_t GmVoteShownButton(uint32_t storedAnswer, bool lastOffered);

// The announcement window; its create parameter is the 16-bit text.
uint32_t GmAnnouncement(FrameMsg* msg, FrWord w, FrWord l);
