// qv_artgen: draws the 25 pictures of the controls and writes them as PNG
// files named after their identifiers, then the same 25 at twice the
// resolution (same layout, frames and units) as <identifier>_2x.png, which
// the controls draw from at scales above 100 %.
//
//   qv_artgen <output folder>
//
// Deterministic: the same JUCE, FreeType and fonts-liberation give the same
// bytes. Needs no display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

#include "controls/images/generator/ButtonArt.h"
#include "controls/images/generator/FaceArt.h"
#include "controls/images/generator/StripArt.h"
#include "controls/images/generator/ArtKit.h"
#include "core/PluginIdentity.h"

namespace
{
    // One output picture. name becomes the file name, width and height are the sizes at scale 1
    // that the drawn image must match, and draw produces the image at the scale currently set.
    struct Picture
    {
        const char* name;
        int width, height;
        std::function<juce::Image()> draw;
    };

    std::vector<Picture> pictures()
    {
        using namespace StripArt;
        using namespace ButtonArt;

        // Strip heights are frame count times frame height: 64 × 31 = 1984, 7 × 31 = 217, 64 × 37
        // = 2368, 65 × 37 = 2405, 3 × 19 = 57, 64 × 60 = 3840 and 52 × 61 = 3172. Caption switches
        // come out twice the height passed, so 11 gives 22.
        return {
            { "imgBackground",        PluginIdentity::editorWidth, PluginIdentity::editorHeight, [] { return FaceArt::background(); } },
            { "imgLinkModePanel",     421,  112, [] { return FaceArt::linkModePanel(); } },
            { "imgAboutPanel",        502,  249, [] { return FaceArt::aboutPanel(); } },
            { "imgKnobStrip",          32, 1984, [] { return knobStrip (64); } },
            { "imgKnob7Strip",         32,  217, [] { return knobStrip (7); } },
            { "imgPanStripL",          70, 2368, [] { return panStrip (64); } },
            { "imgPanStripR",          70, 2405, [] { return panStrip (65); } },
            { "imgModeStrip",          58,   57, [] { return modeStrip(); } },
            { "imgFeedbackStripL",     60, 3840, [] { return feedbackStrip (false); } },
            { "imgFeedbackStripR",     60, 3840, [] { return feedbackStrip (true); } },
            { "imgWetDryStripL",       60, 3840, [] { return wetDryStrip (false); } },
            { "imgWetDryStripR",       60, 3840, [] { return wetDryStrip (true); } },
            { "imgOutputStrip",        60, 3172, [] { return outputStrip(); } },
            { "imgPowerButton",        44,   38, [] { return powerButton(); } },
            { "imgSyncButton",         20,   22, [] { return captionSwitch (20, 11, "SYNC"); } },
            { "imgStereoButton",       56,   22, [] { return captionSwitch (56, 11, "Stereo"); } },
            { "imgPingPongButton",     56,   22, [] { return captionSwitch (56, 11, "PingPong"); } },
            { "imgLinkButton",         56,   22, [] { return captionSwitch (56, 11, "Link"); } },
            { "imgInputButton",        22,   38, [] { return inputButton(); } },
            { "imgStereoInputButton",  10,   20, [] { return stereoInputButton(); } },
            { "imgFilterOnButton",     14,   22, [] { return captionSwitch (14, 11, "ON"); } },
            { "imgFilterLPButton",     14,   22, [] { return captionSwitch (14, 11, "LP"); } },
            { "imgFilterHPButton",     14,   22, [] { return captionSwitch (14, 11, "HP"); } },
            { "imgDottedButton",        8,   16, [] { return dottedButton(); } },
            { "imgTripletButton",       8,   16, [] { return tripletButton(); } },
        };
    }
}

int main (int argc, char* argv[])
{
    // Exit code 2 marks a usage error; 1 marks a failed picture or write.
    if (argc != 2)
    {
        std::cerr << "usage: qv_artgen <output folder>\n";
        return 2;
    }

    // Sets up JUCE's GUI side for the rest of main, before any image is drawn.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // The result is not checked; if the folder cannot be made, the first writePng fails and
    // reports it.
    folder.createDirectory();

    try
    {
        // The scale loop is the outer one, so all 25 normal files are written before any _2x file.
        // pictures() is rebuilt for each scale.
        for (int scale : { 1, 2 })
        for (const auto& p : pictures())
        {
            ArtKit::setDrawScale (scale);
            const auto image = p.draw();
            // At scale 2 each picture must be exactly twice its listed size, e.g. imgKnobStrip at
            // 64 x 3968. The first mismatch stops the run, and files already written stay in
            // place.
            if (image.getWidth() != p.width * scale || image.getHeight() != p.height * scale)
            {
                std::cerr << p.name << ": drawn " << image.getWidth() << " x " << image.getHeight()
                          << ", expected " << p.width * scale << " x " << p.height * scale << "\n";
                return 1;
            }

            // Scale 1 gives "imgKnobStrip.png" and scale 2 gives "imgKnobStrip_2x.png".
            const auto file = folder.getChildFile (juce::String (p.name) + (scale == 1 ? "" : "_2x") + ".png");
            if (! ArtKit::writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            // Each written path goes to standard output, one per line.
            std::cout << file.getFullPathName() << "\n";
        }
    }
    catch (const std::exception& e)
    {
        // Any std::exception thrown while drawing or writing ends the run with exit code 1.
        std::cerr << "qv_artgen: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
