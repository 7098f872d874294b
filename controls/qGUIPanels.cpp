/*
 * Paints the editor's passive pieces and keeps each one's small state. The two picture panels
 * first try their ArtworkPair and fall back to the plain juce::Image at a fixed place. The logo
 * hot spot draws nothing and lets only non-menu clicks reach juce::Button. The version display
 * delegates to a child juce::Label. The arrow turns a fraction into a tip position using the width
 * stored at the last layout, so after a resize it needs a new setArrowLength for the tip to
 * follow.
 */
#include "controls/qGUIPanels.h"

#include <cmath>

qGUIPicturePanel::qGUIPicturePanel (const EmbeddedImage& picture, int width, int height)
    : image (picture.getImage()),
      art (picture)
{
    setSize (width, height);
}

qGUIPicturePanel::~qGUIPicturePanel()
{
    image = {};
    art.reset();
}

void qGUIPicturePanel::paint (juce::Graphics& g)
{
    // The pictures are opaque; the white only shows if one failed to decode.
    g.fillAll (juce::Colours::white);

    // A failed decode leaves only the white fill. The artwork path is not tried either.
    if (! image.isValid())
        return;

    g.setColour (juce::Colours::black);

    // The plain image is drawn at its own pixel size only when drawSharpAt reports that it drew
    // nothing.
    if (! art.drawSharpAt (g, 0, 0))
        g.drawImageWithin (image, 0, 0, image.getWidth(), image.getHeight(), juce::RectanglePlacement::centred);
}

//==============================================================================
qGUIDelayTXVersionInfo::qGUIDelayTXVersionInfo()
    : juce::Button ({}),
      image (EmbeddedImages::imgAboutPanel.getImage()),
      art (EmbeddedImages::imgAboutPanel)
{
    setSize (502, 249);
}

qGUIDelayTXVersionInfo::~qGUIDelayTXVersionInfo()
{
    image = {};
    art.reset();
}

void qGUIDelayTXVersionInfo::paintButton (juce::Graphics& g, bool, bool)
{
    // Unlike the picture panel there is no background fill, so an undecodable image leaves the
    // panel fully transparent.
    if (! image.isValid())
        return;

    g.setColour (juce::Colours::black);

    if (! art.drawSharpAt (g, 0, 0))
        g.drawImage (image, 0, 0, 502, 249, 0, 0, image.getWidth(), image.getHeight());
}

//==============================================================================
qGUIInfoButton::qGUIInfoButton()
    : juce::Button ({})
{
    setSize (130, 55);
}

void qGUIInfoButton::paintButton (juce::Graphics&, bool, bool)
{
    // Deliberately empty: the logo underneath is part of the background.
}

void qGUIInfoButton::mouseDown (const juce::MouseEvent& e)
{
    // Both press and release are filtered, so Button never sees half a popup-menu click and never
    // fires clicked for it.
    if (! e.mods.isPopupMenu())
        juce::Button::mouseDown (e);
}

void qGUIInfoButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::Button::mouseUp (e);
}

//==============================================================================
qGUIPluginVersion::qGUIPluginVersion()
{
    label = std::make_unique<juce::Label> ("new label", "R1.0.0");
    addAndMakeVisible (label.get());

    label->setFont (juce::Font ("Verdana", 16.6f, juce::Font::plain));
    label->setJustificationType (juce::Justification (juce::Justification::left
                                                      | juce::Justification::verticallyCentred));
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFFFBFBFBu));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));

    setSize (70, 20);
}

qGUIPluginVersion::~qGUIPluginVersion()
{
    label.reset();
}

void qGUIPluginVersion::setVersionText (juce::String text)
{
    label->setText (text, juce::dontSendNotification);
}

juce::String qGUIPluginVersion::getVersionText() const
{
    return label->getText();
}

void qGUIPluginVersion::resized()
{
    // The label always fills a fixed 70 x 20 area, whatever size the component is given.
    label->setBounds (0, 0, 70, 20);
}

//==============================================================================
qGUIArrowHorizontalRight::qGUIArrowHorizontalRight()
{
    arrowWidth = 135;
    arrowHeight = 20;
    arrowColour = juce::Colour (0x99394A4Fu);
    setSize (135, 20);
}

void qGUIArrowHorizontalRight::setArrowLength (float fraction)
{
    // With the default width 135, a fraction of 0.5 gives 67.5, stored as 67. A fraction of 2
    // gives 270, which is past the right edge.
    const float tip = (float) arrowWidth * fraction;

    // Truncated, not rounded. Out-of-range fractions simply put the tip
    // outside the component, but the conversion must stay defined.
    if (std::isnan (tip))
        arrowLength = 0;
    else
        arrowLength = (int) juce::jlimit (-1.0e6f, 1.0e6f, tip);

    repaint();
}

void qGUIArrowHorizontalRight::setArrowStyle()
{
    arrowColour = juce::Colour (0xFF96999Cu);
    arrowThickness = 4.0f;
    repaint();
}

void qGUIArrowHorizontalRight::resized()
{
    // The tip stays where it was until the next setArrowLength.
    arrowWidth = getWidth();
    arrowHeight = getHeight();
}

void qGUIArrowHorizontalRight::paint (juce::Graphics& g)
{
    // The arrow runs along half the stored height. Its head is twice the line thickness in both
    // width and length, so setArrowStyle's 4 px line gets an 8 px head.
    const float centreY = (float) arrowHeight * 0.5f;

    g.setColour (arrowColour);
    g.drawArrow (juce::Line<float> (0.0f, centreY, (float) arrowLength, centreY),
                 arrowThickness, 2.0f * arrowThickness, 2.0f * arrowThickness);
}
