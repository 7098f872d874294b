// The text opcodes: names and displays into the host's fixed-size buffers,
// a program name from the host, the plug-in's names and capabilities.
#include "vst2/JuceVSTWrapper.h"
#include "core/Utf8Cut.h"
#include <cstring>

using namespace vst;

void JuceVSTWrapper::setProgramName (const char* name)
{
    // The standard sizes the host's name buffer for 24 characters; reading
    // further could run past a buffer that is not zero-terminated.
    size_t length = strnlen (name, (size_t) kVstMaxProgNameLen);
    juce::String text;

    // A longer name is cut at 24 bytes, which may fall inside a character;
    // the incomplete tail goes, so the rest is still read as UTF-8.
    if (length == (size_t) kVstMaxProgNameLen)
        length = utf8CompletePrefix (name, length);

    if (juce::CharPointer_UTF8::isValidString (name, (int) length))
    {
        text = juce::String::fromUTF8 (name, (int) length);
    }
    else
    {
        // Not UTF-8: take the bytes as Latin-1 characters.
        for (size_t i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (unsigned char) name[i]);
    }

    processor->renameProgram (processor->getCurrentProgram(), text);
}

void JuceVSTWrapper::getProgramName (char* name)
{
    copyText (name, processor->getProgramName (processor->getCurrentProgram()).toRawUTF8(), kVstMaxProgNameLen);
}

bool JuceVSTWrapper::getProgramNameIndexed (int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= processor->getNumPrograms())
        return false;

    copyText (text, processor->getProgramName (index).toRawUTF8(), kVstMaxProgNameLen);
    return true;
}

void JuceVSTWrapper::getParameterLabel (int32_t, char* text)
{
    copyText (text, "", kVstMaxParamStrLen);
}

void JuceVSTWrapper::getParameterDisplay (int32_t index, char* text)
{
    copyText (text, processor->getParameterText (index).toRawUTF8(), kVstMaxParamStrLen);
}

void JuceVSTWrapper::getParameterName (int32_t index, char* text)
{
    copyText (text, processor->getParameterName (index).toRawUTF8(), kVstMaxParamStrLen);
}

// The name hosts list a parameter under when they ask for it: the full
// name as label (effGetParamName keeps the identifier, cut to its eight
// characters), a short label of its own, the group and how it steps. The
// host's record is written only when there is an answer.
bool JuceVSTWrapper::getParameterProperties (int32_t index, VstParameterProperties& host)
{
    ParameterProperties p;

    if (! processor->getParameterProperties (index, p))
        return false;

    VstParameterProperties answer;
    std::memset (&answer, 0, sizeof answer);
    copyText (answer.label, p.label.toRawUTF8(), kVstMaxLabelLen);
    copyText (answer.shortLabel, p.shortLabel.toRawUTF8(), kVstMaxShortLabelLen);

    if (p.isSwitch)
        answer.flags |= kVstParameterIsSwitch;

    if (p.step > 0.0f)
    {
        answer.flags |= kVstParameterUsesFloatStep;
        answer.stepFloat = p.step;
        answer.smallStepFloat = p.smallStep;
        answer.largeStepFloat = p.largeStep;
    }

    if (p.categoryNumber > 0)
    {
        answer.flags |= kVstParameterSupportsDisplayCategory;
        answer.category = (int16_t) p.categoryNumber;
        answer.numParametersInCategory = (int16_t) p.parametersInCategory;
        copyText (answer.categoryLabel, p.category.toRawUTF8(), kVstMaxCategLabelLen);
    }

    std::memcpy (&host, &answer, sizeof answer);
    return true;
}

//==============================================================================
int32_t JuceVSTWrapper::getPlugCategory()
{
    return kPlugCategEffect;
}

bool JuceVSTWrapper::getEffectName (char* text)
{
    copyText (text, effectName, kVstMaxEffectNameLen);
    return true;
}

bool JuceVSTWrapper::getVendorString (char* text)
{
    copyText (text, vendorName, kVstMaxVendorStrLen);
    return true;
}

bool JuceVSTWrapper::getProductString (char* text)
{
    copyText (text, effectName, kVstMaxProductStrLen);
    return true;
}

int32_t JuceVSTWrapper::getVendorVersion()
{
    return vendorVersion;
}

int32_t JuceVSTWrapper::canDo (const char* text)
{
    static constexpr const char* declined[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                                                "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents" };
    static constexpr const char* offered[] = { "receiveVstTimeInfo", "conformsToWindowRules" };

    for (auto* t : declined)
        if (std::strcmp (text, t) == 0)
            return -1;

    for (auto* t : offered)
        if (std::strcmp (text, t) == 0)
            return 1;

    return 0;
}
