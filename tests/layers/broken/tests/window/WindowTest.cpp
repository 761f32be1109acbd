#include "engine/window/Window.h"
