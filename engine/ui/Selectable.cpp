/*
 * Fetches the control's RectTransform anew on each call, adding one if absent.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/RectTransform.h"

RectTransform& Selectable::rectTransform() { return RectTransform::Of(gameObject()); }
