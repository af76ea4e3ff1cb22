// The whole engine, for programs built on it.
#pragma once

#include "gfx/pcx/pcx.h"
#include "gfx/types.h"
#include "gfx/video/video.h"
