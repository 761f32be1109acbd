/*
 * Takes canvases and controls out by address, keeping the others' order.
 */
#include "engine/ui/UiRegistry.h"

#include <algorithm>

void UiRegistry::Remove(Canvas& canvas) { std::erase(_canvases, &canvas); }

void UiRegistry::Remove(Selectable& control) { std::erase(_selectables, &control); }
