/*
 * Shared helpers for the LV2 tests. They find the build outputs and build the environment that
 * external tools run under. They also provide a folder that exposes only the built bundle, a fixed
 * stereo test signal, and WAV input and output through libsndfile as interleaved 32-bit float. For
 * state text, they pull out name="value" attributes and compare sample vectors bit for bit.
 */
#include "tests/lv2/Lv2TestSupport.h"
#include "tests/lv2/Lv2TestHost.h"

#include <sndfile.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

namespace qvlv2
{

std::string buildDir()
{
    // A QV_BUILD_DIR set in the environment wins over the directory compiled in as
    // QV_TEST_BUILD_DIR.
    const char* dir = std::getenv ("QV_BUILD_DIR");
    return dir != nullptr ? dir : QV_TEST_BUILD_DIR;
}

std::string vstModulePath()
{
    return buildDir() + "/QV-DelayTX.so";
}

std::vector<std::string> toolEnvironment (const std::string& lv2Path)
{
    std::vector<std::string> environment;
    // With an empty path, no LV2_PATH entry is added at all.
    if (! lv2Path.empty())
        environment.push_back ("LV2_PATH=" + lv2Path);
#ifdef QV_TEST_SANITIZER_RUNTIME
    environment.push_back (std::string ("LD_PRELOAD=") + QV_TEST_SANITIZER_RUNTIME);
    environment.push_back ("ASAN_OPTIONS=detect_leaks=0");
#endif
    return environment;
}

BundleFolder::BundleFolder()
{
    // The link target is made absolute so that it resolves the same whatever the current directory
    // is when a tool follows it.
    std::filesystem::create_directory_symlink (std::filesystem::absolute (bundlePath()),
                                               folder.file ("QV-DelayTX.lv2"));
}

Stereo testSignal (int sampleRate, int frames)
{
    Stereo s;
    s.left.assign ((size_t) frames, 0.0f);
    s.right.assign ((size_t) frames, 0.0f);
    const double pi = 3.14159265358979323846;
    // The period is a quarter second, e.g. 12000 frames at 48000 Hz. Left bursts then fill frames
    // 0 to 1999 of each period (period/6), and right bursts fill frames 6000 to 7499 (period/8,
    // shifted by half a period).
    const int period = sampleRate / 4;

    for (int i = 0; i < frames; ++i)
    {
        if (i % period < period / 6)
            s.left[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * 440.0 * i / sampleRate));
        if ((i + period / 2) % period < period / 8)
            s.right[(size_t) i] = (float) (0.3 * std::sin (2.0 * pi * 660.0 * i / sampleRate));
    }

    // This click overwrites whatever the burst put at frame 7, so frames must be at least 8.
    s.left[7] = 0.9f;
    return s;
}

void writeWav (const std::string& path, const Stereo& signal, int sampleRate)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        throw std::runtime_error ("cannot write " + path);

    // Frames are interleaved left then right, and right is read with the same length as left.
    std::vector<float> frames (signal.left.size() * 2);
    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        frames[2 * i] = signal.left[i];
        frames[2 * i + 1] = signal.right[i];
    }
    sf_writef_float (f, frames.data(), (sf_count_t) signal.left.size());
    sf_close (f);
}

Stereo readWav (const std::string& path)
{
    SF_INFO info {};
    SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
    Stereo s;
    // Unlike writeWav, a file that fails to open or is not stereo gives an empty Stereo instead of
    // throwing.
    if (f == nullptr || info.channels != 2)
    {
        if (f != nullptr)
            sf_close (f);
        return s;
    }

    std::vector<float> frames ((size_t) info.frames * 2);
    sf_readf_float (f, frames.data(), info.frames);
    sf_close (f);
    for (size_t i = 0; i < (size_t) info.frames; ++i)
    {
        s.left.push_back (frames[2 * i]);
        s.right.push_back (frames[2 * i + 1]);
    }
    return s;
}

std::map<std::string, std::string> attributesOf (const std::string& documentText)
{
    std::map<std::string, std::string> attributes;
    // Values cannot contain quotes. When a name occurs more than once, the last value found wins
    // in the map.
    static const std::regex attribute (R"re(([A-Za-z_][A-Za-z0-9_]*)="([^"]*)")re");
    for (std::sregex_iterator i (documentText.begin(), documentText.end(), attribute), end; i != end; ++i)
        attributes[(*i)[1].str()] = (*i)[2].str();
    return attributes;
}

float valueIn (const std::string& documentText, const std::string& identifier)
{
    const auto attributes = attributesOf (documentText);
    const auto found = attributes.find (identifier);
    // A missing identifier gives NaN, while text that strtof cannot parse gives 0.
    return found == attributes.end() ? std::nanf ("") : std::strtof (found->second.c_str(), nullptr);
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // The size check comes first, so memcmp never reads past the shorter vector.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

} // namespace qvlv2
