/*
 * The host receives the AEffect record and calls the plug-in through its function pointers, while
 * the plug-in calls the host through HostCallback. Opcodes from EffectOpcode go to the dispatcher
 * and opcodes from HostOpcode go to the callback. The other records travel by pointer through
 * those same calls, and text goes into buffers sized by StringLimits. The flag enums are bit masks
 * that are or-ed into the int32 flag fields. The static_asserts fix the opcode numbering and one
 * record's size at compile time.
 */
#pragma once
// The VST 2.4 binary interface as hosts and plug-ins exchange it: the effect
// record, the callback signatures, the opcode and flag numbers and the small
// records passed by pointer. Written from the published numbers and layouts;
// every field keeps its size and position, so this header is the contract with
// real hosts and must not be reordered.

#include <cstdint>

namespace vst
{

#if defined(_WIN32) && !defined(_WIN64)
 // Only 32-bit Windows names __cdecl explicitly, so there the entry and the callbacks keep that
 // convention whatever the compiler's default is. Other builds use the default convention.
 #define QV_VSTCALL __cdecl
#else
 #define QV_VSTCALL
#endif

// Declared ahead because every callback type below takes the effect record as its first argument.
// The host callback and the dispatcher share one shape: opcode, index, pointer-sized value,
// pointer and float in, and a pointer-sized result whose meaning depends on the opcode.
struct AEffect;

using HostCallback      = intptr_t (QV_VSTCALL*) (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using DispatcherProc    = intptr_t (QV_VSTCALL*) (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using ProcessProc       = void     (QV_VSTCALL*) (AEffect*, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void     (QV_VSTCALL*) (AEffect*, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc  = void     (QV_VSTCALL*) (AEffect*, int32_t index, float value);
using GetParameterProc  = float    (QV_VSTCALL*) (AEffect*, int32_t index);
using EntryProc         = AEffect* (QV_VSTCALL*) (HostCallback);

/** Packs four characters the way VST identifiers are packed: first character in the top byte. */
constexpr int32_t fourCC (char a, char b, char c, char d) noexcept
{
    // Each char passes through uint8_t so that a negative char cannot sign-extend over the higher
    // bytes. For example, 'V','s','t','P' gives 0x56, 0x73, 0x74, 0x50, packed as 0x56737450.
    return (int32_t) (((uint32_t) (uint8_t) a << 24) | ((uint32_t) (uint8_t) b << 16)
                      | ((uint32_t) (uint8_t) c << 8) | (uint32_t) (uint8_t) d);
}

// The magic field of every effect record must hold this value, which is how a host recognises the
// record.
constexpr int32_t kEffectMagic = fourCC ('V', 's', 't', 'P');

// The plug-in owns this record and returns its address from the entry point. Each host call passes
// that address back, and object leads from it to the plug-in's instance.
struct AEffect
{
    int32_t magic;
    // Receives the EffectOpcode numbers below; index, value, ptr and opt mean what each opcode
    // gives them.
    DispatcherProc dispatcher;
    ProcessProc process;               // deprecated accumulating call
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    // A combination of the EffectFlags bits, which tells the host which of the calls below it may
    // use.
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    // Latency in samples that the host may compensate for.
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;                      // the plug-in's own instance
    void* user;                        // free for the host
    // Usually built with fourCC; the VST3 class ID in Vst3Identity.h embeds these same four bytes.
    int32_t uniqueID;
    int32_t version;
    // Writes its result into the outputs instead of adding to them; the host uses it only when
    // effFlagsCanReplacing is set.
    ProcessProc processReplacing;
    // Used only when effFlagsCanDoubleReplacing is set.
    ProcessDoubleProc processDoubleReplacing;
    // Pads the record to the size hosts expect; together with the fields before it, this fixes
    // every offset.
    char future[56];
};

// Single bits with gaps between them; bits not listed are not declared here.
enum EffectFlags : int32_t
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

/** Opcodes the host sends to the plug-in's dispatcher. */
enum EffectOpcode : int32_t
{
    // Numbered one after another from 0 in declaration order, so inserting or dropping a name
    // shifts every later number.
    effOpen = 0, effClose, effSetProgram, effGetProgram, effSetProgramName, effGetProgramName,
    effGetParamLabel, effGetParamDisplay, effGetParamName, effGetVu, effSetSampleRate,
    effSetBlockSize, effMainsChanged, effEditGetRect, effEditOpen, effEditClose, effEditDraw,
    effEditMouse, effEditKey, effEditIdle, effEditTop, effEditSleep, effIdentify, effGetChunk,
    effSetChunk, effProcessEvents, effCanBeAutomated, effString2Parameter,
    effGetNumProgramCategories, effGetProgramNameIndexed, effCopyProgram, effConnectInput,
    effConnectOutput, effGetInputProperties, effGetOutputProperties, effGetPlugCategory,
    effGetCurrentPosition, effGetDestinationBuffer, effOfflineNotify, effOfflinePrepare,
    effOfflineRun, effProcessVarIo, effSetSpeakerArrangement, effSetBlockSizeAndSampleRate,
    effSetBypass, effGetEffectName, effGetErrorText, effGetVendorString, effGetProductString,
    effGetVendorVersion, effVendorSpecific, effCanDo, effGetTailSize, effIdle, effGetIcon,
    effSetViewPosition, effGetParameterProperties, effKeysRequired, effGetVstVersion,
    effEditKeyDown, effEditKeyUp, effSetEditKnobMode, effGetMidiProgramName,
    effGetCurrentMidiProgram, effGetMidiProgramCategory, effHasMidiProgramsChanged,
    effGetMidiKeyName, effBeginSetProgram, effEndSetProgram, effGetSpeakerArrangement,
    effShellGetNextPlugin, effStartProcess, effStopProcess, effSetTotalSampleSizeToProcess,
    effSetPanLaw, effBeginLoadBank, effBeginLoadProgram, effSetProcessPrecision,
    effGetNumMidiInputChannels, effGetNumMidiOutputChannels,
};
// Dropping effEditDraw, for example, would make effEditIdle 18 and the build would stop here.
static_assert (effEditIdle == 19 && effGetChunk == 23 && effCanDo == 51
               && effGetSpeakerArrangement == 69 && effGetNumMidiOutputChannels == 79,
               "opcode numbering");

/** Opcodes the plug-in sends to the host callback. */
enum HostOpcode : int32_t
{
    // Numbered explicitly with gaps, so a new opcode needs its number written out, not the next
    // free one.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The answers the dispatcher can give to effGetPlugCategory from this header.
enum PlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
};

/** Transport and validity flags of VstTimeInfo::flags. */
enum TimeInfoFlags : int32_t
{
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    // From this bit on, each flag says that the matching VstTimeInfo field was filled; read a
    // field only when its bit is set.
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15,
};

/** SMPTE frame-rate codes of VstTimeInfo::smpteFrameRate. */
enum SmpteFrameRate : int32_t
{
    kVstSmpte24fps = 0, kVstSmpte25fps = 1, kVstSmpte2997fps = 2, kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4, kVstSmpte30dfps = 5, kVstSmpteFilm16mm = 6, kVstSmpteFilm35mm = 7,
    // Codes 8 and 9 are not declared, so the values jump from 7 to 10.
    kVstSmpte239fps = 10, kVstSmpte249fps = 11, kVstSmpte599fps = 12, kVstSmpte60fps = 13,
};

// Filled by the host in answer to audioMasterGetTime. samplePos and sampleRate have no valid bit;
// the other fields are guarded by TimeInfoFlags.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

/** What effGetParameterProperties fills in for one parameter. */
struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;                  // 1-based; 0 for none
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};
// 12 bytes of floats, plus 64 of label, plus 20 of integers, plus 8, plus 8 of int16, plus 24,
// plus 16 comes to 152. Any inserted padding would fail here.
static_assert (sizeof (VstParameterProperties) == 152, "parameter properties layout");

enum ParameterFlags : int32_t
{
    kVstParameterIsSwitch                = 1 << 0,
    kVstParameterUsesIntegerMinMax       = 1 << 1,
    kVstParameterUsesFloatStep           = 1 << 2,
    kVstParameterUsesIntStep             = 1 << 3,
    kVstParameterSupportsDisplayIndex    = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp                 = 1 << 6,
};

// The order is top, left, bottom, right rather than a position and a size, and int16 limits each
// edge to 32767.
struct ERect
{
    int16_t top, left, bottom, right;
};

/** Text sizes the standard gives the host's buffers (characters, without the zero byte). */
enum StringLimits : int
{
    // A buffer for one of these needs one more char: a program name of 24 characters takes 25
    // bytes.
    kVstMaxProgNameLen   = 24,
    kVstMaxParamStrLen   = 8,
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxLabelLen      = 63,
    kVstMaxShortLabelLen = 7,
    kVstMaxCategLabelLen = 23,
};

// Version 2.4 of the interface in its integer form.
constexpr int32_t kVstVersion = 2400;

} // namespace vst
