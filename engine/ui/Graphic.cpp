/*
 * Fetches the object's RectTransform through Of, which adds a missing one.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

RectTransform& Graphic::rectTransform() { return RectTransform::Of(gameObject()); }
