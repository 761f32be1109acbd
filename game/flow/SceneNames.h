#pragma once

// The scenes the game's code loads by name.
namespace SceneNames {
inline constexpr const char* LoadingScreen = "LoadingScreen";
inline constexpr const char* Lobby = "Lobby";
inline constexpr const char* Training = "Level_training";
inline constexpr const char* FirstOnlineCourse = "Level_4_candy_new";
}  // namespace SceneNames
