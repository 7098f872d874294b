#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvhost
{

/** `--time-mode jump|fade|glide` of `qvhost render`: how the plug-in's delay-time changes
    sound. The plug-in keeps the mode in its program chunk (the "timeMode" attribute, written
    only for fade and glide), which every format carries, so the render sets it there. */

/** The mode's index (0 jump, 1 fade, 2 glide); throws UsageError for another name. */
int parseTimeMode (const std::string& text);

/** The program chunk (enveloped, as a VST 2.4 module hands it out, or the document text
    alone, as a CLAP state) with its time-mode attribute set, in the same form: an existing
    one (in any case) goes, and for fade or glide one is added at the end of the document;
    jump leaves none. Throws HostError when the bytes hold no one-element XML document. */
std::vector<uint8_t> withTimeMode (const std::vector<uint8_t>& chunk, int mode);

} // namespace qvhost
