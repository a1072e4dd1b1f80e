#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
    return engine::Application::main(argc, argv, [](engine::Engine&) { engine::Log::info("Sunnyside started"); });
}
