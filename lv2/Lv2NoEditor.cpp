// The editor side for a build without the LV2 UI's editor library: an editor
// host that opens nothing, so a UI asking for the editor is refused cleanly.
#include "lv2/Lv2Contract.h"

namespace
{
    class NoEditorHost final : public Lv2EditorHost
    {
    public:
        bool open (unsigned long, Lv2GestureSink&) override { return false; }
        unsigned long window() const override { return 0; }

        void getSize (int& width, int& height) const override
        {
            width = 0;
            height = 0;
        }

        void idle() override {}
        void close() override {}
    };
}

std::unique_ptr<Lv2EditorHost> makeLv2EditorHost (Lv2InstanceAccess&)
{
    return std::make_unique<NoEditorHost>();
}
