#pragma once
#include "engine/core/Vec3.h"
#include "engine/ui/Canvas.h"
