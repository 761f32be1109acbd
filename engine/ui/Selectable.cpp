/*
 * Lists the control in the host's UiRegistry from waking until destruction, so the registry's
 * plain pointer does not outlive it.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Host.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

RectTransform& Selectable::rectTransform() { return RectTransform::Of(gameObject()); }

void Selectable::Awake() { host().System<UiRegistry>().Add(*this); }

void Selectable::OnDestroy() { host().System<UiRegistry>().Remove(*this); }
