#pragma once

// Optional hook of a pooled bonus egg, called each time the pool hands it out.
class IPooledObject {
public:
    virtual ~IPooledObject() = default;
    virtual void OnObjectSpawn() = 0;
};
