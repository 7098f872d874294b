#pragma once
#include "core/BlockDriver.h"
#include "core/FilterNativeCallbacks.h"
#include "processor/DemoJuceFilter.h"
#include <memory>

/** The product as every front door's instance sets it up: the processor
    with the editor's factory, two channels in and two out, the door attached
    as its way back to the host, and the block driver for the host's blocks.
    Taken down in the reverse order: the door detached before the processor
    goes, so nothing reaches a door that is being destroyed. */
class ProductInstance
{
public:
    explicit ProductInstance (FilterNativeCallbacks& door);
    ~ProductInstance();

    DemoJuceFilter& processor() noexcept { return *filter; }
    BlockDriver& driver() noexcept { return *blocks; }

private:
    std::unique_ptr<DemoJuceFilter> filter;
    std::unique_ptr<BlockDriver> blocks;

    JUCE_DECLARE_NON_COPYABLE (ProductInstance)
};
