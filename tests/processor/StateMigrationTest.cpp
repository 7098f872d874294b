// The state's version read, and the steps that take an older document to
// the current layout: the real table (no steps yet) and a table of two
// steps that shows where a future change goes.
#include <gtest/gtest.h>
#include "core/PluginIdentity.h"
#include "processor/StateMigration.h"
#include <string>
#include <vector>

using StateMigration::Outcome;

namespace
{
    // A null version leaves the Version attribute out entirely, the case both tables below treat
    // as the first layout; the two values are what the tests later check survive migration.
    ChunkElement documentWith (const char* version)
    {
        ChunkElement doc;
        doc.tag = "QV-DELAY_TX_PRESET";
        if (version != nullptr)
            doc.add ("Version", version);
        doc.add ("fOld", "0.25");
        doc.add ("programName", "Slap");
        return doc;
    }

    // Linear scan that returns a pointer into doc.attributes for the first matching name, or null
    // when none matches; the pointer is valid only while doc is not changed.
    const juce::String* attribute (const ChunkElement& doc, const char* name)
    {
        for (const auto& [n, v] : doc.attributes)
            if (n == name)
                return &v;
        return nullptr;
    }

    // A future layout: 1.2.0 renamed fOld to fNew; 1.3.0 added fMode (0 keeps
    // the old behaviour).
    void renameOld (ChunkElement& doc)
    {
        // Binding by reference lets the name be rewritten in place, so the value 0.25 and the
        // attribute's position stay as they were.
        for (auto& [n, v] : doc.attributes)
            if (n == "fOld")
                n = "fNew";
    }

    void addMode (ChunkElement& doc) { doc.add ("fMode", "0"); }

    // The steps chain by version: a 1.1.0 document runs renameOld then addMode, and a 1.2.0
    // document runs only addMode.
    const StateMigration::Step futureSteps[] = {
        { "1.1.0", "1.2.0", renameOld },
        { "1.2.0", "1.3.0", addMode },
    };
}

TEST (StateMigration, TodaysTableTakesEveryDocumentAsItIsAndReadsItsVersion)
{
    struct Case
    {
        const char* what;
        const char* version;
        Outcome outcome;
        const char* versionAfter;   // null: none written
    };

    // The version is rewritten to stateVersion only for an older document, even though today's
    // table has no steps; an unreadable version such as one.one counts as current and is left as
    // written.
    const Case cases[] = {
        { "the current version",       PluginIdentity::stateVersion, Outcome::current,  PluginIdentity::stateVersion },
        { "no version",                nullptr,                      Outcome::current,  nullptr },
        { "a version past reading",    "one.one",                    Outcome::current,  "one.one" },
        { "an older version",          "1.0.0",                      Outcome::migrated, PluginIdentity::stateVersion },
        { "a newer version",           "1.2.0",                      Outcome::newer,    "1.2.0" },
        { "a much newer one",          "10.0",                       Outcome::newer,    "10.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChunkElement doc = documentWith (c.version);
        // isOlder must agree with the outcome before migrate, and must be false afterwards in
        // every case, newer ones included.
        EXPECT_EQ (StateMigration::isOlder (doc), c.outcome == Outcome::migrated);
        EXPECT_EQ (StateMigration::migrate (doc), c.outcome);
        EXPECT_FALSE (StateMigration::isOlder (doc)) << "current afterwards";

        const auto* version = attribute (doc, "Version");
        // ASSERT rather than EXPECT, so a missing attribute stops this case before the pointer is
        // dereferenced.
        ASSERT_EQ (version != nullptr, c.versionAfter != nullptr);
        if (version != nullptr)
        {
            EXPECT_EQ (*version, juce::String (c.versionAfter));
        }

        // The values are left as they were.
        ASSERT_NE (attribute (doc, "fOld"), nullptr);
        EXPECT_EQ (*attribute (doc, "fOld"), "0.25");
        EXPECT_EQ (*attribute (doc, "programName"), "Slap");
    }
}

TEST (StateMigration, AFutureTableRunsTheStepsFromTheDocumentsVersionOnOldestFirst)
{
    struct Case
    {
        const char* what;
        const char* version;
        Outcome outcome;
        bool renamed, modeAdded;
    };

    // Trace for 1.2.0: only addMode runs, so fOld keeps its name and fNew stays absent; 1.4.0 is
    // past the target, so neither step runs.
    const Case cases[] = {
        { "the first layout",           "1.1.0", Outcome::migrated, true,  true },
        { "no version: the first",      nullptr, Outcome::migrated, true,  true },
        { "the middle layout",          "1.2.0", Outcome::migrated, false, true },
        { "the current layout",         "1.3.0", Outcome::current,  false, false },
        { "newer than the table",       "1.4.0", Outcome::newer,    false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChunkElement doc = documentWith (c.version);
        // The table, its step count and the target version are passed in place of today's table.
        EXPECT_EQ (StateMigration::migrate (doc, futureSteps, 2, "1.3.0"), c.outcome);
        EXPECT_EQ (attribute (doc, "fNew") != nullptr, c.renamed);
        EXPECT_EQ (attribute (doc, "fMode") != nullptr, c.modeAdded);

        // Version is checked only when steps ran; current and newer documents keep whatever they
        // had.
        if (c.outcome == Outcome::migrated)
        {
            ASSERT_NE (attribute (doc, "Version"), nullptr);
            EXPECT_EQ (*attribute (doc, "Version"), "1.3.0");
        }
    }
}

TEST (StateMigration, ComparesVersionsAsDottedNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };

    // Components compare as numbers, and a missing one counts as zero: 1.1 equals 1.1.0, 10 beats
    // 9 in 1.10.0 against 1.9.2, and an empty string equals 0.
    const Case cases[] = {
        { "1.1.0", "1.1.0", 0 },
        { "1.1", "1.1.0", 0 },
        { "1.0.9", "1.1.0", -1 },
        { "1.10.0", "1.9.2", 1 },
        { "2", "1.99.99", 1 },
        { "", "0", 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (StateMigration::compareVersions (c.a, c.b), c.order) << c.a << " against " << c.b;
        // Each pair is also checked swapped, so the order must flip its sign.
        EXPECT_EQ (StateMigration::compareVersions (c.b, c.a), -c.order) << c.b << " against " << c.a;
    }
}
