#include "apps/tumblerun/GameApp.h"
#include "engine/ui/Text.h"
#include "engine/window/Window.h"
