#include "engine/data/FieldSet.h"
#include "engine/content/Content.h"
