// juce_core as JUCE's own juce_core.cpp builds it, except that the threads it
// starts stay joinable and are recorded (see JuceThreads.h). The module
// header comes in first, with the settings juce_core.cpp gives it, so that
// the two substitutions below reach only the thread start in JUCE's POSIX
// code, not the declarations of the C and C++ libraries.
#define JUCE_CORE_INCLUDE_OBJC_HELPERS 1
#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_CORE_INCLUDE_JNI_HELPERS 1

#include <juce_core/juce_core.h>
#include <cctype>
#include <cstdarg>
#include <locale>
#include <thread>
#include "cmake/juce/JuceThreads.h"

#define pthread_create qvjuce::startJuceThread
#define pthread_detach qvjuce::keepJuceThreadJoinable

// juce_core.cpp refuses to follow its own header; the header itself is
// guarded by #pragma once and is not read again.
#undef JUCE_CORE_H_INCLUDED
#include <juce_core/juce_core.cpp>
