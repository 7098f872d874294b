#include "processor/DemoJuceFilter.h"
#include "dsp/qDelaySyncCS.h"
#include "core/XmlAttributeIndex.h"
#include "core/TimeModeText.h"
#include "processor/BankAttributes.h"
#include "processor/ValueText.h"
#include <cmath>
#include <cstring>

using namespace ParameterTable;

namespace
{
    constexpr int changeForwardIntervalMs = 15;

    /** The time mode a document names (the first "timeMode" attribute in
        any case); jump without one or for a name it does not know. */
    int timeModeIn (const ChunkElement& element)
    {
        for (const auto& attribute : element.attributes)
        {
            if (! juce::String (attribute.first).equalsIgnoreCase (TimeModeText::attribute))
                continue;

            const auto text = attribute.second.trim().toStdString();
            return TimeModeText::limit (TimeModeText::indexOf (text.data(), text.size()));
        }
        return TimeModeText::jump;
    }

    /** Written only for a mode other than jump: a jump document stays as
        it always was, and readers that do not know the attribute skip it. */
    void addTimeMode (ChunkElement& doc, int mode)
    {
        if (mode != TimeModeText::jump)
            doc.add (TimeModeText::attribute, TimeModeText::stored[TimeModeText::limit (mode)]);
    }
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

void DemoJuceFilter::setTimeMode (int modeIndex)
{
    timeMode.store (TimeModeText::limit (modeIndex), std::memory_order_relaxed);
    notifyChange();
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
    auto& record = *programs[(size_t) currentProgram.load (std::memory_order_relaxed)];

    if (isValidIndex (index))
    {
        record.set (index, newValue);
        storeValue (index, newValue);
    }

    notifyChange();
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
    addTimeMode (doc, getTimeMode());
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

    addTimeMode (doc, getTimeMode());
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
            const float v = text != nullptr ? ChunkText::toFloat (ChunkText::parseNumber (*text)) : value (i);
            record.set (i, v);
            storeValue (i, v);
        }

        const auto* name = attributes.find ("programName");
        const juce::String newName = name != nullptr ? *name : currentProgramName;
        record.name = newName;
        currentProgramName = newName;
    }

    timeMode.store (timeModeIn (*element), std::memory_order_relaxed);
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
                record.set (i, text != nullptr ? ChunkText::toFloat (ChunkText::parseNumber (*text)) : value (i));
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

    timeMode.store (timeModeIn (*element), std::memory_order_relaxed);
    notifyChange();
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
