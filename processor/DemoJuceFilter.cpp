#include "processor/DemoJuceFilter.h"
#include "dsp/qDelaySyncCS.h"
#include "core/XmlAttributeIndex.h"
#include "core/TimeModeText.h"
#include "processor/BankAttributes.h"
#include "processor/StateMigration.h"
#include "dsp/EngineTail.h"
#include "processor/ValueText.h"
#include <cmath>
#include <cstring>
#include <thread>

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

void DemoJuceFilter::chooseTimeMode (int mode)
{
    setTimeMode (mode);

    if (hostCallbacks != nullptr)
        hostCallbacks->reportTimeModeChoice (getTimeMode());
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

    float taken = 0.0f;

    if (ValuePolicy::sanitise (index, (double) newValue, getValueRange(), taken))
    {
        // A value change goes to the program current when it starts, never
        // waits, and is counted, so that a program selection running at the
        // same time sees it and copies its program again (selectProgram).
        // (Sequentially consistent throughout, as the selection's copy is.)
        valueWriters.fetch_add (1);
        auto& record = *programs[(size_t) currentProgram.load()];
        record.values[index].store (taken);
        currentValues[(size_t) index].store (taken);
        valueWrites.fetch_add (1);
        valueWriters.fetch_sub (1);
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

    // A selection asked for earlier from the audio thread is overtaken by this one.
    requestedProgram.store (-1);

    const std::lock_guard<std::mutex> lock (textLock);
    selectProgram (index);
}

void DemoJuceFilter::requestProgram (int index) noexcept
{
    if (index >= 0 && index < numPrograms)
        requestedProgram.store (index);
}

bool DemoJuceFilter::takeRequestedProgram()
{
    if (requestedProgram.load() < 0)
        return false;

    const std::lock_guard<std::mutex> lock (textLock);
    const int index = requestedProgram.exchange (-1);

    if (index < 0)
        return false;

    selectProgram (index);
    return true;
}

void DemoJuceFilter::selectProgram (int index)
{
    copyProgram (index, 0);
    programSelections.fetch_add (1);
    notifyChange();
}

bool DemoJuceFilter::copyProgram (int index, int maxCopies)
{
    // Called with textLock held, so selections and state loads come one at a
    // time. Value changes take no lock (the audio thread makes them): one
    // that started before the program number changed may still write the
    // current values after they were copied, so the copy is made again until
    // no change ran during it. The program records are only read here: a
    // selection never writes one program's values into another.
    currentProgram.store (index);
    const auto& record = *programs[(size_t) index];

    for (int copies = 1;; ++copies)
    {
        const auto writesBefore = valueWrites.load();
        const auto writersBefore = valueWriters.load();

        for (int j = 0; j < numParameters; ++j)
            currentValues[(size_t) j].store (record.values[j].load());

        if (writersBefore == 0 && valueWriters.load() == 0 && valueWrites.load() == writesBefore)
            return true;

        if (maxCopies > 0 && copies >= maxCopies)
            return false;

        if (maxCopies == 0)
            std::this_thread::yield();
    }
}

bool DemoJuceFilter::selectProgramWithoutWaiting (int index) noexcept
{
    if (index < 0)
        index = requestedProgram.load();

    if (index < 0 || index >= numPrograms)
        return false;

    // Only tried: whoever holds the lock (a selection, a state, a name) is
    // on a host thread, and the request below is made after it.
    std::unique_lock<std::mutex> lock (textLock, std::try_to_lock);

    if (lock.owns_lock())
    {
        // A later request from another block overtakes this one.
        int expected = requestedProgram.load();

        if (expected < 0 || requestedProgram.compare_exchange_strong (expected, -1))
        {
            // A few copies: a value change from another thread that crosses
            // every one of them leaves the selection to a host thread.
            constexpr int copiesOnTheAudioThread = 4;

            if (copyProgram (index, copiesOnTheAudioThread))
            {
                programSelections.fetch_add (1);
                notifyChange();
                return true;
            }
        }
    }

    requestProgram (index);
    return false;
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
    if (const auto element = readXmlChunk (data, sizeInBytes))
        applyStateDocument (*element, false);
}

void DemoJuceFilter::setState (const void* data, int sizeInBytes)
{
    if (const auto element = readXmlChunk (data, sizeInBytes))
        applyStateDocument (*element, true);
}

bool DemoJuceFilter::applyStateDocument (const ChunkElement& document, bool wholeState)
{
    if (! document.getTagName().equalsIgnoreCase (wholeState ? bankTag : presetTag))
        return false;

    // A document of an older layout is read as the current one.
    ChunkElement migrated;
    const ChunkElement* current = &document;

    if (StateMigration::isOlder (document))
    {
        migrated = document;
        StateMigration::migrate (migrated);
        current = &migrated;
    }

    if (wholeState)
        applyBank (*current);
    else
        applyProgram (*current);

    return true;
}

void DemoJuceFilter::applyProgram (const ChunkElement& element)
{
    const XmlAttributeIndex attributes (element);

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

    timeMode.store (timeModeIn (element), std::memory_order_relaxed);
    notifyChange();
}

void DemoJuceFilter::applyBank (const ChunkElement& element)
{
    const BankAttributes attributes (element);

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

    timeMode.store (timeModeIn (element), std::memory_order_relaxed);
    notifyChange();
}

bool DemoJuceFilter::takeStateValue (int index, const juce::String& text, float& taken) const noexcept
{
    // Narrowed first, as a float parameter would hold it: a number beyond the
    // float range is infinite and counts as absent like "nan" and "inf".
    const float narrowed = ChunkText::toFloat (ChunkText::parseNumber (text));
    return std::isfinite (narrowed) && ValuePolicy::sanitise (index, (double) narrowed, getValueRange(), taken);
}

double DemoJuceFilter::getTailSeconds()
{
    // What the engine was last set to, read where the audio thread does not set it.
    const juce::ScopedLock sl (processLock);
    return engineTailSeconds (*engine);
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

    // A selection the audio thread asked for, unless a host thread made it already.
    takeRequestedProgram();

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
