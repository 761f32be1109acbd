#pragma once

class CharacterMovement;
class Collider;
class GameObject;

// How level objects read what touches them.
class Touching {
public:
    // What touches through a collider is the body the collider belongs to, as for a solid contact.
    static GameObject& Toucher(Collider& other);
    // The character's controller: its Player, else its BotMovement, else none.
    static CharacterMovement* Controller(GameObject& character);
};
