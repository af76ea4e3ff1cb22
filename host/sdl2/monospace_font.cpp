/*
 * Asks fontconfig for a scalable monospace face and returns its file's path, using a configuration
 * loaded and released within the call.
 */
#include "host/sdl2/monospace_font.h"

#include <fontconfig/fontconfig.h>

namespace host {

std::string find_monospace_font(std::string& why) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        why = "fontconfig has no configuration";
        return {};
    }
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (pattern) {
        // Only faces SDL_ttf can scale; a bitmap face would not open.
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must come before the match: they apply the configured rules and fill
        // in the defaults that FcFontMatch relies on.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to match, so it is copied into file before match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    if (file.empty()) why = "fontconfig matches no monospace font";
    return file;
}

}  // namespace host
