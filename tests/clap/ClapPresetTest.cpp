// The starter presets through CLAP: the preset discovery factory lists the
// twelve inside the plug-in, and preset-load loads each as its .fxp file's
// program chunk would; program preset files load too.
#include "tests/clap/ClapTestSupport.h"
#include "host/PresetFile.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>

using namespace claptest;
namespace fs = std::filesystem;

namespace
{
    // Checks the plug-in's CLAP preset discovery and preset-load against the starter .fxp files in
    // the source tree. Indexer plays the host's side. Its C callback tables point back at the
    // object through indexer_data and receiver_data, so each callback appends what the provider
    // declares to a vector. Found holds one begin_preset call plus what the later per-preset calls
    // fill in. starterFiles gives the sorted file list, which the test pairs by index with the
    // provider's presets. stateAfterLoading gives the reference state that each preset-load must
    // reproduce.
    struct Found
    {
        // name and key come from begin_preset, with a null key stored as empty; pluginAbi and
        // pluginId come from add_plugin_id for the preset begun last.
        std::string name, key, pluginAbi, pluginId;
        // Stays 0 unless set_flags is called for this preset.
        uint32_t flags = 0;
    };

    /** A host's indexer and metadata receiver that note what the provider says. */
    struct Indexer
    {
        // Each clap::PresetLocation is copied as a struct, so only its location pointer is kept,
        // never the string; the test compares it only against nullptr.
        std::vector<clap::PresetLocation> locations;
        std::vector<std::string> fileExtensions;
        std::vector<Found> presets;
        std::vector<std::string> errors;
        // The indexer the provider is created with; the factory gets its address, so this Indexer
        // must outlive the provider.
        clap::PresetIndexer record {};
        clap::PresetMetadataReceiver receiver {};

        Indexer()
        {
            record.clap_version = clap::interfaceVersion;
            record.name = "test";
            record.vendor = record.url = record.version = "";
            // The callbacks are captureless lambdas turned into C function pointers, so they reach
            // this object only through indexer_data; a copied Indexer would still point at the
            // original.
            record.indexer_data = this;
            record.declare_filetype = [] (const clap::PresetIndexer* i, const clap::PresetFiletype* f)
            {
                static_cast<Indexer*> (i->indexer_data)->fileExtensions.push_back (f->file_extension);
                return true;
            };
            record.declare_location = [] (const clap::PresetIndexer* i, const clap::PresetLocation* l)
            {
                static_cast<Indexer*> (i->indexer_data)->locations.push_back (*l);
                return true;
            };
            // Soundpacks are accepted and dropped, and no indexer extensions are offered.
            record.declare_soundpack = [] (const clap::PresetIndexer*, const clap::PresetSoundpack*) { return true; };
            record.get_extension = [] (const clap::PresetIndexer*, const char*) -> const void* { return nullptr; };

            receiver.receiver_data = this;
            receiver.on_error = [] (const clap::PresetMetadataReceiver* r, int32_t, const char* message)
            { self (r).errors.push_back (message); };
            // Every preset opens a new Found, and the later per-preset callbacks write into
            // presets.back(), so begin_preset must come first for each preset.
            receiver.begin_preset = [] (const clap::PresetMetadataReceiver* r, const char* name, const char* key)
            {
                Found found;
                found.name = name;
                found.key = key != nullptr ? key : "";
                self (r).presets.push_back (found);
                return true;
            };
            receiver.add_plugin_id = [] (const clap::PresetMetadataReceiver* r, const clap::UniversalPluginId* id)
            {
                // Precondition: a begin_preset has already run, since back() on an empty vector is
                // not allowed.
                self (r).presets.back().pluginAbi = id->abi;
                self (r).presets.back().pluginId = id->id;
            };
            receiver.set_soundpack_id = [] (const clap::PresetMetadataReceiver*, const char*) {};
            receiver.set_flags = [] (const clap::PresetMetadataReceiver* r, uint32_t flags) { self (r).presets.back().flags = flags; };
            receiver.add_creator = [] (const clap::PresetMetadataReceiver*, const char*) {};
            receiver.set_description = [] (const clap::PresetMetadataReceiver*, const char*) {};
            receiver.set_timestamps = [] (const clap::PresetMetadataReceiver*, clap::Timestamp, clap::Timestamp) {};
            receiver.add_feature = [] (const clap::PresetMetadataReceiver*, const char*) {};
            receiver.add_extra_info = [] (const clap::PresetMetadataReceiver*, const char*, const char*) {};
        }

        // Recovers the Indexer from receiver_data, which the constructor set to this.
        static Indexer& self (const clap::PresetMetadataReceiver* r) { return *static_cast<Indexer*> (r->receiver_data); }
    };

    // Directory order is unspecified, so the sort by path is what lets file i line up with the
    // provider's i-th preset.
    std::vector<fs::path> starterFiles()
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator (std::string (QV_TEST_SOURCE_DIR) + "/presets"))
            if (e.path().extension() == ".fxp")
                files.push_back (e.path());
        std::sort (files.begin(), files.end());
        return files;
    }

    /** What an instance saves after loading this chunk as its state. */
    std::vector<uint8_t> stateAfterLoading (const std::vector<uint8_t>& chunk)
    {
        // A fresh instance per call, so the saved state reflects this chunk alone and nothing an
        // earlier load left behind.
        auto clap = makeClap();
        EXPECT_TRUE (clap->loadState (chunk));
        return *clap->saveState();
    }
}

