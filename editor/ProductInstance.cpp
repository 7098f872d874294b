/*
 * Builds the stereo processor with the host door attached, then the block driver over it; teardown
 * detaches the door, then frees driver before processor.
 */
#include "editor/ProductInstance.h"
#include "editor/DemoEditorComponent.h"

ProductInstance::ProductInstance (FilterNativeCallbacks& door)
    : filter (std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create))
{
    filter->numInputChannels = 2;
    filter->numOutputChannels = 2;
    filter->attachHost (&door);
    blocks = std::make_unique<BlockDriver> (*filter);
}

ProductInstance::~ProductInstance()
{
    filter->attachHost (nullptr);
    blocks.reset();
    filter.reset();
}
