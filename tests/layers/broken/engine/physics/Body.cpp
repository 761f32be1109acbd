#include "engine/content/Content.h"
#include "engine/data/FieldSet.h"
