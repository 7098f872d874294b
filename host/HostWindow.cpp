/*
 * Creates one top-level X window to host an editor, follows its state through the server's events,
 * and reads its pixels back. The constructor gives the window the host's background colour and
 * asks for structure and expose events. handleEvent keeps `mapped`, `destroyed` and `size` in step
 * with those events and reports what changed to the caller. capture and read turn the window's
 * contents into a WindowPicture of 0xRRGGBB values. Once destroy or a DestroyNotify has marked the
 * window gone, show, resize, handleEvent and capture do nothing.
 */
#include "host/HostWindow.h"
#include "host/HostError.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <atomic>
#include <unistd.h>

namespace qvhost
{

namespace
{
    // Set by the error handler read() puts in place around XGetImage.
    std::atomic<bool> imageRequestFailed { false };

    // Put in place only around the one XGetImage request, so a failed request is noted here
    // instead of reaching Xlib's default handler, which ends the process.
    int noteImageError (Display*, XErrorEvent*)
    {
        imageRequestFailed = true;
        return 0;
    }

    // Converts 0xRRGGBB into a pixel value of the default visual by placing each 8-bit component
    // into its channel mask; visuals other than TrueColor or DirectColor get the screen's black
    // pixel instead.
    unsigned long pixelForColour (Display* display, uint32_t rgb)
    {
        const int screen = DefaultScreen (display);
        Visual* visual = DefaultVisual (display, screen);
        if (visual->c_class != TrueColor && visual->c_class != DirectColor)
            return BlackPixel (display, screen);

        // Finds the mask's lowest set bit and its width, then scales the component to that width.
        // For a 5-bit red mask 0xf800: shift 11, bits 5, 0xff >> 3 = 0x1f, giving 0xf800.
        const auto place = [] (uint32_t component, unsigned long mask)
        {
            if (mask == 0)
                return 0ul;
            int shift = 0;
            while ((mask & 1ul) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            int bits = 0;
            while ((mask & 1ul) != 0)
            {
                mask >>= 1;
                ++bits;
            }
            return (unsigned long) (bits >= 8 ? component << (bits - 8) : component >> (8 - bits)) << shift;
        };
        return place ((rgb >> 16) & 0xff, visual->red_mask) | place ((rgb >> 8) & 0xff, visual->green_mask)
               | place (rgb & 0xff, visual->blue_mask);
    }

    /** Reads one colour channel out of a pixel value as 8 bits. */
    uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while ((mask & 1ul) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        int bits = 0;
        // Counts the width on the already shifted mask, which also serves as the value mask below.
        for (unsigned long m = mask; (m & 1ul) != 0; m >>= 1)
            ++bits;
        const unsigned long value = (pixel >> shift) & mask;
        // Channels of 8 bits or more keep their top 8 bits; narrower ones are scaled up to 0..255.
        // For mask 0xf800 and pixel 0xf800: value 0x1f, and 31 * 255 / 31 gives 255.
        return bits >= 8 ? (uint32_t) (value >> (bits - 8)) : (uint32_t) ((value * 255) / mask);
    }
}

HostWindow::HostWindow (Display* d, const std::string& title, Placement placement, bool bare)
    : display (d), size (placement)
{
    const int screen = DefaultScreen (display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = pixelForColour (display, backgroundColour);
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    window = XCreateWindow (display, RootWindow (display, screen), placement.x, placement.y,
                            (unsigned) placement.width, (unsigned) placement.height, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // Throws rather than leave an object whose later calls would act on window 0.
    if (window == 0)
        throw HostError ("cannot create a host window");

    XStoreName (display, window, title.c_str());

    // Where the window goes: a window manager would otherwise place it as it likes, and
    // tests find the editor's controls from this position.
    XSizeHints hints {};
    hints.flags = USPosition | USSize;
    hints.x = placement.x;
    hints.y = placement.y;
    hints.width = placement.width;
    hints.height = placement.height;
    XSetWMNormalHints (display, window, &hints);

    // Bare windows get neither the WM_DELETE_WINDOW protocol nor _NET_WM_PID, so no atoms are
    // interned for them.
    if (! bare)
    {
        deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (display, window, &deleteAtom, 1);

        const unsigned long pid = (unsigned long) ::getpid();
        XChangeProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (&pid), 1);
    }
}

HostWindow::~HostWindow()
{
    destroy();
}

void HostWindow::show()
{
    if (destroyed)
        return;
    XMapRaised (display, window);
    XFlush (display);
}

void HostWindow::resize (int newWidth, int newHeight)
{
    if (destroyed || newWidth < 1 || newHeight < 1)
        return;
    XResizeWindow (display, window, (unsigned) newWidth, (unsigned) newHeight);
    XFlush (display);
}

void HostWindow::destroy()
{
    if (destroyed)
        return;
    // Set before the X call, so a second destroy, including the one the destructor makes, returns
    // at once.
    destroyed = true;
    mapped = false;
    XDestroyWindow (display, window);
    // Waits until the server has handled the destruction before the caller goes on.
    XSync (display, False);
}

HostWindow::Change HostWindow::handleEvent (const XEvent& event)
{
    if (destroyed || event.xany.window != window)
        return Change::none;

    switch (event.type)
    {
        case MapNotify:
            mapped = true;
            return Change::none;

        case UnmapNotify:
            mapped = false;
            return Change::none;

        case ConfigureNotify:
            // ConfigureNotify also arrives for moves and restacking; only a change of width or
            // height counts as resized.
            if (event.xconfigure.width == size.width && event.xconfigure.height == size.height)
                return Change::none;
            size.width = event.xconfigure.width;
            size.height = event.xconfigure.height;
            return Change::resized;

        case DestroyNotify:
            // StructureNotifyMask also delivers DestroyNotify for child windows, such as an
            // editor's own window, with the parent in xany.window; only the host window's own
            // destruction marks it gone.
            if (event.xdestroywindow.window != window)
                return Change::none;
            destroyed = true;
            mapped = false;
            return Change::destroyed;

        case ClientMessage:
            // The window manager's close button arrives as a WM_DELETE_WINDOW client message. The
            // window is left alone, and the caller decides whether to close it.
            if (deleteAtom != None && event.xclient.format == 32 && (Atom) event.xclient.data.l[0] == deleteAtom)
                return Change::closeRequested;
            return Change::none;

        default:
            return Change::none;
    }
}

WindowPicture HostWindow::capture() const
{
    // An unmapped window cannot be read, so it gives an empty picture instead of an X error.
    if (destroyed || ! mapped)
        return {};
    return read (display, window);
}

WindowPicture HostWindow::read (Display* display, Window window)
{
    // XGetImage fails with an X error unless the window is viewable and wholly on the screen.
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const int screenWidth = WidthOfScreen (attributes.screen), screenHeight = HeightOfScreen (attributes.screen);
    // A window partly off the screen gives an empty picture, because XGetImage would fail on it.
    if (rootX < 0 || rootY < 0 || rootX + attributes.width > screenWidth || rootY + attributes.height > screenHeight)
        return {};

    // The window may still change between the look above and the request (an
    // editor resizing itself): then the server answers BadMatch, which Xlib's
    // default handler would turn into the end of the process. Such a request
    // only gives no picture; the caller asks again.
    XSync (display, False);
    imageRequestFailed = false;
    const XErrorHandler previous = XSetErrorHandler (noteImageError);
    XImage* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                               AllPlanes, ZPixmap);
    // The sync makes any error from the request arrive while noteImageError is still in place.
    XSync (display, False);
    XSetErrorHandler (previous);
    if (image == nullptr || imageRequestFailed.load())
    {
        if (image != nullptr)
            XDestroyImage (image);
        return {};
    }

    WindowPicture picture (attributes.width, attributes.height);
    // For 32-bit pixels with an LSB-first 0xff0000/0xff00/0xff layout, each pixel word is copied
    // as it stands. Every other layout goes through XGetPixel and channel for each pixel.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
                        && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y)
    {
        if (direct)
        {
            // Rows can be padded, so each row starts at bytes_per_line times y, not at width times
            // 4.
            const auto* row = reinterpret_cast<const uint32_t*> (image->data + (size_t) y * (size_t) image->bytes_per_line);
            for (int x = 0; x < attributes.width; ++x)
                picture.setPixel (x, y, row[x]);
        }
        else
        {
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long p = XGetPixel (image, x, y);
                picture.setPixel (x, y, (channel (p, image->red_mask) << 16) | (channel (p, image->green_mask) << 8)
                                            | channel (p, image->blue_mask));
            }
        }
    }
    XDestroyImage (image);
    return picture;
}

} // namespace qvhost
