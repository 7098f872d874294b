/*
 * Converts VST preset files, program (FPCh) and bank (FBCh), between raw bytes and a PresetFile
 * value. Reading goes readFile → fromBytes: FxpReader::read parses and checks the bytes, and each
 * problem it reports becomes a HostError that names the source. Only a clean parse fills the
 * fields. For saving, program and bank build a value from a plug-in's id, version, counts and
 * state chunk, and toBytes lays out the big-endian CcnK header, the kind's own fields and the
 * chunk. fourCharText formats four-character codes for those messages.
 */
#include "host/PresetFile.h"
#include "host/HostError.h"
#include "host/ReadWholeFile.h"
#include "core/FxpReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qvhost
{

namespace
{
    using FxpReader::magicCcnK;
    using FxpReader::magicFPCh;
    using FxpReader::magicFBCh;
    using FxpReader::bankReservedSize;

    // Far above any real preset; keeps a wrong file name from reading gigabytes into memory.
    constexpr uintmax_t largestFile = 256u * 1024u * 1024u;

    // Writes the most significant byte first, because every numeric header field of the format is
    // big-endian: 0x01020304 appends 01 02 03 04.
    void appendBigEndian (std::vector<uint8_t>& bytes, uint32_t value)
    {
        bytes.push_back ((uint8_t) (value >> 24));
        bytes.push_back ((uint8_t) (value >> 16));
        bytes.push_back ((uint8_t) (value >> 8));
        bytes.push_back ((uint8_t) value);
    }

    // Singular only for exactly 1, so messages read "1 byte" but "0 bytes" and "2 bytes".
    std::string bytesText (size_t n) { return std::to_string (n) + (n == 1 ? " byte" : " bytes"); }
}

// Renders a four-character code for messages, taking the bytes from the most significant down. If
// any byte is outside printable ASCII (0x20 to 0x7e), the whole code is shown as eight hex digits
// instead, so 0x00000001 prints as "0x00000001". Otherwise it is quoted text, so 0x41424344 prints
// as 'ABCD'.
std::string PresetFile::fourCharText (uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (unsigned char) (code >> shift);
        if (c < 0x20 || c > 0x7e)
        {
            char hex[16];
            std::snprintf (hex, sizeof hex, "0x%08x", (unsigned) code);
            return hex;
        }
        text += (char) c;
    }
    return "'" + text + "'";
}

// Program presets are written with format version 1 and carry a name but no current-program field.
PresetFile PresetFile::program (int32_t pluginId, int32_t pluginVersion, int32_t numParameters, const std::string& name,
                                std::vector<uint8_t> chunk)
{
    PresetFile file;
    file.fileKind = Kind::program;
    file.version = 1;
    file.id = pluginId;
    file.fxVersion = pluginVersion;
    file.itemCount = numParameters;
    // The name is cut at its first NUL (find gives npos when there is none, so min picks the
    // length limit) and to nameFieldSize - 1 characters. toBytes then always has room for the
    // terminating zero in the fixed name field.
    file.name = name.substr (0, std::min (name.find ('\0'), nameFieldSize - 1));
    file.data = std::move (chunk);
    return file;
}

// Version 2 is what makes toBytes write currentProgram; a version-1 bank writes 0 there.
PresetFile PresetFile::bank (int32_t pluginId, int32_t pluginVersion, int32_t numPrograms, int32_t currentProgram,
                             std::vector<uint8_t> chunk)
{
    PresetFile file;
    file.fileKind = Kind::bank;
    file.version = 2;
    file.id = pluginId;
    file.fxVersion = pluginVersion;
    file.itemCount = numPrograms;
    file.current = currentProgram;
    file.data = std::move (chunk);
    return file;
}

std::string PresetFile::kindName() const
{
    return isBank() ? "bank preset (FBCh)" : "program preset (FPCh)";
}

