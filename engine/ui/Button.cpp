/*
 * Announces an interactable button's click host-wide first, then to its own onClick.
 */
#include "engine/ui/Button.h"

#include "engine/core/Host.h"
#include "engine/ui/UiEvents.h"

void Button::Click() {
    if (!IsInteractable()) return;
    if (Host* host = Host::CurrentOrNull()) host->System<UiEvents>().buttonClicked.Invoke(*this);
    onClick.Invoke();
}
