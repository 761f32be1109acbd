/*
 * Pairs engine component classes with the names that content files use for them. When ValueParser
 * reads a component entry it looks up the "component" string among the registered names, so these
 * registrations have to be in place before any scene or template using them is parsed.
 */
#include "engine/content/EngineComponents.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camerarig/Camera.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/data/ComponentTypes.h"
#include "engine/input/Joystick.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/views/NetworkAnimatorView.h"
#include "engine/net/views/NetworkTransformView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/services/IAPListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextPop.h"
#include "engine/ui/UprightLayout.h"

// Transform is not in the list: an object entry sets it through its own "transform" key, and
// ReferenceCheck counts an object as having one without being told. A new component class needs
// its header included above as well as a line here, because Register takes the class itself as a
// template argument.
void RegisterEngineComponents(ComponentTypes& types) {
    // The string, not the C++ class name, is what content has to spell. Changing it makes files
    // that still use the old name fail as an unknown component type.
    types.Register<Rigidbody>("Rigidbody");
    types.Register<BoxCollider>("BoxCollider");
    types.Register<SphereCollider>("SphereCollider");
    types.Register<CapsuleCollider>("CapsuleCollider");
    types.Register<MeshCollider>("MeshCollider");

    types.Register<RectTransform>("RectTransform");
    types.Register<Canvas>("Canvas");
    types.Register<Text>("Text");
    types.Register<ParticleSystem>("ParticleSystem");
    types.Register<TextPop>("TextPop");
    types.Register<Image>("Image");
    types.Register<RawImage>("RawImage");
    types.Register<Button>("Button");
    types.Register<Slider>("Slider");
    types.Register<InputField>("InputField");
    types.Register<Joystick>("Joystick");
    types.Register<UprightLayout>("UprightLayout");

    types.Register<Animator>("Animator");
    types.Register<Camera>("Camera");
    types.Register<FreeLookCamera>("FreeLookCamera");
    types.Register<VirtualCamera>("VirtualCamera");
    types.Register<NetworkView>("NetworkView");
    types.Register<NetworkTransformView>("NetworkTransformView");
    types.Register<NetworkAnimatorView>("NetworkAnimatorView");
    types.Register<MeshRenderer>("MeshRenderer");
    types.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    // SoundReferences compares type names with this same string to find the clips it checks, so
    // the two have to change together.
    types.Register<AudioSource>("AudioSource");
    types.Register<IAPListener>("IAPListener");
    types.Register<HingeJoint>("HingeJoint");
    types.Register<FixedJoint>("FixedJoint");
    types.Register<NavMeshSurface>("NavMeshSurface");
    types.Register<NavMeshAgent>("NavMeshAgent");
}
