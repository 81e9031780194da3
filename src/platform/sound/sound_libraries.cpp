// SDL and FluidSynth are opened on first use instead of linked: linked, the dynamic loader
// maps and relocates them and their sixty-odd dependencies (JACK, GLib, libsndfile and its
// codecs, Wayland, ...) before main(), some 6 ms of every start. These definitions stand in
// for the few functions the program calls and forward to the library's own; a library that
// cannot be opened answers as a failed call would.
#include <cstddef>

#include <dlfcn.h>

#include <SDL.h>
#include <fluidsynth.h>

namespace {

// The library is opened once, by whichever forwarded call comes first; C++ makes other threads
// wait for a static that is being initialised. A failed open is kept as null and not tried again,
// so every later call gives its failure answer too.
void* sdl()
{
    // The handle is never closed, because the function pointers kept by the forwarders point into
    // the library for the rest of the run.
    static void* const library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    return library;
}

void* fluidSynth()
{
    static void* const library = dlopen("libfluidsynth.so.3", RTLD_LAZY | RTLD_LOCAL);
    return library;
}

// Function is the type the library's header declares, taken with decltype, so the pointer has the
// right signature without a cast at each call. dlsym itself checks names only, not types.
template <typename Function>
Function* symbolOf(void* library, const char* name)
{
    // Looking up through the handle searches the library and its dependencies, not the program. A
    // search of the whole program could find the forwarder of the same name, which would then call
    // itself without end.
    return library ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

}  // namespace

// The library's function of the same name, looked up once, or the answer of a failed call.
#define ARDEKO_FORWARD(library, name, failed, ...)                                   \
    static auto* const real = symbolOf<decltype(name)>(library(), #name);           \
    return real ? real(__VA_ARGS__) : failed

extern "C" {

// Even this query opens SDL if nothing has yet; without the library the answer 0 means that no
// subsystem is initialised.
Uint32 SDL_WasInit(Uint32 flags) { ARDEKO_FORWARD(sdl, SDL_WasInit, 0u, flags); }
// The failure answer void() gives both branches of the conditional the type void, which a void
// function may return.
void SDL_TLSCleanup(void) { ARDEKO_FORWARD(sdl, SDL_TLSCleanup, void()); }
SDL_bool SDL_SetHint(const char* name, const char* value)
{
    ARDEKO_FORWARD(sdl, SDL_SetHint, SDL_FALSE, name, value);
}
int SDL_InitSubSystem(Uint32 flags) { ARDEKO_FORWARD(sdl, SDL_InitSubSystem, -1, flags); }
// SDL never uses 0 as the id of an opened device, so callers that test for 0 need no separate
// check for a missing library.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes)
{
    ARDEKO_FORWARD(sdl, SDL_OpenAudioDevice, 0u, device, iscapture, desired, obtained, allowed_changes);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { ARDEKO_FORWARD(sdl, SDL_CloseAudioDevice, void(), dev); }
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
    ARDEKO_FORWARD(sdl, SDL_PauseAudioDevice, void(), dev, pause_on);
}
SDL_AudioStatus SDL_GetAudioDeviceStatus(SDL_AudioDeviceID dev)
{
    ARDEKO_FORWARD(sdl, SDL_GetAudioDeviceStatus, SDL_AUDIO_STOPPED, dev);
}

// Null is also what FluidSynth returns when it fails, so a caller's usual null check covers a
// missing library.
fluid_settings_t* new_fluid_settings(void) { ARDEKO_FORWARD(fluidSynth, new_fluid_settings, nullptr); }
void delete_fluid_settings(fluid_settings_t* settings)
{
    ARDEKO_FORWARD(fluidSynth, delete_fluid_settings, void(), settings);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val)
{
    ARDEKO_FORWARD(fluidSynth, fluid_settings_setnum, FLUID_FAILED, settings, name, val);
}
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str)
{
    ARDEKO_FORWARD(fluidSynth, fluid_settings_setstr, FLUID_FAILED, settings, name, str);
}
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings)
{
    ARDEKO_FORWARD(fluidSynth, new_fluid_synth, nullptr, settings);
}
void delete_fluid_synth(fluid_synth_t* synth) { ARDEKO_FORWARD(fluidSynth, delete_fluid_synth, void(), synth); }
// A loaded SoundFont has an id of 0 or more and FLUID_FAILED is -1, so the two cannot be confused.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    ARDEKO_FORWARD(fluidSynth, fluid_synth_sfload, FLUID_FAILED, synth, filename, reset_presets);
}
fluid_sfont_t* fluid_synth_get_sfont_by_id(fluid_synth_t* synth, int id)
{
    ARDEKO_FORWARD(fluidSynth, fluid_synth_get_sfont_by_id, nullptr, synth, id);
}
fluid_preset_t* fluid_sfont_get_preset(fluid_sfont_t* sfont, int bank, int prenum)
{
    ARDEKO_FORWARD(fluidSynth, fluid_sfont_get_preset, nullptr, sfont, bank, prenum);
}
// Without the library the buffers are left untouched, so a caller must look at the result before
// using their contents.
int fluid_synth_write_s16(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout,
                          int roff, int rincr)
{
    ARDEKO_FORWARD(fluidSynth, fluid_synth_write_s16, FLUID_FAILED, synth, len, lout, loff, lincr, rout,
                   roff, rincr);
}
int fluid_synth_system_reset(fluid_synth_t* synth)
{
    ARDEKO_FORWARD(fluidSynth, fluid_synth_system_reset, FLUID_FAILED, synth);
}
fluid_player_t* new_fluid_player(fluid_synth_t* synth) { ARDEKO_FORWARD(fluidSynth, new_fluid_player, nullptr, synth); }
void delete_fluid_player(fluid_player_t* player) { ARDEKO_FORWARD(fluidSynth, delete_fluid_player, void(), player); }
int fluid_player_add_mem(fluid_player_t* player, const void* buffer, size_t len)
{
    ARDEKO_FORWARD(fluidSynth, fluid_player_add_mem, FLUID_FAILED, player, buffer, len);
}
int fluid_player_play(fluid_player_t* player) { ARDEKO_FORWARD(fluidSynth, fluid_player_play, FLUID_FAILED, player); }
// Answering that the player is done lets a loop that waits for the end of the music finish.
int fluid_player_get_status(fluid_player_t* player)
{
    ARDEKO_FORWARD(fluidSynth, fluid_player_get_status, FLUID_PLAYER_DONE, player);
}
int fluid_player_get_current_tick(fluid_player_t* player)
{
    ARDEKO_FORWARD(fluidSynth, fluid_player_get_current_tick, 0, player);
}
// The answer can be 0, so a caller must not divide by it unchecked.
int fluid_player_get_total_ticks(fluid_player_t* player)
{
    ARDEKO_FORWARD(fluidSynth, fluid_player_get_total_ticks, 0, player);
}

}  // extern "C"
