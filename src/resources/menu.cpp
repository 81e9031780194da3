/*
 * Builds the main window's menu bar as one value: eight popups in display order, each a title with
 * items that pair a text with a command id from resources/menu.h. A choice is known by its id, so
 * texts and order can change without touching the ids. Each call builds a new vector and keeps
 * nothing.
 */
#include "resources/menu.h"

namespace ardeko {

std::vector<platform::MenuPopup> ardekoMenu()
{
    // One empty item serves as the dividing line between groups; the lists below copy it.
    const platform::MenuItem separator{};
    return {
        {"&File",
         {{"&Open WaveFile", cmd::OpenWaveFile},
          {"&Close Current WaveFile", cmd::CloseCurrentWaveFile},
          {"&Delete WaveFile", cmd::DeleteWaveFile},
          {"&Save Preferences", cmd::SavePreferences},
          separator,
          {"E&xit", cmd::Exit}}},
        {"&Edit",
         {{"&Undo Last WaveFile Edit", cmd::UndoLastEdit},
          separator,
          {"&Save New WaveFile", cmd::SaveNewWaveFile}}},
        {"&Mix",
         {{"Mix &WaveFile", cmd::MixWaveFile},
          separator,
          {"&Echo Current WaveFile", cmd::EchoWaveFile}}},
        {"&Volume",
         {{"&Increase WaveFile Volume", cmd::IncreaseWaveFileVolume},
          {"&Decrease WaveFile Volume", cmd::DecreaseWaveFileVolume}}},
        {"&Zoom",
         {{"Zoom Marked &Left", cmd::ZoomMarkedLeft},
          {"Zoom Marked &Right", cmd::ZoomMarkedRight}}},
        {"&Clips",
         {{"O&pen ClipFile", cmd::OpenClipFile},
          {"Cl&ose ClipFile", cmd::CloseClipFile},
          {"S&ave ClipFile", cmd::SaveClipFile},
          {"De&lete ClipFile", cmd::DeleteClipFile},
          separator,
          {"&Name Marked Area", cmd::NameMarkedArea},
          {"Clear &Marked Area", cmd::ClearMarkedArea},
          {"Dele&te Marked Area", cmd::DeleteMarkedArea},
          {"In&sert ClipArea", cmd::InsertClipArea},
          {"&Delete ClipArea", cmd::DeleteClipArea},
          separator,
          {"Mix ClipArea With &WaveFile", cmd::MixClipArea},
          {"&Echo ClipArea", cmd::EchoClipArea},
          separator,
          {"Increase Cl&ipArea Volume", cmd::IncreaseClipAreaVolume},
          {"Decrease ClipA&rea Volume", cmd::DecreaseClipAreaVolume},
          separator,
          {"Undo Mrk &B Clip", cmd::UndoMarkBegin}}},
        {"M&IDI",
         {{"MI&DI Control Panel", cmd::MidiControlPanel},
          {"&Delete MIDI File", cmd::DeleteMidiFile}}},
        {"&Help",
         {{"&Contents", cmd::HelpContents},
          {"&About Ardeko ...", cmd::AboutArdeko}}},
    };
}

}  // namespace ardeko
