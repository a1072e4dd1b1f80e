#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

// The between-stages overlay: the next stage is started under it, then play resumes.
class UITransition : public engine::Component {
public:
    void NextStage();

private:
    engine::Routine _NextStage();
};
