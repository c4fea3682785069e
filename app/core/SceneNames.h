#pragma once

#include <string_view>

// The class names scenes are registered and opened under (the navigator's keys, and what the
// scripted driver's "scene" command waits for).
namespace app::scenes {

inline constexpr std::string_view kSplash = "SplashScene";
inline constexpr std::string_view kLogin = "LoginScene";
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kMainTab = "MainTab";
inline constexpr std::string_view kPolicy = "Policy";
inline constexpr std::string_view kAgreement = "Agreement";
inline constexpr std::string_view kFolderMenu = "FolderMenu";
inline constexpr std::string_view kCblMenu = "CblMenu";
inline constexpr std::string_view kCbrMenu = "CbrMenu";
inline constexpr std::string_view kCbrGame = "CbrGame";
inline constexpr std::string_view kRobotGame = "RobotGame";
inline constexpr std::string_view kEndMenu = "EndMenu";
inline constexpr std::string_view kEndLevel = "EndLevel";
inline constexpr std::string_view kEndGame = "EndGame";
// What a name nobody registered opens.
inline constexpr std::string_view kComingSoon = "ComingSoon";

}  // namespace app::scenes
