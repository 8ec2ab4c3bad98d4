#include "RackSkin.h"

namespace
{
ui::RackSkin& skinStore()
{
    static ui::RackSkin skin; // built on first use, thread-safely
    return skin;
}
} // namespace

namespace ui
{
RackSkin& rackSkin()
{
    return skinStore();
}
} // namespace ui
