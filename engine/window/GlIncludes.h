#pragma once

// GLEW must come before any other OpenGL header; every GL user in the window view includes this.
#include <GL/glew.h>
