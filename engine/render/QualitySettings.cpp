/*
 * Forwards to the QualityLevels of the current host, looked up on each call, so a change of host
 * takes effect at once.
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Host.h"
#include "engine/render/QualityLevels.h"

namespace {
QualityLevels& Levels() { return Host::Current().System<QualityLevels>(); }
}  // namespace

const std::vector<std::string>& QualitySettings::names() { return Levels().names(); }
int QualitySettings::GetQualityLevel() { return Levels().level(); }
void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) { Levels().SetLevel(index); }
