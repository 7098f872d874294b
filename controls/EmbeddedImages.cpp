/*
 * Turns embedded PNG bytes into decoded images shared through the cache, and draws a picture's
 * twice-resolution twin in place of the 1x one on contexts that scale up.
 */
#include "controls/EmbeddedImages.h"

juce::Image EmbeddedImage::getImage() const
{
    if (data == nullptr || size <= 0)
        return {};

    // Keyed by the data address: the first request decodes, later ones share.
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image EmbeddedImage::getSharpImage() const
{
    return sharp != nullptr ? sharp->getImage() : juce::Image();
}

bool ArtworkPair::wantsSharp (juce::Graphics& g)
{
    // The margin above 1.0 keeps a context at scale 1, give or take float error, on the 1x
    // picture.
    return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.01f;
}

bool ArtworkPair::drawSharpAt (juce::Graphics& g, int x, int y) const
{
    if (! sharp.isValid() || ! normal.isValid() || ! wantsSharp (g))
        return false;

    // The scale shrinks the twin onto the 1x footprint before moving it to (x, y): a 64 x 62 twin
    // of a 32 x 31 picture draws at 0.5.
    g.drawImageTransformed (sharp, juce::AffineTransform::scale ((float) normal.getWidth() / (float) sharp.getWidth(),
                                                                 (float) normal.getHeight() / (float) sharp.getHeight())
                                       .translated ((float) x, (float) y));
    return true;
}
