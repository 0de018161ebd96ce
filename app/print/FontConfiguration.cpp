#include "FontConfiguration.h"

#ifdef MIXYARD_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace mixyard::print {

void loadFontConfiguration()
{
#ifdef MIXYARD_FONTCONFIG
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    // A null name is the configuration fontconfig itself starts from.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
#endif
}

} // namespace mixyard::print
