#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

// The between-stages overlay: the next stage is started under it, then play resumes.
class UITransition : public engine::Component {
public:
    void NextStage();

private:
    engine::Routine _NextStage();
};
