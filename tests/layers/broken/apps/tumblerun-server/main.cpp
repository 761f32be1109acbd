#include "engine/net/client/NetworkClient.h"
#include "engine/window/Window.h"
