/*
 * Stores the processor pointer, which the editor never owns or deletes.
 */
#include "core/AudioFilterEditor.h"

AudioFilterEditor::AudioFilterEditor (AudioFilterBase* ownerProcessor)
    : processor (ownerProcessor)
{
}

AudioFilterEditor::~AudioFilterEditor() = default;
