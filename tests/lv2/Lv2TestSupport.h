#pragma once
#include "tests/support/RunProcess.h"

#include <map>
#include <string>
#include <vector>

// What the LV2 tests share: the built files, the tools' environment, audio
// files and the attributes of a state text.
namespace qvlv2
{

std::string buildDir();
std::string vstModulePath();

/** NAME=VALUE settings for running a tool that loads the built binaries
    (under a sanitizer build: its runtime preloaded, leak checks off, since
    the tool itself is not built with it). */
std::vector<std::string> toolEnvironment (const std::string& lv2Path = {});

/** A folder holding only a link to the build's bundle, for LV2_PATH. */
class BundleFolder
{
public:
    BundleFolder();
    const std::string& path() const { return folder.path(); }

private:
    qvtest::TempFolder folder;
};

struct Stereo
{
    std::vector<float> left, right;
};

/** A test signal: tone bursts on both sides at different times and pitches, with a click. */
Stereo testSignal (int sampleRate, int frames);

void writeWav (const std::string& path, const Stereo& signal, int sampleRate);
Stereo readWav (const std::string& path);

/** The attributes of a state document (name -> value text), in any order. */
std::map<std::string, std::string> attributesOf (const std::string& documentText);

/** The value a state text holds for a parameter, read as the processor reads it. */
float valueIn (const std::string& documentText, const std::string& identifier);

/** Samples identical bit for bit (so NaN equals NaN and -0 differs from +0). */
bool sameBits (const std::vector<float>& a, const std::vector<float>& b);

} // namespace qvlv2
