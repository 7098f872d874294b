#include "processor/DemoJuceFilter.h"
#include "dsp/qDelaySyncCS.h"
#include "core/XmlAttributeIndex.h"
#include "processor/BankAttributes.h"
#include "processor/ValueText.h"
#include <cmath>
#include <cstring>

using namespace ParameterTable;

namespace
{
    constexpr int changeForwardIntervalMs = 15;
}

DemoJuceFilter::DemoJuceFilter (EditorFactory editorFactory)
    : makeEditor (editorFactory)
{
    for (int i = 0; i < numParameters; ++i)
        storeValue (i, defaults[i]);

    for (auto& p : programs)
        p = std::make_unique<ProgramRecord>();

    engine = std::make_unique<qDelaySyncCS>();
    engine->setBypass (false);

    // Made on the message thread (as the entry does), the changes of the
    // first moments are sent at once too; otherwise the timer learns it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    setCurrentProgram (0);

    lastHostPosition = HostPosition::defaults();

    startTimer (changeForwardIntervalMs);
}

DemoJuceFilter::~DemoJuceFilter()
{
    stopTimer();
}

//==============================================================================
int DemoJuceFilter::getNumParameters()
{
    return numParameters;
}

juce::String DemoJuceFilter::getParameterName (int index)
{
    return isValidIndex (index) ? juce::String (shortNames[index]) : juce::String();
}

float DemoJuceFilter::getParameter (int index)
{
    return isValidIndex (index) ? value (index) : 0.0f;
}

juce::String DemoJuceFilter::getParameterText (int index)
{
    return isValidIndex (index) ? ValueText::fixed ((double) value (index), 2) : juce::String();
}

void DemoJuceFilter::setParameter (int index, float newValue)
{
    if (! std::isfinite (newValue))
        return;

    auto& record = *programs[(size_t) currentProgram.load (std::memory_order_relaxed)];
    float taken = 0.0f;

    if (ValuePolicy::sanitise (index, (double) newValue, getValueRange(), taken))
    {
        record.set (index, taken);
        storeValue (index, taken);
    }

    notifyChange();
}

bool DemoJuceFilter::getParameterProperties (int index, ParameterProperties& properties)
{
    if (! isValidIndex (index))
        return false;

    const auto& group = groups[groupOf (index)];
    properties.label = fullNames[index];
    properties.shortLabel = compactLabels[index];
    properties.category = group.name;
    properties.categoryNumber = groupOf (index) + 1;
    properties.parametersInCategory = group.count;
    properties.isSwitch = isSwitch[index];

    if (! properties.isSwitch)
    {
        properties.step = 0.01f;
        properties.smallStep = 0.001f;
        properties.largeStep = 0.1f;
    }

    return true;
}

//==============================================================================
int DemoJuceFilter::getNumPrograms()
{
    return numPrograms;
}

int DemoJuceFilter::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

void DemoJuceFilter::setCurrentProgram (int index)
{
    // Callers other than the host interface may pass anything; an index
    // outside the bank would select a record that does not exist.
    if (index < 0 || index >= numPrograms)
        return;

    currentProgram.store (index, std::memory_order_relaxed);

    auto& record = *programs[(size_t) index];

    for (int j = 0; j < numParameters; ++j)
        setParameter (j, record.get (j));
}

juce::String DemoJuceFilter::getProgramName (int index)
{
    if (index < 0 || index >= numPrograms)
        return {};

    const std::lock_guard<std::mutex> lock (textLock);
    return programs[(size_t) index]->name;
}

juce::String DemoJuceFilter::getCurrentProgramName() const
{
    const std::lock_guard<std::mutex> lock (textLock);
    return currentProgramName;
}

void DemoJuceFilter::renameProgram (int index, const juce::String& newName)
{
    const std::lock_guard<std::mutex> lock (textLock);

    if (index >= 0 && index < numPrograms)
        programs[(size_t) index]->name = newName;

    currentProgramName = newName;
}

//==============================================================================
void DemoJuceFilter::getProgramState (juce::MemoryBlock& destination)
{
    ChunkElement doc;
    doc.tag = presetTag;
    doc.attributes.reserve (numParameters + 2);
    doc.add ("Version", stateVersion);

    const std::lock_guard<std::mutex> lock (textLock);

    for (int i = 0; i < numParameters; ++i)
        doc.add (identifiers[i], ChunkText::formatNumber (value (i)));

    doc.add ("programName", currentProgramName);
    writeXmlChunk (doc, destination);
}

