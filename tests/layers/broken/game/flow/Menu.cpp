#include "engine/ui/Text.h"
#include "apps/tumblerun/GameApp.h"
#  include "engine/window/Window.h"