// Each Problem value except none ends in a throw, so the fields below are filled only from a fully
// checked preset. The messages start with the quoted source, e.g. "'x.fxp': cut short: 3 bytes,
// too few for a VST preset file".
PresetFile PresetFile::fromBytes (const std::vector<uint8_t>& bytes, const std::string& source)
{
    // Builds the error without throwing it, so each case below can write `throw fail (...)`.
    const auto fail = [&source] (const std::string& why) { return HostError ("'" + source + "': " + why); };
    const size_t size = bytes.size();
    FxpReader::Preset preset;

    switch (FxpReader::read (bytes.data(), size, preset))
    {
        case FxpReader::Problem::none:
            break;
        case FxpReader::Problem::tooShortForMagic:
            throw fail ("cut short: " + bytesText (size) + ", too few for a VST preset file");
        case FxpReader::Problem::notPreset:
            throw fail ("not a VST preset file: it begins with " + fourCharText (preset.magic) + " where 'CcnK' belongs");
        case FxpReader::Problem::endsInHeader:
            throw fail ("cut short: " + bytesText (size) + ", the file ends inside the preset header");
        case FxpReader::Problem::parameterList:
            throw fail ("a preset that lists parameter values (" + fourCharText (preset.kindCode)
                        + "); only presets that carry the plug-in's state chunk (FPCh, FBCh) can be loaded");
        case FxpReader::Problem::unknownKind:
            throw fail ("unknown preset kind " + fourCharText (preset.kindCode)
                        + " (expected 'FPCh' for a program or 'FBCh' for a bank)");
        case FxpReader::Problem::headerCutShort:
            throw fail ("cut short: " + bytesText (size) + ", but the " + (preset.isBank ? "FBCh" : "FPCh")
                        + " header alone takes " + bytesText (preset.headerSize));
        case FxpReader::Problem::byteCountBeyondEnd:
            // The byte-count field counts everything after the first 8 bytes (the magic and the
            // count itself), which is why toBytes writes total - 8. Adding 8 reports the whole
            // file length the header implies.
            throw fail ("cut short: the header announces " + bytesText ((size_t) preset.byteCount + 8)
                        + " but the file has " + bytesText (size));
        case FxpReader::Problem::unknownVersion:
            throw fail (std::string ("unknown ") + (preset.isBank ? "FBCh" : "FPCh") + " format version " + std::to_string (preset.formatVersion)
                        + (preset.isBank ? " (1 and 2 are known)" : " (1 is known)"));
        case FxpReader::Problem::emptyChunk:
            throw fail ("the preset holds an empty state chunk");
        case FxpReader::Problem::chunkCutShort:
            throw fail ("cut short: the state chunk should have " + bytesText (preset.chunkSize) + " but only "
                        + bytesText (preset.available) + " follow the header");
        case FxpReader::Problem::bytesAfterChunk:
            // available counts the bytes after the header, so the difference is the surplus past
            // the announced chunk.
            throw fail (bytesText (preset.available - preset.chunkSize)
                        + " after the end of the state chunk; the file is not one preset");
        case FxpReader::Problem::otherPlugin:
            throw fail (FxpReader::describe (FxpReader::Problem::otherPlugin));
    }

    PresetFile file;
    file.fileKind = preset.isBank ? Kind::bank : Kind::program;
    file.version = preset.formatVersion;
    file.id = preset.pluginId;
    file.fxVersion = preset.pluginVersion;
    file.itemCount = preset.count;
    file.current = preset.currentProgram;

    // Banks have no name field, so their name stays empty.
    if (! preset.isBank)
        file.name.assign (preset.name, preset.nameLength);

    // Copies the chunk out of the caller's buffer, so the PresetFile owns its data once bytes is
    // gone.
    file.data.assign (preset.chunk, preset.chunk + preset.chunkSize);
    return file;
}

// The path doubles as the source in error messages. Files above largestFile are refused before any
// parsing.
PresetFile PresetFile::readFile (const std::string& path)
{
    return fromBytes (readWholeFile (path, largestFile, "a preset file"), path);
}

// Produces exactly headerSize + chunk bytes. The layout is: magic, byte count, kind, format
// version, plug-in id, plug-in version, item count; then the bank's current program and reserved
// zeros, or the program's name field; then the chunk size and the chunk.
std::vector<uint8_t> PresetFile::toBytes() const
{
    const size_t headerSize = isBank() ? bankHeaderSize : programHeaderSize;
    const size_t total = headerSize + data.size();
    // An empty chunk is refused. So is a size whose byte count (total minus the first 8 bytes)
    // would not fit a signed 32-bit field, at most 0x7fffffff.
    if (data.empty() || total - 8 > 0x7fffffffu)
        throw HostError (data.empty() ? "a preset needs a state chunk; this one is empty"
                                      : "the state chunk is too large for a preset file");

    std::vector<uint8_t> bytes;
    bytes.reserve (total);
    appendBigEndian (bytes, magicCcnK);
    appendBigEndian (bytes, (uint32_t) (total - 8));
    appendBigEndian (bytes, isBank() ? magicFBCh : magicFPCh);
    appendBigEndian (bytes, (uint32_t) version);
    appendBigEndian (bytes, (uint32_t) id);
    appendBigEndian (bytes, (uint32_t) fxVersion);
    appendBigEndian (bytes, (uint32_t) itemCount);

    if (isBank())
    {
        // Only version 2 and later banks store the current program; older ones get 0.
        appendBigEndian (bytes, version >= 2 ? (uint32_t) current : 0u);
        bytes.insert (bytes.end(), bankReservedSize, 0);
    }
    else
    {
        // The name and its terminating zero; the rest of the field is zero as well, so equal
        // names give equal files.
        bytes.insert (bytes.end(), name.begin(), name.end());
        // The padding count relies on the name being shorter than the field, as program()
        // guarantees by its cut.
        bytes.insert (bytes.end(), nameFieldSize - name.size(), 0);
    }

    // The chunk's length precedes its bytes, as fromBytes reads it back.
    appendBigEndian (bytes, (uint32_t) data.size());
    bytes.insert (bytes.end(), data.begin(), data.end());
    return bytes;
}

} // namespace qvhost
