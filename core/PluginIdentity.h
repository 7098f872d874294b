#pragma once
#include <cstdint>

/** Who the plug-in is, in one place: what hosts are told, what saved state
    carries as its version, what the editor shows, and the size it opens at.
    Everything that names, numbers or sizes the plug-in takes it from here
    (the build reads the version from this file too). Changing any of these
    changes what hosts and saved sessions see. */
namespace PluginIdentity
{
    /** Effect and product name, as hosts list the plug-in. */
    inline constexpr const char* name = "QV-Delay TX";
    inline constexpr const char* vendor = "Quarvel";

    // The version, as the build and the effect record take it.
    inline constexpr int versionMajor = 1;
    inline constexpr int versionMinor = 1;
    inline constexpr int versionPatch = 0;

    /** The effect record's version: major, minor and patch, one byte each
        above the low byte (65792 for 1.1.0). */
    inline constexpr int32_t effectVersion = (versionMajor << 16) | (versionMinor << 8) | versionPatch;

    /** What effGetVendorVersion answers. */
    inline constexpr int32_t vendorVersion = 1000;

    /** The unique identifier 'qT02', as the VST 2.4 four-character code. */
    inline constexpr char uniqueIdCharacters[4] = { 'q', 'T', '0', '2' };
    inline constexpr int32_t uniqueId = (int32_t) (((uint32_t) (unsigned char) uniqueIdCharacters[0] << 24)
                                                   | ((uint32_t) (unsigned char) uniqueIdCharacters[1] << 16)
                                                   | ((uint32_t) (unsigned char) uniqueIdCharacters[2] << 8)
                                                   | (uint32_t) (unsigned char) uniqueIdCharacters[3]);

    /** The "Version" attribute written into every state chunk. */
    inline constexpr const char* stateVersion = "1.1.0";

    /** The release text on the editor's information panel. */
    inline constexpr const char* versionText = "R1.1.1";

    /** The editor's size when it opens. */
    inline constexpr int editorWidth = 525;
    inline constexpr int editorHeight = 312;
}
