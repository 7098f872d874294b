#pragma once

// Everything the engine is set from, as the processor's normalised 0 ... 1
// control values (the tempo in BPM); a switch is on only at exactly 1.0.
// qDelaySyncCS::update takes one of these per block.

// The controls of one delay line.
struct LineControls
{
    float preDelay = 0.0f;
    float delay = 0.5f;          // seconds, or the note step in sync mode
    float feedback = 0.0f;
    float filterOn = 0.0f;       // the chain needs this and a kind switched on
    float lowPass = 0.0f;
    float highPass = 0.0f;
    float bandPass = 0.0f;
    float frequency = 0.5f;
    float resonance = 0.0f;
    float pan = 0.0f;            // share sent to the other side
};

// Both lines and the switches they share.
struct EngineControls
{
    LineControls left, right;
    float sync = 0.0f;
    float dotted = 0.0f;
    float triplet = 0.0f;
    float pingPong = 0.0f;
    float tempo = 120.0f;
};
