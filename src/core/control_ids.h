// The ids of the child controls, as their Command messages carry them to the window
// procedures.
#pragma once

namespace ardeko {

namespace ctl {
// The values in this namespace are all distinct, so an id alone identifies a control; a new id
// must not reuse one.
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
// These ids are 10, 20 and 30, not sampling rates, so a handler has to map them to a rate.
inline constexpr int Rate11 = 10;
inline constexpr int Rate22 = 20;
inline constexpr int Rate44 = 30;
// Play and stop have ids of their own here (210 and 211, beside 203 and 205 above), so the two
// sets cannot be confused.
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

}  // namespace ardeko
