#pragma once

// What a component usually includes: the host (engine/core) and field registration (engine/data).
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldSet.h"
