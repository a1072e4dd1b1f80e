#pragma once

#include <string>
#include <vector>

// The reminder texts: entry i of the titles and entry i of the texts make message i.
// The two lists may differ in length.
class PushNotificationProperty {
public:
    std::vector<std::string> t; // titles
    std::vector<std::string> b; // texts

    const std::vector<std::string>& Title() const { return t; }
    const std::vector<std::string>& Body() const { return b; }
};
