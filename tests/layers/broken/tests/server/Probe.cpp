#include "engine/net/NetworkClient.h"
#include "engine/window/Window.h"
