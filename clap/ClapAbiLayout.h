/*
 * Turns each row below into a static_assert on offsetof or sizeof, so a wrong record in ClapAbi.h
 * stops the build. The first #if picks one of the two number columns by pointer width, and every
 * QV_CLAP_AT and QV_CLAP_SIZE compares against that column only. QV_CLAP_POINTERS is a shorthand
 * for records made of pointers alone. It checks their size, and with it the count of their
 * members. The last four lines undefine every macro, so a file that includes this header gets only
 * the checks.
 */
#pragma once
// The byte layout of every CLAP record declared in ClapAbi.h, checked at
// compile time against the layout the published C interface gives on each
// platform we build for: 64-bit (Linux x86_64 and aarch64, Windows x64; LP64
// and LLP64 lay these records out alike) and 32-bit Windows (4-byte pointers,
// 8-byte alignment for double and 64-bit integers inside records).
//
// Our host library is written against the same declarations, so a mistake in
// ClapAbi.h would pass every test that only pairs our plug-in with our host;
// these numbers are the independent check. Each row is: record, member,
// offset with 8-byte pointers, offset with 4-byte pointers.

#include "clap/ClapAbi.h"

#include <cstddef>

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
 // A uintptr_t whose largest value fills all 64 bits means 8-byte pointers, so each row is checked
 // against its first number.
 #define QV_CLAP_ABI_64 1
#elif defined(_WIN32)
 // Only 32-bit Windows gets the 4-byte column. Any other 32-bit target reaches the #error, since
 // its alignment of double and 64-bit integers inside records is not the one these numbers assume.
 #define QV_CLAP_ABI_64 0
#else
 #error "CLAP record layout: no published layout checked for this platform"
#endif

