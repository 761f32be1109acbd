/*
 * Holds the clip names as compile-time constants, so that a misspelt constant fails to compile
 * instead of asking for an unknown clip. Game code passes them to Sound, and All gathers them into
 * one list that can be walked.
 */
#pragma once

#include <array>

// The clips of content/sounds.json the game's code plays by name (the content's own sources name
// theirs in the scenes). Every one must be in the catalogue; a test holds the two together.
namespace SoundNames {
inline constexpr const char* Click = "ui_click";
inline constexpr const char* Back = "ui_back";
inline constexpr const char* CountdownTick = "countdown_tick";
inline constexpr const char* CountdownGo = "countdown_go";
inline constexpr const char* Jump = "jump";
inline constexpr const char* Land = "land";
inline constexpr const char* GliderOpen = "glider_open";
inline constexpr const char* BoosterStart = "booster_start";
inline constexpr const char* BoosterLoop = "booster_loop";
// Bounce plays this at the pad's position.
inline constexpr const char* BouncePad = "bounce_pad";
inline constexpr const char* ObstacleHit = "obstacle_hit";
inline constexpr const char* KnockDown = "knockdown";
inline constexpr const char* Fall = "fall";
inline constexpr const char* Respawn = "respawn";
inline constexpr const char* Checkpoint = "checkpoint";
inline constexpr const char* HexBreak = "hex_break";
// For the local player only, together with QualifiedCall; another character's success plays
// OtherQualified.
inline constexpr const char* Qualified = "qualified";
inline constexpr const char* OtherQualified = "other_qualified";
// Played together with EliminatedCall when the player fails to qualify.
inline constexpr const char* Eliminated = "eliminated";
inline constexpr const char* FinishFanfare = "finish_fanfare";
// Counts up a plain reward at the run's end; a doubled one plays RewardDoubled instead.
inline constexpr const char* CoinsCount = "coins_count";
inline constexpr const char* SkinBought = "skin_bought";
inline constexpr const char* PackBought = "pack_bought";
inline constexpr const char* RewardDoubled = "reward_doubled";
// Training always uses this track; FinalMusic replaces it in the final round.
inline constexpr const char* RaceMusic = "music_race";
inline constexpr const char* FinalMusic = "music_final";
// Needs first place in a round with a quota of at most one.
inline constexpr const char* VictorySting = "victory_sting";
// The announcer (spoken at build time).
inline constexpr std::array RoundCalls{"announce_round_one", "announce_round_two", "announce_round_three"};
// Takes the place of a numbered call, so a round with index 1 and quota 1 is announced as final,
// not as round two.
inline constexpr const char* FinalRoundCall = "announce_final_round";
inline constexpr const char* QualifiedCall = "announce_qualified";
inline constexpr const char* EliminatedCall = "announce_eliminated";

// Kept by hand: a new constant must be added here too, or code that walks the list misses it. The
// three round calls are entered one by one.
inline constexpr std::array All{Click,          Back,          CountdownTick,  CountdownGo,   Jump,
                                Land,           GliderOpen,    BoosterStart,   BoosterLoop,   BouncePad,
                                ObstacleHit,    KnockDown,     Fall,           Respawn,       Checkpoint,
                                HexBreak,       Qualified,     OtherQualified, Eliminated,    FinishFanfare,
                                CoinsCount,     SkinBought,    PackBought,     RewardDoubled, RaceMusic,
                                FinalMusic,     VictorySting,  RoundCalls[0],  RoundCalls[1], RoundCalls[2],
                                FinalRoundCall, QualifiedCall, EliminatedCall};
}  // namespace SoundNames
