#pragma once
#include "engine/core/Color.h"
#include "engine/render/Sprite.h"
