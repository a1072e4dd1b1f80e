/*
 * Turns a JSON tree into text for the ToJson templates.
 */
#include "services/JsonParser.h"

namespace Quillmoss {

std::string JsonParser::write(const nlohmann::json& root, bool prettyPrinted) {
    return prettyPrinted ? root.dump(4) : root.dump();
}

} // namespace Quillmoss
