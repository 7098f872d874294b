#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/EmbeddedImages.h"

/** Common body of the film-strip knobs and displays.

    The control keeps its own value and range; the juce::Slider underneath only
    provides the listener list, the drag-start/-end messages and the
    asynchronous change message. Whatever the Slider's own value becomes, the
    control draws and reports knobValue.

    Two kinds sit on top of it: qGUIFilmStripKnob, which the pointer turns,
    and qGUIFilmStripDisplay, which only shows a value. The controls the
    editor uses (qGUIFilmStripControls.h) pick a strip, a size and a frame
    count and add nothing else.
*/
class qGUIFilmStrip : public juce::Slider
{
public:
    ~qGUIFilmStrip() override;

    /** The control's own value, always within its range. */
    double getKnobValue() const noexcept          { return knobValue; }

    /** Index of the frame currently drawn (0 = top of the strip). */
    int getFrameIndex() const noexcept            { return frameHeight > 0 ? -stripTop / frameHeight : 0; }
    int getFrameCount() const noexcept            { return maxFrame + 1; }
    int getFrameHeight() const noexcept           { return frameHeight; }
    double getMinimumKnobValue() const noexcept   { return minValue; }
    double getMaximumKnobValue() const noexcept   { return maxValue; }
    const juce::Image& getStripImage() const noexcept { return stripImage; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    enum class Pointer { turnsKnob, ignored };
    enum class Background { none, white };

    qGUIFilmStrip (const EmbeddedImage& strip, int width, int height, int frameCount,
                   Pointer pointer, Background background);

    /** Clamps into the range, shows the matching frame and hands the
        unclamped value to the Slider, whose listeners hear about it later
        from the message loop if notify is true and its copy changed. */
    void applyKnobValue (double value, bool notify);

    /** Gives the Slider the range and remembers it; value and frame stay. */
    void applyKnobRange (double min, double max, double step);

    void showFrame (int frame);

private:
    void followPointer (const juce::MouseEvent&);

    int stripTop = 0;
    int maxFrame = 0;
    int frameHeight = 0;
    double minValue = 0.0;
    double maxValue = 1.0;
    double interval = 0.0001;
    double knobValue = 0.0;
    double halfArc = 128.0;
    juce::Image stripImage;
    juce::Image sharpStripImage;   // twice the resolution, drawn when scaled

    const Pointer pointer;
    const Background background;
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIFilmStrip)
};

/** A film strip the pointer turns by the angle around its centre, with a
    range the owner may change. Starts on 0..1 with a step of 0.0001. */
class qGUIFilmStripKnob : public qGUIFilmStrip
{
public:
    /** Clamps to the range and shows the matching frame; with notify, the
        Slider listeners are told later, from the message loop. */
    void setKnobValue (double value, bool notify);

    /** Sets the Slider's range and step and the control's own range; the
        value and the frame are left alone. */
    void setKnobRange (double min, double max, double step);

protected:
    qGUIFilmStripKnob (const EmbeddedImage& strip, int width, int height, int frameCount);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIFilmStripKnob)
};

/** A film strip that only shows a value on 0..1: the mouse does not move
    it, and setting it notifies nobody. */
class qGUIFilmStripDisplay : public qGUIFilmStrip
{
public:
    /** Clamps to 0..1 and shows the matching frame; nobody is notified. */
    void setKnobValue (double value);

protected:
    qGUIFilmStripDisplay (const EmbeddedImage& strip, int width, int height, int frameCount,
                          Background background);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIFilmStripDisplay)
};
