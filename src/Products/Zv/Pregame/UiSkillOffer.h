#pragma once
// The concise skill text offer: asks once whether skill descriptions should
// show their concise or their full form, with one skill's description in
// both forms. The game root opens it as its child 7 while flag preference 37
// (the pending offer) is set. Either answer sets flag preference 50 (concise
// descriptions), clears 37, notifies the parent (6 concise, 7 full) and
// destroys the dialog.
//
// The skill descriptions come from the skill UI through ActSkillOfferHooks;
// while its slot is empty the samples show the skill's name alone.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    ACT_OFFER_BTN_CONCISE = 0,
    ACT_OFFER_BTN_FULL = 1,
    ACT_OFFER_QUESTION = 2,
    ACT_OFFER_CONCISE = 3,
    ACT_OFFER_FULL = 4,
};

// Flag preferences of the offer.
constexpr uint32_t ACT_PREF_SKILL_OFFER = 37;
constexpr uint32_t ACT_PREF_CONCISE_SKILLS = 50;
// The sample skill.
constexpr uint32_t ACT_OFFER_SKILL = 345;
// The least width the samples are wrapped at.
constexpr float ACT_OFFER_TEXT_WIDTH = 400;

struct ActSkillOfferHooks {
    // The skill's description, concise (1) or full (0).
    EncodedText (*description)(uint32_t skill, uint32_t concise);
};
const ActSkillOfferHooks& ActSkillOfferGetHooks();

// The width the texts are wrapped at: the larger of 400 and the wider button.
float ActSkillOfferWrapWidth(float button0, float button1);
// The dialog's size from its children's sizes (in child order: buttons 0
// and 1, question, concise, full): the widest child, and the heights with
// six line heights.
void ActSkillOfferSize(const float widths[5], const float heights[5], float lineHeight,
                       float size[2]);

uint32_t ActDlgConciseSkillTextOffer(FrameMsg* msg, FrWord w, FrWord l);
