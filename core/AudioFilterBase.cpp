/*
 * Host-facing helpers of the processor base. Parameter changes, gestures and transport queries go
 * to the attached FilterNativeCallbacks when one exists; otherwise they apply locally or report
 * nothing. The open editor is created on first request and stored under processLock. State chunks
 * are written and read as a single-element document inside the StateEnvelope wrapper.
 */
#include "core/AudioFilterBase.h"
#include "core/AudioFilterEditor.h"
#include "core/StateEnvelope.h"
#include <algorithm>
#include <cstring>

AudioFilterBase::AudioFilterBase() = default;
AudioFilterBase::~AudioFilterBase() = default;

void AudioFilterBase::getProgramState (juce::MemoryBlock& destination)
{
    getState (destination);
}

void AudioFilterBase::setProgramState (const void* data, int sizeInBytes)
{
    setState (data, sizeInBytes);
}

bool AudioFilterBase::applyStateDocument (const ChunkElement&, bool)
{
    return false;
}

void AudioFilterBase::attachHost (FilterNativeCallbacks* callbacks) noexcept
{
    hostCallbacks = callbacks;
}

void AudioFilterBase::setParameterAndNotifyHost (int index, float value)
{
    // With a host, only the host is told and setParameter is not called here. Without one, the
    // value goes straight to the processor.
    if (hostCallbacks != nullptr)
        hostCallbacks->reportParameterChange (index, value);
    else
        setParameter (index, value);
}

void AudioFilterBase::beginParameterGesture()
{
    if (hostCallbacks != nullptr)
        hostCallbacks->beginParameterGesture();
}

void AudioFilterBase::endParameterGesture()
{
    if (hostCallbacks != nullptr)
        hostCallbacks->endParameterGesture();
}

bool AudioFilterBase::getHostPosition (HostPosition& position)
{
    return hostCallbacks != nullptr && hostCallbacks->queryHostPosition (position);
}

AudioFilterEditor* AudioFilterBase::getOrCreateEditor()
{
    // createEditor runs outside the lock. Only the store of the pointer takes processLock, the
    // lock processBlock runs under.
    if (activeEditor != nullptr)
        return activeEditor;

    auto* editor = createEditor();

    if (editor != nullptr)
    {
        const juce::ScopedLock sl (processLock);
        activeEditor = editor;
    }

    return editor;
}

void AudioFilterBase::forgetEditor (AudioFilterEditor* editor)
{
    const juce::ScopedLock sl (processLock);

    // A pointer to a different editor is left alone, so an older editor closing late cannot clear
    // the current one.
    if (activeEditor == editor)
        activeEditor = nullptr;
}

//==============================================================================
void AudioFilterBase::writeXmlChunk (const ChunkElement& element, juce::MemoryBlock& destination)
{
    const std::string text = ChunkText::writeDocument (element);
    StateEnvelope::wrap (text.data(), text.size(), destination);
}

std::unique_ptr<ChunkElement> AudioFilterBase::readXmlChunk (const void* data, int sizeInBytes)
{
    const uint8_t* text = nullptr;
    size_t length = 0;

    // A negative size is refused before the cast to size_t, which would otherwise turn it into a
    // huge length.
    if (sizeInBytes < 0 || ! StateEnvelope::unwrap (data, (size_t) sizeInBytes, text, length))
        return nullptr;

    return ChunkText::parseDocument (text, length);
}
