/*
 * Refuses every connection request and passes level loads straight to the host, with no room
 * check.
 */
#include "engine/net/NetworkClient.h"

#include "engine/core/Host.h"

NetworkClient& NetworkClient::Current() { return Host::Current().System<NetworkClient>(); }

bool NetworkClient::ConnectUsingSettings() { return false; }

void NetworkClient::Disconnect() { _connected = false; }

void NetworkClient::LoadLevel(std::string_view sceneName) { _host.LoadScene(sceneName); }