TEST (ClapPresets, DiscoveryListsTheStarterPresetsAndEachLoadsAsItsFile)
{
    auto module = qvhost::ClapModule::load (clapPath());
    // get_factory returns an untyped pointer, null when the module has no such factory.
    const auto* factory = static_cast<const clap::PresetDiscoveryFactory*> (module->entry().get_factory (clap::presetDiscoveryFactoryId));
    ASSERT_NE (factory, nullptr);
    // The compat id must give the very same factory object, not merely an equal one.
    EXPECT_EQ (module->entry().get_factory (clap::presetDiscoveryFactoryIdCompat), factory);
    ASSERT_EQ (factory->count (factory), 1u);
    const auto* descriptor = factory->get_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    // Without an indexer, the factory must refuse to create the provider.
    EXPECT_EQ (factory->create (factory, nullptr, descriptor->id), nullptr);

    Indexer indexer;
    const auto* provider = factory->create (factory, &indexer.record, descriptor->id);
    ASSERT_NE (provider, nullptr);
    // init is where the provider declares its filetype and location, so the checks below only hold
    // after it.
    ASSERT_TRUE (provider->init (provider));
    ASSERT_EQ (indexer.locations.size(), 1u);
    EXPECT_EQ (indexer.locations[0].kind, clap::presetLocationPlugin);
    EXPECT_EQ (indexer.locations[0].location, nullptr);
    EXPECT_EQ (indexer.locations[0].flags, (uint32_t) clap::presetIsFactoryContent);
    EXPECT_EQ (indexer.fileExtensions, std::vector<std::string> { "fxp" });

    // A plugin location with a null path asks for every preset held inside the plug-in in one
    // call.
    ASSERT_TRUE (provider->get_metadata (provider, clap::presetLocationPlugin, nullptr, &indexer.receiver));
    const auto files = starterFiles();
    ASSERT_EQ (files.size(), 12u);
    ASSERT_EQ (indexer.presets.size(), files.size());

    // One instance loads every preset in turn, so leftovers from an earlier preset would show up
    // in the state comparison.
    auto clap = makeClap();
    const auto* load = static_cast<const clap::PluginPresetLoad*> (clap->extension (clap::extPresetLoad));
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (clap->extension (clap::extPresetLoadCompat), load);

    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto preset = qvhost::PresetFile::readFile (files[i].string());
        const auto& found = indexer.presets[i];
        SCOPED_TRACE (found.key);
        EXPECT_EQ (found.name, preset.programName());
        // The load key is the file's stem, its name without directory or .fxp extension.
        EXPECT_EQ (found.key, files[i].stem().string());
        EXPECT_EQ (found.pluginAbi, "clap");
        EXPECT_EQ (found.pluginId, "com.quarvel.qv-delay-tx");
        EXPECT_EQ (found.flags, (uint32_t) clap::presetIsFactoryContent);

        ASSERT_TRUE (load->from_location (&clap->plugin(), clap::presetLocationPlugin, nullptr, found.key.c_str()));
        // Loading by key must leave exactly the state that a fresh instance saves after loading
        // the file's program chunk.
        EXPECT_EQ (*clap->saveState(), stateAfterLoading (preset.chunk()));
    }

    // A program preset file of the plug-in's is one preset, loaded from its path.
    Indexer single;
    // files[4] is the fifth file in sorted order, offered here as a file location with its full
    // path.
    ASSERT_TRUE (provider->get_metadata (provider, clap::presetLocationFile, files[4].c_str(), &single.receiver));
    ASSERT_EQ (single.presets.size(), 1u);
    // A file holds one preset, so it carries no key; a null key and an empty one both read as
    // empty here.
    EXPECT_EQ (single.presets[0].key, "");
    EXPECT_TRUE (load->from_location (&clap->plugin(), clap::presetLocationFile, files[4].c_str(), nullptr));
    EXPECT_EQ (*clap->saveState(), stateAfterLoading (qvhost::PresetFile::readFile (files[4].string()).chunk()));

    // What is no starter preset or no program file of the plug-in's changes nothing.
    const auto before = clap->saveState();
    // A bank file rather than a program file, so both metadata and loading must refuse it.
    const std::string bank = std::string (QV_TEST_SOURCE_DIR) + "/presets/starter-set.fxb";
    EXPECT_FALSE (load->from_location (&clap->plugin(), clap::presetLocationPlugin, nullptr, "13-no-such-preset"));
    // A plugin location needs a key; null is refused.
    EXPECT_FALSE (load->from_location (&clap->plugin(), clap::presetLocationPlugin, nullptr, nullptr));
    EXPECT_FALSE (load->from_location (&clap->plugin(), clap::presetLocationFile, bank.c_str(), nullptr));
    EXPECT_FALSE (load->from_location (&clap->plugin(), clap::presetLocationFile, "/no/such/file.fxp", nullptr));
    // Compares the optional saved states, so a failed save before and after would also compare
    // equal.
    EXPECT_EQ (clap->saveState(), before);
    EXPECT_FALSE (provider->get_metadata (provider, clap::presetLocationFile, bank.c_str(), &single.receiver));
    // The refused bank is reported through on_error exactly once.
    EXPECT_EQ (single.errors.size(), 1u);

    provider->destroy (provider);
}
