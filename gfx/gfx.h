// The whole engine, for programs built on it.
#pragma once

#include "gfx/pcx/pcx.h"
#include "gfx/types.h"
#include "gfx/video/video.h"
#include "gfx/palette/fades.h"
#include "gfx/palette/palette.h"
#include "gfx/util/numeric.h"
#include "gfx/util/random.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/copy/copy.h"
#include "gfx/effects/brush.h"
#include "gfx/effects/rotation.h"
#include "gfx/effects/transitions.h"
#include "gfx/effects/fire.h"
#include "gfx/effects/particles.h"
#include "gfx/util/mouse.h"
