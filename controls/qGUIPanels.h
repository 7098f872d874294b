#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "controls/EmbeddedImages.h"
#include "core/PluginIdentity.h"

/** What the editor shows that holds no value of its own: the background
    faces, the information panel and the logo hot spot (which only report
    clicks), the version label and the delay arrow. */

//==============================================================================
/** An opaque picture drawn unscaled at the top left, over white. */
class qGUIPicturePanel : public juce::Component
{
public:
    ~qGUIPicturePanel() override;

    void paint (juce::Graphics&) override;

protected:
    qGUIPicturePanel (const EmbeddedImage& picture, int width, int height);

private:
    juce::Image image;
    ArtworkPair art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIPicturePanel)
};

/** The editor's face, at the editor's size. */
class qGUIDelayBGTX : public qGUIPicturePanel
{
public:
    qGUIDelayBGTX() : qGUIPicturePanel (EmbeddedImages::imgBackground, PluginIdentity::editorWidth, PluginIdentity::editorHeight) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayBGTX)
};

/** The 421 x 112 face laid over the knob rows while the lines are linked. */
class qGUILinkModeBGTX : public qGUIPicturePanel
{
public:
    qGUILinkModeBGTX() : qGUIPicturePanel (EmbeddedImages::imgLinkModePanel, 421, 112) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUILinkModeBGTX)
};

//==============================================================================
/** The information panel: always shows the same picture and only reports
    clicks to its listeners (the editor decides what a click does). */
class qGUIDelayTXVersionInfo : public juce::Button
{
public:
    qGUIDelayTXVersionInfo();
    ~qGUIDelayTXVersionInfo() override;

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Image image;
    ArtworkPair art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayTXVersionInfo)
};

/** An invisible 130 x 55 hot spot laid over the logo; it only reports clicks. */
class qGUIInfoButton : public juce::Button
{
public:
    qGUIInfoButton();

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    /** A right click is not a click here: it belongs to the window's menu. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIInfoButton)
};

//==============================================================================
/** A small non-editable label showing the version text. */
class qGUIPluginVersion : public juce::Component
{
public:
    qGUIPluginVersion();
    ~qGUIPluginVersion() override;

    /** Replaces the text silently. */
    void setVersionText (juce::String text);
    juce::String getVersionText() const;

    void resized() override;

private:
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIPluginVersion)
};

//==============================================================================
/** A horizontal arrow from the left edge whose tip marks a fraction of the
    component's width (the delay time of one line). */
class qGUIArrowHorizontalRight : public juce::Component
{
public:
    qGUIArrowHorizontalRight();

    /** Tip at trunc (width * fraction) pixels from the left edge, using the
        width of the last layout. */
    void setArrowLength (float fraction);

    /** Opaque grey, 4 pixels thick. */
    void setArrowStyle();

    int getArrowLength() const noexcept          { return arrowLength; }
    juce::Colour getArrowColour() const noexcept { return arrowColour; }
    float getArrowThickness() const noexcept     { return arrowThickness; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int arrowLength = 0;
    int arrowWidth = 135;
    int arrowHeight = 20;
    juce::Colour arrowColour { 0x99394A4Fu };
    float arrowThickness = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIArrowHorizontalRight)
};
