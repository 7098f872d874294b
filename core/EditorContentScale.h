#pragma once

/** Where a host's content scale factor for the editor arrives, whatever the
    plug-in format. The editor does not scale yet: every request is declined
    and the editor stays at 100 %. Scaling, when the editor learns it, is
    filled in here, so every front door that passes the host's factor on
    gets it at once. */
namespace EditorContentScale
{
    /** A host asks for the editor at this factor (1.0 is 100 %). True when
        the editor takes it. */
    inline bool request (double /*factor*/) noexcept
    {
        return false;
    }
}
