/*
 * Follows which renderers a host's RendererRegistry lists as they are enabled, disabled, hidden by
 * a parent and destroyed. Each test changes components or objects and then compares the whole
 * list, so both membership and order are checked. Mesh renderers and skinned ones are listed
 * apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

// Returns the list by value, so each comparison sees it as it stands at that moment.
std::vector<MeshRenderer*> Meshes(Host& host) { return host.System<RendererRegistry>().meshRenderers(); }

TEST(RendererRegistry, ARendererIsListedExactlyWhileItIsEnabledOnAnActiveObject) {
    Host host;
    Host::Scope scope(host);
    GameObject& parent = host.CreateGameObject("parent");
    GameObject& a = host.CreateGameObject("a");
    a.transform().SetParent(&parent.transform());
    MeshRenderer& ra = a.AddComponent<MeshRenderer>();
    MeshRenderer& rb = host.CreateGameObject("b").AddComponent<MeshRenderer>();
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&ra, &rb}));

    ra.SetEnabled(false);
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&rb}));
    ra.SetEnabled(true);  // back at the end: the lists keep the order of enabling
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&rb, &ra}));

    // Only the parent is switched off, yet ra leaves the list, since its object is no longer
    // active in the hierarchy.
    parent.SetActive(false);
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&rb}));
    MeshRenderer& hidden = a.AddComponent<MeshRenderer>();  // made under an inactive parent
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&rb}));
    parent.SetActive(true);
    // rb was listed all along and stays first; the two under the parent join behind it.
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&rb, &ra, &hidden}));

    // Destroying is followed by a frame before the list is checked, for the object and for the
    // single component alike.
    Component::Destroy(rb.gameObject());
    host.Frame(0.02f);
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&ra, &hidden}));
    Component::Destroy(hidden);
    host.Frame(0.02f);
    EXPECT_EQ(Meshes(host), (std::vector<MeshRenderer*>{&ra}));
}

TEST(RendererRegistry, SkinnedRenderersHaveTheirOwnList) {
    Host host;
    Host::Scope scope(host);
    GameObject& o = host.CreateGameObject("character");
    auto& skin = o.AddComponent<SkinnedMeshRenderer>();
    auto& prop = o.AddComponent<MeshRenderer>();
    const RendererRegistry& registry = host.System<RendererRegistry>();
    EXPECT_EQ(registry.skinnedRenderers(), (std::vector<SkinnedMeshRenderer*>{&skin}));
    EXPECT_EQ(registry.meshRenderers(), (std::vector<MeshRenderer*>{&prop}));
    o.SetActive(false);
    EXPECT_TRUE(registry.skinnedRenderers().empty());
    EXPECT_TRUE(registry.meshRenderers().empty());
}

}  // namespace
