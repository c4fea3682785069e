#pragma once

#include <string_view>

#include "net/SignIn.h"

// Every key the app keeps in the settings store. Values are text: integers as decimal text
// (read like atoi), floats with six decimals (read like atof), flags "0" and "1"; a key never
// written reads as "". Each line says who writes the key and who reads it.
namespace app::keys {

// The stored sign-in: written by the three sign-in answers (launch refresh, login scene,
// WeChat flow); "logout" = "1" by logout and account cancellation, "0" by a sign-in.
inline constexpr std::string_view kOpenid = net::kKeyOpenid;    // launch, login button
inline constexpr std::string_view kToken = net::kKeyToken;      // every signed-in request
inline constexpr std::string_view kUid = net::kKeyUid;          // lists, marks, levels, account
inline constexpr std::string_view kUname = net::kKeyUname;      // account tab, sharing
inline constexpr std::string_view kHeadimg = net::kKeyHeadimg;  // account tab
inline constexpr std::string_view kLogout = net::kKeyLogout;    // launch: "1" opens the login
// Tab shown when the tab container opens (0-4): sign-ins and the main menu write "0", the
// tab container every tab change.
inline constexpr std::string_view kCurLayerPos = net::kKeyCurLayerPos;

// "1" when the tab container was the last of the full-screen scenes to be built; "0" at
// launch and from the login scene, the lists, the viewer and the documents. No native reader.
inline constexpr std::string_view kIsMain = "ismain";
// Scene scale (visible width / full-screen background width): written by the login scene and
// the main menu, read by every other scene.
inline constexpr std::string_view kScaleX = "scaleX";
// Tab container geometry, written when it is built, read by its pages and the lists.
inline constexpr std::string_view kTopY = "topy";
inline constexpr std::string_view kBgHeight = "bgheight";
inline constexpr std::string_view kBtmHeight = "btm_height";
inline constexpr std::string_view kCountdown = "countdown";  // "10" on first use of the tabs
// "1" once the first-login notice was accepted.
inline constexpr std::string_view kFirstLogin = "firstLogin";
// Where a document screen returns: "login" to the login scene, anything else to the tabs.
inline constexpr std::string_view kFrom = "from";
inline constexpr std::string_view kFromLogin = "login";
inline constexpr std::string_view kFromAccount = "tab5";

// The library: category, folder, collection, game, and what the viewer needs of them.
inline constexpr std::string_view kCblType = "cblType";
inline constexpr std::string_view kFolder = "folder";
inline constexpr std::string_view kCblIndex = "cblIndex";
inline constexpr std::string_view kCbrIndex = "cbrIndex";
inline constexpr std::string_view kCblSize = "cblSize";
inline constexpr std::string_view kMtitle = "mtitle";
inline constexpr std::string_view kIsMark = "isMark";
// Saved scroll offsets of the three lists; "1000" marks a list opened afresh.
inline constexpr std::string_view kPosFolderY = "posFolderY";
inline constexpr std::string_view kPosCblY = "posCblY";
inline constexpr std::string_view kPosCbrY = "posCbrY";
inline constexpr std::string_view kFreshListOffset = "1000";
// Record viewer.
inline constexpr std::string_view kIsMOpen = "isMOpen";
inline constexpr std::string_view kTopHeight = "top_height";
// The viewer's study aids, "1" while on: the engine's analysis and the opening explorer.
inline constexpr std::string_view kAnalysisOn = "analysisOn";
inline constexpr std::string_view kExplorerOn = "explorerOn";
// Sound switch of the viewer and the engine games: "0" or "" plays, "1" mutes.
inline constexpr std::string_view kSndOn = "sndOn";
// The side the user plays in the computer game: "1" black, "0" or "" red. Written by its
// settings dialog, read when the game is built.
inline constexpr std::string_view kUserSide = "userSide";

// Endgames: collection chosen, its title, level on show, solved levels ("pid,id|pid,id"),
// and the level list's saved offset per collection ("endPosY1" ... "endPosY6").
inline constexpr std::string_view kEndGamePid = "endGamePid";
inline constexpr std::string_view kEndGameName = "endGameName";
inline constexpr std::string_view kEndGameId = "endGameId";
inline constexpr std::string_view kGameStr = "gameStr";
inline constexpr std::string_view kEndPosYPrefix = "endPosY";
// Puzzle ids solved on this device that the server has not confirmed yet ("id|id"): written
// by the endgame scenes when a puzzle is solved or the level list finds the server without
// it, emptied as the server confirms; every endgame scene sends them again when it opens.
inline constexpr std::string_view kEndUnsent = "endUnsent";
// Hints taken per puzzle on this device ("collection,level,count|..."): counted by the play
// scene, shown beside each level's solved mark.
inline constexpr std::string_view kEndHints = "endHints";

}  // namespace app::keys
