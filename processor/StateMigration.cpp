/*
 * Brings a state document's layout up to the current one by its Version attribute. versionOf reads
 * that attribute, and falls back to the first version when it is missing or malformed.
 * compareVersions orders dotted numbers part by part. migrate runs each step in the table whose
 * from is not older than the document's version so far, then stamps the current version. With the
 * table empty, it only rewrites the version of older documents and leaves newer ones untouched.
 */
#include "processor/StateMigration.h"
#include "core/PluginIdentity.h"
#include <cstdlib>
#include <cstring>
#include <string>

namespace StateMigration
{
namespace
{
    // The steps from one layout to the next, oldest first. None yet.
    constexpr Step noSteps[1] = { { nullptr, nullptr, nullptr } };
    // With a count of 0, the placeholder row of noSteps is never read.
    constexpr size_t stepCount = 0;

    constexpr const char* versionAttribute = "Version";

    /** The number at p (digits only) and where it ends; 0 without digits. */
    long partAt (const char*& p) noexcept
    {
        long n = 0;

        while (*p >= '0' && *p <= '9')
        {
            // Digits past this point are scanned but not added, so a very long part stops growing
            // instead of overflowing.
            if (n < 100000000)
                n = n * 10 + (*p - '0');
            ++p;
        }

        return n;
    }

    bool isVersionText (const std::string& text)
    {
        // Rejects ".1", "1.", "1..2", and any letter or sign; such documents count as the first
        // version.
        if (text.empty() || text.front() == '.' || text.back() == '.')
            return false;

        for (const char c : text)
            if (! ((c >= '0' && c <= '9') || c == '.'))
                return false;

        return text.find ("..") == std::string::npos;
    }

    /** The document's version text, or the first version without a readable one. */
    std::string versionOf (const ChunkElement& document)
    {
        for (const auto& [name, value] : document.attributes)
            if (name == versionAttribute)
            {
                const std::string text = value.toStdString();
                return isVersionText (text) ? text : firstVersion();
            }

        return firstVersion();
    }

    void setVersion (ChunkElement& document, const char* version)
    {
        for (auto& [name, value] : document.attributes)
            if (name == versionAttribute)
            {
                value = version;
                return;
            }

        // A document without the attribute gets it as its first attribute.
        document.attributes.insert (document.attributes.begin(), { versionAttribute, juce::String (version) });
    }
}

const char* firstVersion() noexcept { return "1.1.0"; }

int compareVersions (const char* a, const char* b) noexcept
{
    // Runs until both texts end; a side that has ended yields 0, so "1.1" equals "1.1.0". For
    // "1.10.0" against "1.9.2", the second parts are 10 and 9, so the result is 1.
    while (*a != 0 || *b != 0)
    {
        const long x = partAt (a), y = partAt (b);

        if (x != y)
            return x < y ? -1 : 1;

        if (*a == '.') ++a;
        if (*b == '.') ++b;

        // Anything else ends the comparison where it stands.
        if ((*a != 0 && (*a < '0' || *a > '9')) || (*b != 0 && (*b < '0' || *b > '9')))
            break;
    }

    return 0;
}

bool isOlder (const ChunkElement& document)
{
    return compareVersions (versionOf (document).c_str(), PluginIdentity::stateVersion) < 0;
}

Outcome migrate (ChunkElement& document)
{
    return migrate (document, noSteps, stepCount, PluginIdentity::stateVersion);
}

Outcome migrate (ChunkElement& document, const Step* steps, size_t count, const char* currentVersion)
{
    std::string version = versionOf (document);
    const int against = compareVersions (version.c_str(), currentVersion);

    if (against > 0)
        return Outcome::newer;

    bool changed = false;

    for (size_t i = 0; i < count; ++i)
    {
        // A step applies when its from is at or after the version reached so far. Because version
        // then advances to the step's to, consecutive steps chain.
        if (compareVersions (steps[i].from, version.c_str()) < 0)
            continue;   // a step for documents older than this one

        steps[i].apply (document);
        version = steps[i].to;
        changed = true;
    }

    // An older document gets the current version stamped even when no step ran; a newer one has
    // already returned unchanged.
    if (against < 0 || changed)
    {
        setVersion (document, currentVersion);
        return Outcome::migrated;
    }

    return Outcome::current;
}
}
