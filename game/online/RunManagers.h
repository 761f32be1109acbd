#pragma once

class GameObject;
class Host;

// The long-lived managers the boot scene makes (values, scenes, loading screen, coin bank), for a
// host started without the boot: a room host, the online tests, the benches. Kept across scene
// loads; returns their object.
GameObject& AddRunManagers(Host& host);