#if QV_CLAP_ABI_64
 // In a 64-bit build at32 is read by nothing. The stringized #type and #member put the failing
 // record and member into the compiler's message.
 #define QV_CLAP_AT(type, member, at64, at32) \
     static_assert (offsetof (clap::type, member) == (at64), "clap::" #type "::" #member " is not where the CLAP interface has it")
 // The size check catches trailing padding that offsets cannot. For example, EventTransport's last
 // member ends at 102 + 2 = 104, which is also its size.
 #define QV_CLAP_SIZE(type, size64, size32) \
     static_assert (sizeof (clap::type) == (size64), "clap::" #type " does not have the CLAP interface's size")
#else
 // In a 32-bit Windows build only at32 is compared.
 #define QV_CLAP_AT(type, member, at64, at32) \
     static_assert (offsetof (clap::type, member) == (at32), "clap::" #type "::" #member " is not where the CLAP interface has it")
 #define QV_CLAP_SIZE(type, size64, size32) \
     static_assert (sizeof (clap::type) == (size32), "clap::" #type " does not have the CLAP interface's size")
#endif

// A record of nothing but n function pointers (or data pointers).
#define QV_CLAP_POINTERS(type, n) QV_CLAP_SIZE (type, 8 * (n), 4 * (n))

namespace clap::layout
{
// --- core records -------------------------------------------------------
QV_CLAP_SIZE (Version, 12, 12);
// Three 32-bit integers back to back, with no pointer, so both columns agree.
QV_CLAP_AT (Version, major, 0, 0);
QV_CLAP_AT (Version, minor, 4, 4);
QV_CLAP_AT (Version, revision, 8, 8);

// From the offsets: size and time are 4 bytes each, space_id and type are 2 bytes each at 8 and
// 10, and flags is 4 bytes at 12, ending at 16.
QV_CLAP_SIZE (EventHeader, 16, 16);
QV_CLAP_AT (EventHeader, size, 0, 0);
QV_CLAP_AT (EventHeader, time, 4, 4);
QV_CLAP_AT (EventHeader, space_id, 8, 8);
QV_CLAP_AT (EventHeader, type, 10, 10);
QV_CLAP_AT (EventHeader, flags, 12, 12);

// This row shows why 32-bit Windows is special. After the 16-byte header and param_id (16..20),
// cookie needs 8-byte alignment on 64-bit, giving 24, but only 20 with 4-byte pointers. key ends
// at 42 or 34. The double value then rounds up to 48 or 40, and 40 holds only because double is
// 8-aligned there.
QV_CLAP_SIZE (EventParamValue, 56, 48);
QV_CLAP_AT (EventParamValue, param_id, 16, 16);
QV_CLAP_AT (EventParamValue, cookie, 24, 20);
QV_CLAP_AT (EventParamValue, note_id, 32, 24);
QV_CLAP_AT (EventParamValue, port_index, 36, 28);
QV_CLAP_AT (EventParamValue, channel, 38, 30);
QV_CLAP_AT (EventParamValue, key, 40, 32);
QV_CLAP_AT (EventParamValue, value, 48, 40);

// A header plus one 32-bit id, with no pointer or double, so no padding rounds it past 20.
QV_CLAP_SIZE (EventParamGesture, 20, 20);
QV_CLAP_AT (EventParamGesture, param_id, 16, 16);

// No pointers, so both columns agree. flags fills 16..20 and the double at 24 leaves 4 bytes of
// padding. tsig_num and tsig_denom are 2 bytes each, ending at 104.
QV_CLAP_SIZE (EventTransport, 104, 104);
QV_CLAP_AT (EventTransport, flags, 16, 16);
QV_CLAP_AT (EventTransport, song_pos_beats, 24, 24);
QV_CLAP_AT (EventTransport, song_pos_seconds, 32, 32);
QV_CLAP_AT (EventTransport, tempo, 40, 40);
QV_CLAP_AT (EventTransport, tempo_inc, 48, 48);
QV_CLAP_AT (EventTransport, loop_start_beats, 56, 56);
QV_CLAP_AT (EventTransport, loop_end_beats, 64, 64);
QV_CLAP_AT (EventTransport, loop_start_seconds, 72, 72);
QV_CLAP_AT (EventTransport, loop_end_seconds, 80, 80);
QV_CLAP_AT (EventTransport, bar_start, 88, 88);
QV_CLAP_AT (EventTransport, bar_number, 96, 96);
QV_CLAP_AT (EventTransport, tsig_num, 100, 100);
QV_CLAP_AT (EventTransport, tsig_denom, 102, 102);

// Context pointer plus two function pointers gives 3 × 8 or 3 × 4. OutputEvents has one function
// fewer.
QV_CLAP_SIZE (InputEvents, 24, 12);
QV_CLAP_AT (InputEvents, ctx, 0, 0);
QV_CLAP_AT (InputEvents, size, 8, 4);
QV_CLAP_AT (InputEvents, get, 16, 8);
QV_CLAP_SIZE (OutputEvents, 16, 8);
QV_CLAP_AT (OutputEvents, try_push, 8, 4);

// Two data pointers first, then two 32-bit counts. The 64-bit constant_mask lands at 24 or 16,
// both already 8-aligned.
QV_CLAP_SIZE (AudioBuffer, 32, 24);
QV_CLAP_AT (AudioBuffer, data32, 0, 0);
QV_CLAP_AT (AudioBuffer, data64, 8, 4);
QV_CLAP_AT (AudioBuffer, channel_count, 16, 8);
QV_CLAP_AT (AudioBuffer, latency, 20, 12);
QV_CLAP_AT (AudioBuffer, constant_mask, 24, 16);

// frames_count ends at 12, so on 64-bit transport is padded to 16, while 4-byte pointers follow
// directly at 12. in_events and out_events then close the record at 64 or 40.
QV_CLAP_SIZE (Process, 64, 40);
QV_CLAP_AT (Process, steady_time, 0, 0);
QV_CLAP_AT (Process, frames_count, 8, 8);
QV_CLAP_AT (Process, transport, 16, 12);
QV_CLAP_AT (Process, audio_inputs, 24, 16);
QV_CLAP_AT (Process, audio_outputs, 32, 20);
QV_CLAP_AT (Process, audio_inputs_count, 40, 24);
QV_CLAP_AT (Process, audio_outputs_count, 44, 28);
QV_CLAP_AT (Process, in_events, 48, 32);
QV_CLAP_AT (Process, out_events, 56, 36);

// The 12-byte Version is followed by nine pointers: 16 + 9 × 8 = 88 after 4 bytes of padding, or
// 12 + 9 × 4 = 48.
QV_CLAP_SIZE (Host, 88, 48);
QV_CLAP_AT (Host, clap_version, 0, 0);
QV_CLAP_AT (Host, host_data, 16, 12);
QV_CLAP_AT (Host, name, 24, 16);
QV_CLAP_AT (Host, vendor, 32, 20);
QV_CLAP_AT (Host, url, 40, 24);
QV_CLAP_AT (Host, version, 48, 28);
QV_CLAP_AT (Host, get_extension, 56, 32);
QV_CLAP_AT (Host, request_restart, 64, 36);
QV_CLAP_AT (Host, request_process, 72, 40);
QV_CLAP_AT (Host, request_callback, 80, 44);

// Same shape as Host: Version, then nine pointers from id to features.
QV_CLAP_SIZE (PluginDescriptor, 88, 48);
QV_CLAP_AT (PluginDescriptor, id, 16, 12);
QV_CLAP_AT (PluginDescriptor, name, 24, 16);
QV_CLAP_AT (PluginDescriptor, vendor, 32, 20);
QV_CLAP_AT (PluginDescriptor, url, 40, 24);
QV_CLAP_AT (PluginDescriptor, manual_url, 48, 28);
QV_CLAP_AT (PluginDescriptor, support_url, 56, 32);
QV_CLAP_AT (PluginDescriptor, version, 64, 36);
QV_CLAP_AT (PluginDescriptor, description, 72, 40);
QV_CLAP_AT (PluginDescriptor, features, 80, 44);

// Twelve pointers. The offsets also pin their order, which is how the host finds each operation.
QV_CLAP_POINTERS (Plugin, 12);
QV_CLAP_AT (Plugin, desc, 0, 0);
QV_CLAP_AT (Plugin, plugin_data, 8, 4);
QV_CLAP_AT (Plugin, init, 16, 8);
QV_CLAP_AT (Plugin, destroy, 24, 12);
QV_CLAP_AT (Plugin, activate, 32, 16);
QV_CLAP_AT (Plugin, deactivate, 40, 20);
QV_CLAP_AT (Plugin, start_processing, 48, 24);
QV_CLAP_AT (Plugin, stop_processing, 56, 28);
QV_CLAP_AT (Plugin, reset, 64, 32);
QV_CLAP_AT (Plugin, process, 72, 36);
QV_CLAP_AT (Plugin, get_extension, 80, 40);
QV_CLAP_AT (Plugin, on_main_thread, 88, 44);

// create_plugin is the third of three functions.
QV_CLAP_POINTERS (PluginFactory, 3);
QV_CLAP_AT (PluginFactory, create_plugin, 16, 8);

// Version, then three function pointers: 16 + 24 = 40 or 12 + 12 = 24.
QV_CLAP_SIZE (PluginEntry, 40, 24);
QV_CLAP_AT (PluginEntry, init, 16, 12);
QV_CLAP_AT (PluginEntry, deinit, 24, 16);
QV_CLAP_AT (PluginEntry, get_factory, 32, 20);

// --- extensions -----------------------------------------------------------
QV_CLAP_SIZE (AudioPortInfo, 288, 276);
// name fills 4..260 (256 chars). port_type is a pointer after channel_count ends at 268: on 64-bit
// it is padded to 272, while with 4-byte pointers it is not padded. This gives 288 against 276.
QV_CLAP_AT (AudioPortInfo, id, 0, 0);
QV_CLAP_AT (AudioPortInfo, name, 4, 4);
QV_CLAP_AT (AudioPortInfo, flags, 260, 260);
QV_CLAP_AT (AudioPortInfo, channel_count, 264, 264);
QV_CLAP_AT (AudioPortInfo, port_type, 272, 268);
QV_CLAP_AT (AudioPortInfo, in_place_pair, 280, 272);
QV_CLAP_POINTERS (PluginAudioPorts, 2);

// cookie is at 8 on both, since a 64-bit pointer lands there aligned. module spans 268..1292 in
// the 32-bit case, and min_value still sits at 1296 because a double is 8-aligned there too. 1312
// + 8 = 1320.
QV_CLAP_SIZE (ParamInfo, 1320, 1320);
QV_CLAP_AT (ParamInfo, id, 0, 0);
QV_CLAP_AT (ParamInfo, flags, 4, 4);
QV_CLAP_AT (ParamInfo, cookie, 8, 8);
QV_CLAP_AT (ParamInfo, name, 16, 12);
QV_CLAP_AT (ParamInfo, module, 272, 268);
QV_CLAP_AT (ParamInfo, min_value, 1296, 1296);
QV_CLAP_AT (ParamInfo, max_value, 1304, 1304);
QV_CLAP_AT (ParamInfo, default_value, 1312, 1312);
// flush is the sixth and last function: 5 × 8 = 40 or 5 × 4 = 20.
QV_CLAP_POINTERS (PluginParams, 6);
QV_CLAP_AT (PluginParams, flush, 40, 20);
QV_CLAP_POINTERS (HostParams, 3);

// A context pointer, then the one function, for both stream records.
QV_CLAP_POINTERS (OStream, 2);
QV_CLAP_AT (OStream, write, 8, 4);
QV_CLAP_POINTERS (IStream, 2);
QV_CLAP_AT (IStream, read, 8, 4);
// For these function tables only the member count is pinned, not each member's place.
QV_CLAP_POINTERS (PluginState, 2);
QV_CLAP_POINTERS (HostState, 1);
QV_CLAP_POINTERS (PluginLatency, 1);
QV_CLAP_POINTERS (HostLatency, 1);
QV_CLAP_POINTERS (PluginTail, 1);
QV_CLAP_POINTERS (HostTail, 1);
QV_CLAP_POINTERS (PluginRender, 2);
QV_CLAP_POINTERS (HostThreadCheck, 2);
QV_CLAP_POINTERS (PluginTimerSupport, 1);
QV_CLAP_POINTERS (HostTimerSupport, 2);
QV_CLAP_POINTERS (PluginPosixFdSupport, 1);
QV_CLAP_POINTERS (HostPosixFdSupport, 3);

// x11 and win32 share one offset after the api string, so they overlap as one union slot.
QV_CLAP_SIZE (Window, 16, 8);
QV_CLAP_AT (Window, api, 0, 0);
QV_CLAP_AT (Window, x11, 8, 4);
QV_CLAP_AT (Window, win32, 8, 4);
// Three one-byte bools at 0..2. The first 32-bit field is padded to 4, and 8 + 4 = 12.
QV_CLAP_SIZE (GuiResizeHints, 12, 12);
QV_CLAP_AT (GuiResizeHints, can_resize_vertically, 1, 1);
QV_CLAP_AT (GuiResizeHints, preserve_aspect_ratio, 2, 2);
QV_CLAP_AT (GuiResizeHints, aspect_ratio_width, 4, 4);
QV_CLAP_AT (GuiResizeHints, aspect_ratio_height, 8, 8);
// Fifteen functions. set_scale is the fifth, set_parent the eleventh and hide the last.
QV_CLAP_POINTERS (PluginGui, 15);
QV_CLAP_AT (PluginGui, set_scale, 32, 16);
QV_CLAP_AT (PluginGui, set_parent, 80, 40);
QV_CLAP_AT (PluginGui, hide, 112, 56);
// closed is the fifth and last of five.
QV_CLAP_POINTERS (HostGui, 5);
QV_CLAP_AT (HostGui, closed, 32, 16);

// --- presets ----------------------------------------------------------------
QV_CLAP_POINTERS (PluginPresetLoad, 1);
QV_CLAP_POINTERS (HostPresetLoad, 2);
QV_CLAP_POINTERS (UniversalPluginId, 2);
// begin_preset is the third pointer and add_extra_info the eleventh and last.
QV_CLAP_POINTERS (PresetMetadataReceiver, 11);
QV_CLAP_AT (PresetMetadataReceiver, begin_preset, 16, 8);
QV_CLAP_AT (PresetMetadataReceiver, add_extra_info, 80, 40);
QV_CLAP_POINTERS (PresetFiletype, 3);
// A 32-bit flags field first, so the name pointer is padded to 8 on 64-bit. kind and location
// follow.
QV_CLAP_SIZE (PresetLocation, 32, 16);
QV_CLAP_AT (PresetLocation, name, 8, 4);
QV_CLAP_AT (PresetLocation, kind, 16, 8);
QV_CLAP_AT (PresetLocation, location, 24, 12);
// release_timestamp is 64-bit, at 56 or 32, both 8-aligned, and ends the record.
QV_CLAP_SIZE (PresetSoundpack, 64, 40);
QV_CLAP_AT (PresetSoundpack, id, 8, 4);
QV_CLAP_AT (PresetSoundpack, image_path, 48, 24);
QV_CLAP_AT (PresetSoundpack, release_timestamp, 56, 32);
// Version, then three strings from id to vendor.
QV_CLAP_SIZE (PresetProviderDescriptor, 40, 24);
QV_CLAP_AT (PresetProviderDescriptor, id, 16, 12);
QV_CLAP_AT (PresetProviderDescriptor, vendor, 32, 20);
QV_CLAP_POINTERS (PresetProvider, 6);
QV_CLAP_AT (PresetProvider, get_metadata, 32, 16);
// Version, then pointers. The gap from name 16 to version 40 holds two more string pointers on
// 64-bit.
QV_CLAP_SIZE (PresetIndexer, 88, 48);
QV_CLAP_AT (PresetIndexer, name, 16, 12);
QV_CLAP_AT (PresetIndexer, version, 40, 24);
QV_CLAP_AT (PresetIndexer, indexer_data, 48, 28);
QV_CLAP_AT (PresetIndexer, declare_filetype, 56, 32);
QV_CLAP_AT (PresetIndexer, get_extension, 80, 44);
QV_CLAP_POINTERS (PresetDiscoveryFactory, 3);
} // namespace clap::layout

#undef QV_CLAP_POINTERS
#undef QV_CLAP_SIZE
#undef QV_CLAP_AT
#undef QV_CLAP_ABI_64