void DemoJuceFilter::getState (juce::MemoryBlock& destination)
{
    ChunkElement doc;
    doc.tag = bankTag;
    doc.attributes.reserve (1 + (size_t) numPrograms * (numParameters + 1));
    doc.add ("Version", stateVersion);

    const std::lock_guard<std::mutex> lock (textLock);

    for (int p = 0; p < numPrograms; ++p)
    {
        const auto& record = *programs[(size_t) p];
        const std::string suffix = std::to_string (p);

        for (int i = 0; i < numParameters; ++i)
            doc.add (identifiers[i] + suffix, ChunkText::formatNumber (record.get (i)));

        doc.add ("ProgramName" + suffix, record.name);
    }

    writeXmlChunk (doc, destination);
}

void DemoJuceFilter::setProgramState (const void* data, int sizeInBytes)
{
    auto element = readXmlChunk (data, sizeInBytes);

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (presetTag))
        return;

    const XmlAttributeIndex attributes (*element);

    {
        const std::lock_guard<std::mutex> lock (textLock);
        auto& record = *programs[(size_t) currentProgram.load (std::memory_order_relaxed)];

        for (int i = 0; i < numParameters; ++i)
        {
            const auto* text = attributes.find (identifiers[i]);
            float v = 0.0f;

            if (text == nullptr || ! takeStateValue (i, *text, v))
                v = ValuePolicy::sanitise (i, (double) value (i), getValueRange(), v) ? v : defaults[i];

            record.set (i, v);
            storeValue (i, v);
        }

        const auto* name = attributes.find ("programName");
        const juce::String newName = name != nullptr ? *name : currentProgramName;
        record.name = newName;
        currentProgramName = newName;
    }

    notifyChange();
}

void DemoJuceFilter::setState (const void* data, int sizeInBytes)
{
    auto element = readXmlChunk (data, sizeInBytes);

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (bankTag))
        return;

    const BankAttributes attributes (*element);

    {
        const std::lock_guard<std::mutex> lock (textLock);

        for (int p = 0; p < getNumPrograms(); ++p)
        {
            auto& record = *programs[(size_t) p];

            for (int i = 0; i < numParameters; ++i)
            {
                const auto* text = attributes.value (p, i);
                float v = 0.0f;

                if (text == nullptr || ! takeStateValue (i, *text, v))
                    v = ValuePolicy::sanitise (i, (double) value (i), getValueRange(), v) ? v : defaults[i];

                record.set (i, v);
            }

            const auto* name = attributes.programName (p);
            record.name = name != nullptr ? *name : currentProgramName;
        }

        // The current program comes back as it was saved, as selecting it would
        // bring it: hosts restore a session with the bank alone and select no
        // program afterwards.
        const auto& current = *programs[(size_t) currentProgram.load (std::memory_order_relaxed)];

        for (int i = 0; i < numParameters; ++i)
            storeValue (i, current.get (i));

        currentProgramName = current.name;
    }

    notifyChange();
}

bool DemoJuceFilter::takeStateValue (int index, const juce::String& text, float& taken) const noexcept
{
    // Narrowed first, as a float parameter would hold it: a number beyond the
    // float range is infinite and counts as absent like "nan" and "inf".
    const float narrowed = ChunkText::toFloat (ChunkText::parseNumber (text));
    return std::isfinite (narrowed) && ValuePolicy::sanitise (index, (double) narrowed, getValueRange(), taken);
}

//==============================================================================
bool DemoJuceFilter::onMessageThread() const noexcept
{
    // A thread id and an atomic load: no lock, no system call.
    const auto id = messageThreadId.load (std::memory_order_relaxed);
    return id != nullptr && id == juce::Thread::getCurrentThreadId();
}

void DemoJuceFilter::notifyChange()
{
    if (onMessageThread())
        sendChangeMessage();
    else
        changePending.store (true, std::memory_order_release);
}

void DemoJuceFilter::timerCallback()
{
    // Timers run on the message thread, whichever thread that is now.
    messageThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    if (changePending.exchange (false, std::memory_order_acquire))
        sendChangeMessage();
}

//==============================================================================
HostPosition DemoJuceFilter::getHostPositionSnapshot()
{
    const juce::ScopedLock sl (processLock);
    return lastHostPosition;
}

DemoJuceFilter::EditorSnapshot DemoJuceFilter::getEditorSnapshot()
{
    EditorSnapshot snapshot;
    const juce::ScopedLock sl (processLock);
    snapshot.position = lastHostPosition;

    for (int i = 0; i < ParameterTable::numParameters; ++i)
        snapshot.values[(size_t) i] = getParameter (i);

    return snapshot;
}
