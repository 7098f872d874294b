#pragma once
#include "core/ChunkText.h"
#include <cstddef>

/** Takes a state document of an older layout to the current one, by its
    "Version" attribute, before the processor reads it. Each step takes a
    document of one version to the next; they run oldest first, from the
    document's version on. A document without a readable version is of the
    first layout the processor ever wrote ("1.1.0"). A document of a newer
    version than this processor's is read as it is: the attributes it knows
    are taken and the rest left, so a session from a later release still
    opens. The document's version is the current one afterwards.

    Today there are no steps: every version written so far has the current
    layout. A change to the layout adds its step to the table in
    StateMigration.cpp, and a row to the table test. */
namespace StateMigration
{
    struct Step
    {
        const char* from;   // documents of this version ...
        const char* to;     // ... become documents of this one
        void (*apply) (ChunkElement& document);
    };

    enum class Outcome { current, migrated, newer };

    /** The version a document has ("1.1.0" without a readable one). */
    const char* firstVersion() noexcept;

    /** Runs the steps that apply to the document. */
    Outcome migrate (ChunkElement& document);

    /** Whether migrate would change the document (it is of an older
        version), so a reader can take a current one as it is, uncopied. */
    bool isOlder (const ChunkElement& document);

    /** The same with another table of steps and current version (for tests). */
    Outcome migrate (ChunkElement& document, const Step* steps, size_t count, const char* currentVersion);

    /** -1, 0 or 1 as version a is before, the same as or after b, comparing
        dotted numbers ("1.10.0" after "1.9.2"); a missing part counts 0. */
    int compareVersions (const char* a, const char* b) noexcept;
}
