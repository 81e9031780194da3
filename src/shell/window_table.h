// The fixed window layout: every window class, every tool window at its place on the
// 640 x 480 screen, and every child control with its text and id.
#pragma once

#include "platform/types.h"

namespace ardeko {

// Control ids that reach the window procedures in Command messages.
namespace ctl {
inline constexpr int Record = 204;
inline constexpr int Play = 203;
inline constexpr int Stop = 205;
inline constexpr int Rew = 207;
inline constexpr int FF = 208;
inline constexpr int SetStart = 19006;
inline constexpr int RevClip = 19001;
inline constexpr int LoopPlay = 19000;
inline constexpr int MarkBegin = 19002;
inline constexpr int MarkEnd = 19003;
inline constexpr int PlayMarked = 19005;
inline constexpr int TransCursor = 19004;
inline constexpr int ClipList = 30070;
inline constexpr int Rate11 = 10;
inline constexpr int Rate22 = 20;
inline constexpr int Rate44 = 30;
inline constexpr int RecRecord = 209;
inline constexpr int RecPlay = 210;
inline constexpr int RecStop = 211;
inline constexpr int RecCloseSave = 2000;
inline constexpr int RecCloseDelete = 1100;
inline constexpr int MidiOpen = 17998;
inline constexpr int MidiPlay = 18001;
inline constexpr int MidiDelete = 17999;
inline constexpr int MidiStop = 18002;
inline constexpr int MidiClose = 18000;
inline constexpr int VolumeOk = 20000;
inline constexpr int VolumeCancel = 20100;
inline constexpr int ZoomPlayMarked = 10018;
inline constexpr int ZoomStop = 10019;
inline constexpr int ZoomOk = 10016;
inline constexpr int ZoomCancel = 10017;
}  // namespace ctl

inline constexpr platform::Rgb kMainBackground{64, 64, 64};
inline constexpr const char* kMainCaption = "Ardeko - The Digital Wavorium";

// Registers the main window class; false when it cannot be registered.
bool RegisterMainClass();
// For each tool window class in table order: register it and, when that succeeds,
// create its window and children and store every handle in the Program State.
void CreateToolWindows(platform::Hwnd mainWindow);

}  // namespace ardeko
