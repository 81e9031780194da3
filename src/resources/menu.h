// The main window's menu ARDEKO and its command ids.
#pragma once

#include <vector>

#include "platform/windows/menu.h"

namespace ardeko {

namespace cmd {
// commandHandler() runs the first action whose id matches, so no two commands may share a value.
// Each id here also has its entry in commandActions(). The numbers follow no order: the main
// window's commands are told apart by equality alone, never by range.
inline constexpr int OpenWaveFile = 100;
inline constexpr int CloseCurrentWaveFile = 6000;
inline constexpr int DeleteWaveFile = 105;
inline constexpr int SavePreferences = 6010;
// Besides the menu, the main window sends this id for its system menu's Close, so both ways out
// meet the same preconditions.
inline constexpr int Exit = 110;
inline constexpr int UndoLastEdit = 9080;
inline constexpr int SaveNewWaveFile = 9090;
inline constexpr int MixWaveFile = 15000;
inline constexpr int EchoWaveFile = 15400;
inline constexpr int IncreaseWaveFileVolume = 15200;
inline constexpr int DecreaseWaveFileVolume = 15201;
inline constexpr int ZoomMarkedLeft = 9120;
inline constexpr int ZoomMarkedRight = 9130;
inline constexpr int OpenClipFile = 9000;
inline constexpr int CloseClipFile = 9070;
inline constexpr int SaveClipFile = 9020;
inline constexpr int DeleteClipFile = 9060;
inline constexpr int NameMarkedArea = 9010;
inline constexpr int ClearMarkedArea = 9040;
inline constexpr int DeleteMarkedArea = 9031;
inline constexpr int InsertClipArea = 9030;
inline constexpr int DeleteClipArea = 9050;
inline constexpr int MixClipArea = 15100;
inline constexpr int EchoClipArea = 15500;
inline constexpr int IncreaseClipAreaVolume = 9100;
inline constexpr int DecreaseClipAreaVolume = 9110;
inline constexpr int UndoMarkBegin = 9140;
inline constexpr int MidiControlPanel = 6040;
inline constexpr int DeleteMidiFile = 6060;
inline constexpr int HelpContents = 8000;
inline constexpr int AboutArdeko = 8010;
}  // namespace cmd

// Items must carry the ids above, since commandCouldBeChosenNow() looks an item up by its command
// id.
std::vector<platform::MenuPopup> ardekoMenu();

}  // namespace ardeko
