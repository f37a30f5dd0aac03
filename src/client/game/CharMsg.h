#pragma once
// The character client's requests to the game server (protocol 0): the
// outgoing definitions and the sends that need no character state.

#include <cstdint>

// Where the requests go: words form, word 0 the message code. Null (the
// default) sends on the server client's game connection, or drops the
// request with a log line while there is none.
using CharMsgSendProc = void (*)(const uintptr_t* words, uint32_t count);
void CharMsgSetSender(CharMsgSendProc proc);
// Adds the character client's outgoing definitions to the game protocol; call
// before the game connection is made.
void CharMsgRegister();
// 1 when the request was handed on.
uint32_t CharMsgSend(const uintptr_t* words, uint32_t count);

void CharMsgSendCreationProfession(uint32_t chapter, uint32_t profession);  // 102
void CharMsgSendCallTarget(uint32_t kind, uint32_t agentId);                // 0x29
void CharMsgSendAppearance(uint32_t word);                                  // 91
void CharMsgSendEffectReport(uint32_t agentId, uint32_t skillId);           // 0x28
void CharMsgSendSkillReport(uint32_t agentId, uint32_t skillId);            // 0x2b
void CharMsgSendUpkeepReport(uint32_t agentId, uint32_t upkeepId);          // 0x27
void CharMsgSendEquipItem(uint32_t itemId);                                 // 55
void CharMsgSendHeroEquipItem(uint32_t agentId, uint32_t itemId);           // 56
void CharMsgSendMsg72(uint32_t agentId, uint32_t profession);               // 72
void CharMsgSendMsg96();                                                    // 96
void CharMsgSendMsg97(uint32_t skillId);                                    // 97
void CharMsgSendMsg38(uint32_t word);                                       // 38
void CharMsgSendWeaponSetSwitch(uint32_t set);                              // 0x39
// Drops to the ground: count of an item, an amount of the carried gold.
void CharMsgSendDropItem(uint32_t itemId, uint32_t count);  // 51
void CharMsgSendDropGold(uint32_t amount);                  // 54
