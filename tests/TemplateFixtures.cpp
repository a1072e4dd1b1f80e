/*
 * Registers FixtureLight under the field names that the template files use; its lifecycle counters
 * are not registered, so a copy counts from zero.
 */
#include "TemplateFixtures.h"

#include "platform/core/ComponentRegistry.h"

namespace {
// "switch" is a keyword in C++, so the member carries an underscore that the files do not.
const bool registered = engine::ComponentRegistry::define<testsupport::FixtureLight>("FixtureLight")
                            .field("level", &testsupport::FixtureLight::level)
                            .field("bulb", &testsupport::FixtureLight::bulb)
                            .field("switch", &testsupport::FixtureLight::switch_)
                            .field("spawn", &testsupport::FixtureLight::spawn)
                            .field("sprite", &testsupport::FixtureLight::sprite)
                            .field("clip", &testsupport::FixtureLight::clip);
} // namespace
