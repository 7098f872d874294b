/*
 * Wraps a libsndfile handle so that an audio file is read or written in interleaved float frames
 * and closed exactly once, with each failure raised as a HostError naming the path. The two static
 * open functions check their input and build the object through the private constructor. Reading
 * takes the frame count from the file's header, while writing starts at zero and adds the frames
 * as they are written. A file being written should be finished with close(), which reports header
 * or flush errors; the destructor only closes the file quietly. feedBlocks reads a file through
 * read(), splits each block into per-channel buffers, calls the processor for the block, and then
 * feeds a tail of silent blocks.
 */
#include "host/tool/SoundFile.h"
#include "host/HostError.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace qvhost
{

// Trims trailing periods, newlines and spaces from libsndfile's error text so that it sits after
// "': " cleanly; a text ending in ".\n" loses both. Pass nullptr for errors from sf_open, where no
// handle exists yet.
static std::string reason (SNDFILE* file)
{
    std::string text = sf_strerror (file);
    while (! text.empty() && (text.back() == '.' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

SoundFile::SoundFile (SNDFILE* file, std::string p, int ch, int sr, int64_t n, int fmt, bool forWriting)
    : handle (file), path (std::move (p)), numChannels (ch), rate (sr), numFrames (n), fileFormat (fmt), writing (forWriting)
{
}

// The moved-from object gets a null handle, so only one destructor calls sf_close; move assignment
// is deleted, so this is the only transfer.
SoundFile::SoundFile (SoundFile&& other) noexcept
    : handle (other.handle), path (std::move (other.path)), numChannels (other.numChannels), rate (other.rate),
      numFrames (other.numFrames), fileFormat (other.fileFormat), writing (other.writing)
{
    other.handle = nullptr;
}

SoundFile::~SoundFile()
{
    if (handle != nullptr)
        sf_close (handle);
}

SoundFile SoundFile::openForReading (const std::string& path)
{
    // The stat call runs before sf_open so that a missing file reports the errno text and a folder
    // gets its own message instead of libsndfile's reason.
    struct stat st {};
    if (::stat (path.c_str(), &st) != 0)
        throw HostError ("cannot read '" + path + "': " + std::strerror (errno));
    if (S_ISDIR (st.st_mode))
        throw HostError ("cannot read '" + path + "': it is a folder");

    SF_INFO info {};
    SNDFILE* file = sf_open (path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw HostError ("cannot read '" + path + "': " + reason (nullptr));
    // A file with no channels or no sample rate is closed before the throw, because no SoundFile
    // object owns it yet.
    if (info.channels < 1 || info.samplerate < 1)
    {
        sf_close (file);
        throw HostError ("cannot read '" + path + "': no channels or no sample rate");
    }
    return SoundFile (file, path, info.channels, info.samplerate, info.frames, info.format, false);
}

SoundFile SoundFile::openForWriting (int descriptor, const std::string& path, int format, int channels, int sampleRate)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    // sf_format_check rejects a combination of format, channel count and rate before any byte
    // reaches the descriptor.
    if (sf_format_check (&info) == 0)
        throw HostError ("cannot write '" + path + "': the format cannot hold " + std::to_string (channels)
                         + " channels at " + std::to_string (sampleRate) + " Hz in this sample format");

    // SF_FALSE tells libsndfile not to close the descriptor, so it stays the caller's to close.
    SNDFILE* file = sf_open_fd (descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        throw HostError ("cannot write '" + path + "': " + reason (nullptr));

    // Integer formats: clip what lies outside full scale instead of letting it wrap around.
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT && (format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE)
        sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return SoundFile (file, path, channels, sampleRate, 0, format, true);
}

int SoundFile::majorFormatForName (const std::string& path)
{
    // An extension counts only after the last slash, so "dir.v2/take" gives 0, "Take.WAV" gives
    // SF_FORMAT_WAV, and "name." gives an empty extension and 0.
    const auto slash = path.find_last_of ('/');
    const auto dot = path.find_last_of ('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    std::string ext = path.substr (dot + 1);
    std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    if (ext == "wav")
        return SF_FORMAT_WAV;
    if (ext == "aif" || ext == "aiff")
        return SF_FORMAT_AIFF;
    if (ext == "flac")
        return SF_FORMAT_FLAC;
    return 0;
}

int64_t SoundFile::read (float* interleaved, int64_t frames)
{
    // sf_readf_float returns 0 both at the end of the file and on some errors, so a zero result is
    // an error only when sf_error reports one.
    const sf_count_t n = sf_readf_float (handle, interleaved, frames);
    if (n < 0)
        throw HostError ("cannot read '" + path + "': " + reason (handle));
    if (n == 0 && sf_error (handle) != SF_ERR_NO_ERROR)
        throw HostError ("cannot read '" + path + "': " + reason (handle));
    return n;
}

void SoundFile::write (const float* interleaved, int64_t frames)
{
    if (frames <= 0)
        return;
    const sf_count_t n = sf_writef_float (handle, interleaved, frames);
    if (n != frames)
        throw HostError ("cannot write '" + path + "': " + reason (handle));
    // For a file opened for writing, numFrames starts at 0, so frames() gives the total written so
    // far.
    numFrames += n;
}

void SoundFile::close()
{
    if (handle == nullptr)
        return;
    if (! writing)
    {
        sf_close (handle);
        handle = nullptr;
        return;
    }
    // The error state and its text are taken before sf_close, because the handle is gone
    // afterwards. A failed sync or a failed close both throw, but only after the handle is nulled,
    // so the destructor does not close it again.
    sf_write_sync (handle);
    const int error = sf_error (handle);
    const std::string why = reason (handle);
    const int closed = sf_close (handle);
    handle = nullptr;
    if (error != SF_ERR_NO_ERROR || closed != 0)
        throw HostError ("cannot write '" + path + "': " + why);
}

// The input is read into `interleaved`, which must hold block × the file's channels. For a file
// that is not mono, buffer c takes file channel c, so the file needs at least as many channels as
// there are buffers, and each buffer must hold block floats.
int64_t feedBlocks (SoundFile& input, std::vector<float>& interleaved, std::vector<std::vector<float>>& channels,
                    int32_t block, int64_t tailFrames, const std::function<void (int32_t)>& processBlock)
{
    const int inChannels = input.channels();
    int64_t inputFrames = 0;
    for (;;)
    {
        // A read returns at most `block` frames, so the narrowing cast to int32_t cannot lose any
        // value.
        const auto got = (int32_t) input.read (interleaved.data(), block);
        if (got == 0)
            break;
        inputFrames += got;
        for (size_t c = 0; c < channels.size(); ++c)
        {
            const size_t source = inChannels == 1 ? 0 : c;
            for (int32_t f = 0; f < got; ++f)
                channels[c][(size_t) f] = interleaved[(size_t) f * (size_t) inChannels + source];
        }
        processBlock (got);
    }

    // The buffers are zeroed only once, before the tail. With tailFrames 1000 and block 512,
    // processBlock runs for 512 frames and then for 488.
    for (auto& b : channels)
        std::fill (b.begin(), b.end(), 0.0f);
    for (int64_t left = tailFrames; left > 0;)
    {
        const auto frames = (int32_t) std::min<int64_t> (left, block);
        processBlock (frames);
        left -= frames;
    }
    return inputFrames;
}

} // namespace qvhost
