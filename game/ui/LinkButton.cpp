/*
 * Passes the link to the platform's link service as given.
 */
#include "game/ui/LinkButton.h"

#include "engine/services/Services.h"

void LinkButton::Link(std::string link) { Services::Current().links().OpenURL(link); }
